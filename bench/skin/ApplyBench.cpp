// SPDX-License-Identifier: GPL-3.0-or-later
// Applying a skin from an archive against the same skin from its folder, and the main
// window's full repaint at 2x against 1x, each pair measured in the same run. Times are the
// process's CPU time (all threads), in nanoseconds. A pair beyond its bound (the archive over
// 5 ms or over twice the folder, the 2x repaint over four times the 1x) fails the run: the
// program exits 1. Without the shared skins the apply pair is skipped.
#include <benchmark/benchmark.h>
#include <time.h>

#include <QApplication>
#include <QDir>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/PlayerServices.h"
#include "app/Startup.h"
#include "app/TForm1.h"
#include "platform/vcl/TApplication.h"
#include "tests/support/FakePlayerServices.h"

namespace {

QString sharedDir() {
  const char* shared = std::getenv("VELMORA_SHARED_DIR");
  return shared && *shared ? QString::fromLocal8Bit(shared)
                           : QStringLiteral(VELMORA_DEFAULT_SHARED_DIR);
}

// A skin with all ten files, as a folder and as the archive it was unpacked from.
const QString kFolder = QStringLiteral("/realskins/skins/azenis/");
const QString kArchive = QStringLiteral("/realskins/wsz/Azenis.zip");

std::int64_t cpuNow() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

// The main window over fakes, for the whole run.
struct Window {
  Window() {
    services.Install();
    Startup::CreateForm(Form1, "TForm1");
    Form1->show();
  }
  ~Window() {
    Startup::DestroyForms();
    services.Uninstall();
  }
  void Scale(int k) {
    Services.scale = k;
    Form1->ApplyScale();
    Form1->RepaintNow();
  }
  FakePlayerServices services;
};

Window* window = nullptr;
bool failed = false;

void fail(benchmark::State& state, const std::string& why) {
  failed = true;
  state.SkipWithError(why.c_str());
}

// "what took N ns against M ns (R x)", for a failure's message.
std::string against(const char* what, double ns, double floorNs) {
  char text[160];
  std::snprintf(text, sizeof text, "%s: %.0f ns against %.0f ns (%.2fx)", what, ns, floorNs,
                floorNs > 0 ? ns / floorNs : 0.0);
  return text;
}

void BM_ApplySkinArchiveVsFolder(benchmark::State& state) {
  const QString folder = sharedDir() + kFolder, archive = sharedDir() + kArchive;
  if (!QDir(folder).exists() || !QFile::exists(archive)) {
    state.SkipWithError("VELMORA_SHARED_DIR/realskins absent");
    return;
  }
  window->Scale(1);
  // The first of each loads what later ones reuse (the archive module, the files' pages).
  Form1->ApplySkinDirectory(folder);
  Form1->ApplySkinArchive(archive);
  std::int64_t folderNs = 0, archiveNs = 0;
  for (auto _ : state) {
    std::int64_t t0 = cpuNow();
    Form1->ApplySkinDirectory(folder);
    std::int64_t t1 = cpuNow();
    Form1->ApplySkinArchive(archive);
    std::int64_t t2 = cpuNow();
    folderNs += t1 - t0;
    archiveNs += t2 - t1;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["folder_ns"] = folderNs / n;
  state.counters["archive_ns"] = archiveNs / n;
  state.counters["archive_over_folder"] = folderNs ? double(archiveNs) / double(folderNs) : 0;
  if (archiveNs / n > 5e6) {
    fail(state, against("applying the archive took more than 5 ms", archiveNs / n, 5e6));
  } else if (archiveNs > 2 * folderNs) {
    fail(state, against("the archive took more than 2x the folder", archiveNs / n, folderNs / n));
  }
}
// A fixed count: the library's first trial of one iteration would be judged alone otherwise.
BENCHMARK(BM_ApplySkinArchiveVsFolder)->MeasureProcessCPUTime()->Iterations(300);

void BM_FullRepaint2xVs1x(benchmark::State& state) {
  std::int64_t plainNs = 0, scaledNs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    window->Scale(1);
    state.ResumeTiming();
    std::int64_t t0 = cpuNow();
    Form1->RepaintNow();
    std::int64_t t1 = cpuNow();
    state.PauseTiming();
    window->Scale(2);
    state.ResumeTiming();
    std::int64_t t2 = cpuNow();
    Form1->RepaintNow();
    std::int64_t t3 = cpuNow();
    plainNs += t1 - t0;
    scaledNs += t3 - t2;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["repaint_1x_ns"] = plainNs / n;
  state.counters["repaint_2x_ns"] = scaledNs / n;
  state.counters["2x_over_1x"] = plainNs ? double(scaledNs) / double(plainNs) : 0;
  if (scaledNs > 4 * plainNs)
    fail(state, against("the 2x repaint took more than 4x the 1x", scaledNs / n, plainNs / n));
}
BENCHMARK(BM_FullRepaint2xVs1x)->MeasureProcessCPUTime()->Iterations(3000);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  TApplication application;
  benchmark::Initialize(&argc, argv);
  {
    Window w;
    window = &w;
    benchmark::RunSpecifiedBenchmarks();
    window = nullptr;
  }
  benchmark::Shutdown();
  return failed ? 1 : 0;
}
