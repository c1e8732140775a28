// SPDX-License-Identifier: GPL-3.0-or-later
// What a hung name server costs the window: the widest gap of the UI thread's event loop while
// a disc-name lookup hangs, and the time to quit (destroy the lookup) then, each against its
// floor in the same run: the same loop, or the same quit, with no disc to look up. The loop
// is timed with a 1 ms timer: the widest wall-clock gap between two of its ticks is the
// longest the window could not have repainted or answered. The lookup asks the names tests'
// local server on 127.0.0.1, run on a thread of its own as a real server is not on the
// player's thread; every lookup hangs there until the lookup gives up. Each case runs over
// HTTPS (the service's own scheme: the server never answers the handshake) and over plain
// HTTP (a mirror: the server reads the request and never answers). The first request of
// each scheme (which sets up the network code, and for HTTPS loads the TLS backend) is
// reported on its own as well; HTTPS runs first, so its first request is the process's
// first, as in the player. Waits are wall-clock nanoseconds; the benchmark's own time is the
// process's CPU time, all threads. A stall over 16 ms, or a quit over 200 ms, fails the run:
// the program then exits with status 1.
#include <benchmark/benchmark.h>
#include <time.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkProxy>
#include <QObject>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "names/NetworkDiscNames.h"
#include "tests/names/LocalHttpServer.h"
#include "tests/names/NamesFixtures.h"
#include "tests/names/StderrCapture.h"

namespace {

constexpr std::int64_t kStallLimitNs = 16'000'000;
constexpr std::int64_t kQuitLimitNs = 200'000'000;
constexpr int kAnswerTimeoutMs = 1000;
// The loop runs this long before the disc arrives, and on past the request's time-out so the
// giving up is measured too.
constexpr int kLeadMs = 50;
constexpr int kTailMs = 250;
constexpr int kSpanMs = kLeadMs + kAnswerTimeoutMs + kTailMs;

std::int64_t Clock(clockid_t id) {
  timespec t{};
  clock_gettime(id, &t);
  return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}
std::int64_t WallNow() {
  return Clock(CLOCK_MONOTONIC);
}
std::int64_t CpuNow() {
  return Clock(CLOCK_PROCESS_CPUTIME_ID);
}

// The tests' server, made and used on its own thread; every lookup of the example disc hangs.
class HungServer {
 public:
  HungServer() {
    context_.moveToThread(&thread_);
    thread_.start();
    Run([this] {
      server_ = std::make_unique<LocalHttpServer>();
      LocalHttpServer::Reply hang;
      hang.hang = true;
      server_->On(QByteArray("/ws/2/discid/") + NamesFixtures::kExampleId, {hang});
      base_ = server_->Base();
    });
  }
  ~HungServer() {
    Run([this] {
      server_.reset();
      context_.moveToThread(QCoreApplication::instance()->thread());
    });
    thread_.quit();
    thread_.wait();
  }
  QString Base() const { return base_; }
  std::size_t Requests() {
    std::size_t n = 0;
    Run([&] { n = server_->requests.size(); });
    return n;
  }

 private:
  void Run(const std::function<void()>& work) {
    QMetaObject::invokeMethod(
        &context_, [&work] { work(); }, Qt::BlockingQueuedConnection);
  }

  QThread thread_;
  QObject context_;
  std::unique_ptr<LocalHttpServer> server_;
  QString base_;
};

HungServer* server = nullptr;
QString cacheFolder;
bool requestedBefore[2] = {};  // whether this process has sent a lookup yet, by scheme

enum Scheme { kHttp = 0, kHttps = 1 };

NamesConfig Config(int scheme) {
  QString base = server->Base();
  if (scheme == kHttps) base.replace(QStringLiteral("http:"), QStringLiteral("https:"));
  NamesConfig c;
  c.musicBrainz = QUrl(base + "/ws/2");
  c.coverArt = QUrl(base);
  c.userAgent = QStringLiteral("Velmora/1.0 ( bench )");
  c.cacheFolder = cacheFolder;
  c.answerTimeoutMs = kAnswerTimeoutMs;
  return c;
}

// Runs the event loop for ms.
void RunFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

struct Span {
  std::int64_t worstGapNs = 0;
  std::int64_t cpuNs = 0;
};

// Runs the event loop for kSpanMs with a timer ticking every millisecond; start runs from a
// tick once the loop has run kLeadMs, so its own time counts in the gap that follows.
Span RunLoop(const std::function<void()>& start) {
  QEventLoop loop;
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  Span span;
  std::int64_t last = -1;
  bool started = false;
  const std::int64_t begin = WallNow();
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const std::int64_t now = WallNow();
    if (last >= 0) span.worstGapNs = std::max(span.worstGapNs, now - last);
    last = now;
    if (!started && now - begin >= std::int64_t{kLeadMs} * 1000000) {
      started = true;
      start();
    }
  });
  QTimer::singleShot(kSpanMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  tick.start(1);
  const std::int64_t cpu = CpuNow();
  loop.exec();
  span.cpuNs = CpuNow() - cpu;
  return span;
}

