// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/Catalogues.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace {

std::unique_ptr<QTranslator> ours;
std::unique_ptr<QTranslator> qts;

// QTranslator::load drops suffixes itself: velmora_de_AT, then velmora_de.
QString fileSuffix(const QString& language) {
  return QString(language).replace(QLatin1Char('-'), QLatin1Char('_'));
}

bool isEnglish(const QString& language) {
  return language == QLatin1String("C") || language == QLatin1String("POSIX") ||
         language.startsWith(QLatin1String("en"), Qt::CaseInsensitive);
}

// The program's catalogue for one name, from the first folder that has it.
std::unique_ptr<QTranslator> loadOurs(const QString& name) {
  for (const QString& folder : Catalogues::Folders()) {
    auto t = std::make_unique<QTranslator>();
    if (t->load(QStringLiteral("velmora_") + name, folder)) return t;
  }
  return nullptr;
}

}  // namespace

QStringList Catalogues::Folders() {
  QStringList folders;
  if (!QCoreApplication::instance()) return folders;
  const QString programFolder = QCoreApplication::applicationDirPath();
  folders << QDir::cleanPath(programFolder + QStringLiteral("/" VELMORA_TRANSLATIONS_FROM_BIN));
  // A program of the build tree (the player, a test) reads the build tree's; an installed one
  // never does.
  if (programFolder.startsWith(QStringLiteral(VELMORA_BUILD_ROOT "/")))
    folders << QStringLiteral(VELMORA_BUILD_TRANSLATIONS_DIR);
  return folders;
}

QString Catalogues::Install(const QStringList& languages) {
  Remove();
  for (const QString& language : languages) {
    if (isEnglish(language)) return QString();
    std::unique_ptr<QTranslator> found = loadOurs(fileSuffix(language));
    if (!found) continue;
    ours = std::move(found);
    QCoreApplication::installTranslator(ours.get());
    // Qt's own catalogue; without it the standard buttons stay English, everything else is
    // translated.
    auto q = std::make_unique<QTranslator>();
    if (q->load(QStringLiteral("qtbase_") + fileSuffix(language),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
      qts = std::move(q);
      QCoreApplication::installTranslator(qts.get());
    }
    return ours->language();
  }
  return QString();
}

QString Catalogues::InstallForSystem() {
  return Install(QLocale::system().uiLanguages());
}

void Catalogues::Remove() {
  if (ours) QCoreApplication::removeTranslator(ours.get());
  if (qts) QCoreApplication::removeTranslator(qts.get());
  ours.reset();
  qts.reset();
}
