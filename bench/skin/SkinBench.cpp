// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <cstdlib>

#include "platform/vcl/TCanvas.h"
#include "skin/SkinBitmapSet.h"
#include "skin/TText.h"

namespace {

// A full real skin (all ten files), from the shared test data.
QString FullSkinFolder() {
  // A variable that is unset or set to an empty string falls back to the directory compiled in; a
  // skin folder that does not exist gives an empty string, which the caller tests.
  const char* shared = std::getenv("VELMORA_SHARED_DIR");
  const QString base = shared && *shared ? QString::fromLocal8Bit(shared)
                                         : QStringLiteral(VELMORA_DEFAULT_SHARED_DIR);
  const QString folder = base + "/realskins/skins/oncehuman-folder/";
  return QDir(folder).exists() ? folder : QString();
}

void BM_LoadSkinDirectory(benchmark::State& state) {
  const QString folder = FullSkinFolder();
  if (folder.isEmpty()) {
    state.SkipWithError("VELMORA_SHARED_DIR/realskins absent");
    return;
  }
  // One set serves the whole run, so every iteration after the first loads over bitmaps already in
  // place.
  SkinBitmapSet set;
  for (auto _ : state) {
    set.LoadSkinDirectory(folder);
    // Using a result of the load keeps the compiler from treating it as dead work.
    benchmark::DoNotOptimize(set.volume.Height());
  }
}
BENCHMARK(BM_LoadSkinDirectory)->Unit(benchmark::kMicrosecond);

void BM_TitleSetText(benchmark::State& state) {
  QImage window(275, 116, QImage::Format_RGB32);
  window.fill(0);
  TCanvas canvas(&window);
  TBitmap text;
  QImage font(155, 18, QImage::Format_RGB32);
  font.fill(0xFF336699u);
  text.SetImage(font);
  TText title(112, 27, 264, 33, &text);
  const char* const line = "1. SOME ARTIST - A LONGER TRACK TITLE (LIVE)";
  for (auto _ : state) {
    title.SetText(line, &canvas);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TitleSetText);

}  // namespace

int main(int argc, char** argv) {
  // Must come before the application object, whose constructor chooses the platform plugin;
  // offscreen lets the benchmarks run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