// ns as "12.34 ms"; "-" for none.
std::string Ms(std::int64_t ns) {
  if (ns < 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f ms", static_cast<double>(ns) / 1e6);
  return text;
}

// Whether the lookup's one line says it gave up waiting (not that it could not connect, nor
// that TLS could not start).
bool GaveUpWaiting(const StderrCapture& err) {
  return err.Lines() == 1 && err.Text().find("no answer in time") != std::string::npos;
}

// Whether any case failed: the run's exit status says it, not only the report.
bool failed = false;

void Fail(benchmark::State& state, const std::string& why) {
  failed = true;
  state.SkipWithError(why.c_str());
}

void BM_LoopWhileALookupHangsVsNoDisc(benchmark::State& state) {
  const int scheme = static_cast<int>(state.range(0));
  std::int64_t worstNs = 0, firstNs = -1, laterNs = -1, floorNs = 0;
  std::int64_t hungCpuNs = 0, floorCpuNs = 0;
  for (auto _ : state) {
    const std::size_t sent = server->Requests();
    const bool first = !requestedBefore[scheme];
    requestedBefore[scheme] = true;
    bool gaveUp = false;
    Span hung;
    {
      NetworkDiscNames names(Config(scheme));
      StderrCapture err;  // the lookup's one line when it gives up
      hung = RunLoop([&names] { names.DiscChanged(NamesFixtures::ExampleToc()); });
      gaveUp = GaveUpWaiting(err);
    }
    // Over HTTPS the server never sees a request: the handshake is what hangs.
    if (scheme == kHttp && server->Requests() != sent + 1) {
      Fail(state, "the lookup did not reach the local server");
      return;
    }
    if (!gaveUp) {
      Fail(state, "the lookup did not hang until its time-out within the span");
      return;
    }
    Span idle;
    {
      NetworkDiscNames names(Config(scheme));
      idle = RunLoop([&names] { names.DiscChanged(CdToc()); });
    }
    worstNs = std::max(worstNs, hung.worstGapNs);
    if (first)
      firstNs = hung.worstGapNs;
    else
      laterNs = std::max(laterNs, hung.worstGapNs);
    floorNs = std::max(floorNs, idle.worstGapNs);
    hungCpuNs += hung.cpuNs;
    floorCpuNs += idle.cpuNs;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["worst_gap_ns"] = static_cast<double>(worstNs);
  if (firstNs >= 0) state.counters["first_request_worst_gap_ns"] = static_cast<double>(firstNs);
  if (laterNs >= 0) state.counters["later_worst_gap_ns"] = static_cast<double>(laterNs);
  state.counters["floor_worst_gap_ns"] = static_cast<double>(floorNs);
  state.counters["span_cpu_ns"] = hungCpuNs / n;
  state.counters["floor_span_cpu_ns"] = floorCpuNs / n;
  // A failed run prints no counters: the message carries the figures.
  if (worstNs > kStallLimitNs)
    Fail(state, ("the loop stalled " + Ms(worstNs) + ", over 16 ms (first request " + Ms(firstNs) +
                 ", floor " + Ms(floorNs) + ")"));
}
BENCHMARK(BM_LoopWhileALookupHangsVsNoDisc)
    ->ArgName("https")
    ->Arg(kHttps)
    ->Arg(kHttp)
    ->MeasureProcessCPUTime()
    ->Iterations(5);

void BM_QuitDuringAHungLookupVsIdle(benchmark::State& state) {
  const int scheme = static_cast<int>(state.range(0));
  std::int64_t hungNs = 0, hungWorstNs = 0, idleNs = 0, idleWorstNs = 0;
  for (auto _ : state) {
    auto idle = std::make_unique<NetworkDiscNames>(Config(scheme));
    idle->DiscChanged(CdToc());
    RunFor(20);
    std::int64_t t0 = WallNow();
    idle.reset();
    std::int64_t ns = WallNow() - t0;
    idleNs += ns;
    idleWorstNs = std::max(idleWorstNs, ns);

    const std::size_t sent = server->Requests();
    requestedBefore[scheme] = true;
    auto names = std::make_unique<NetworkDiscNames>(Config(scheme));
    names->DiscChanged(NamesFixtures::ExampleToc());
    if (scheme == kHttp) {
      for (int waited = 0; server->Requests() == sent && waited < 3000; waited += 5) RunFor(5);
      if (server->Requests() == sent) {
        Fail(state, "the lookup did not reach the local server");
        return;
      }
    } else {
      RunFor(80);  // connected, the handshake under way (the server never sees a request)
    }
    RunFor(20);  // the request sits unanswered
    t0 = WallNow();
    names.reset();
    ns = WallNow() - t0;
    hungNs += ns;
    hungWorstNs = std::max(hungWorstNs, ns);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["quit_during_request_ns"] = hungNs / n;
  state.counters["quit_during_request_worst_ns"] = static_cast<double>(hungWorstNs);
  state.counters["quit_idle_ns"] = idleNs / n;
  state.counters["quit_idle_worst_ns"] = static_cast<double>(idleWorstNs);
  if (hungWorstNs > kQuitLimitNs)
    Fail(state,
         ("quitting took " + Ms(hungWorstNs) + ", over 200 ms (idle " + Ms(idleWorstNs) + ")"));
}
BENCHMARK(BM_QuitDuringAHungLookupVsIdle)
    ->ArgName("https")
    ->Arg(kHttps)
    ->Arg(kHttp)
    ->MeasureProcessCPUTime()
    ->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Nothing leaves the loopback, whatever proxy the environment names.
  QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
  QTemporaryDir cache;
  if (!cache.isValid()) return 1;
  cacheFolder = cache.path() + "/velmora";
  {
    HungServer s;
    server = &s;
    benchmark::RunSpecifiedBenchmarks();
    server = nullptr;
  }
  benchmark::Shutdown();
  return failed ? 1 : 0;
}
