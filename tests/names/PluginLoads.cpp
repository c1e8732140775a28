// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/names/PluginLoads.h"

#include <QLoggingCategory>
#include <QThread>
#include <cstring>
#include <mutex>
#include <utility>

namespace {

// Picks the library loader's debug lines out of Qt's message stream and stores each load with the
// thread that reported it, for Threads to filter by path later. The mutex guards gLoads because a
// message is handled on whichever thread logs it.
std::mutex gMutex;
std::vector<std::pair<QString, Qt::HANDLE>> gLoads;
QtMessageHandler gNext = nullptr;

void Handler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (context.category && std::strcmp(context.category, "qt.core.library") == 0) {
    // "unloaded library" also contains "loaded library", so the second test keeps unloads out.
    if (text.contains(QLatin1String("loaded library")) &&
        !text.contains(QLatin1String("unloaded"))) {
      const std::lock_guard<std::mutex> lock(gMutex);
      gLoads.emplace_back(text, QThread::currentThreadId());
    }
    // The category's other messages end here too and never reach gNext.
    return;
  }
  if (gNext) gNext(type, context, text);
}

}  // namespace

void PluginLoads::Watch() {
  gNext = qInstallMessageHandler(Handler);
  QLoggingCategory::setFilterRules(QStringLiteral("qt.core.library.debug=true"));
}

std::vector<Qt::HANDLE> PluginLoads::Threads(const QString& folder) {
  const std::lock_guard<std::mutex> lock(gMutex);
  std::vector<Qt::HANDLE> threads;
  for (const auto& [text, thread] : gLoads)
    if (text.contains(folder)) threads.push_back(thread);
  return threads;
}
