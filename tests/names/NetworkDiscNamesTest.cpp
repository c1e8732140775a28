// SPDX-License-Identifier: GPL-3.0-or-later
// The lookup against a local server that answers as the web service and the cover archive do.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QNetworkProxyFactory>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <memory>
#include <vector>

#include "names/NamesCache.h"
#include "names/NetworkDiscNames.h"
#include "tests/names/LocalHttpServer.h"
#include "tests/names/NamesFixtures.h"
#include "tests/names/PluginLoads.h"
#include "tests/names/StderrCapture.h"

namespace {

using NamesFixtures::Answer;
using NamesFixtures::ExampleToc;
using NamesFixtures::kExampleId;
using NamesFixtures::OtherToc;
using NamesFixtures::Spin;
using NamesFixtures::WaitFor;
using Reply = LocalHttpServer::Reply;

const QByteArray kLookup = QByteArray("/ws/2/discid/") + kExampleId;
// The lookup by table has "-" where the ID would be; the table itself travels in the query.
const QByteArray kFuzzy = "/ws/2/discid/-";
// The release is the one single.json names, so a test that serves that answer can expect a request
// here.
const QByteArray kCover = "/release/8e2b7f6c-1a3d-4c5e-9f00-000000000001/front-250";

QByteArray Png(int side) {
  QImage image(side, side, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

Reply Ok(const QByteArray& body) {
  Reply r;
  r.body = body;
  return r;
}

// Without headers this is a bare status, such as a 503 that does not say how long to wait.
Reply Status(int status, QList<QPair<QByteArray, QByteArray>> headers = {}) {
  Reply r;
  r.status = status;
  r.headers = std::move(headers);
  return r;
}

// The targets are paths without a host, so the client has to resolve them against the address it
// asked.
Reply Redirect(const QByteArray& to) {
  return Status(302, {{"Location", to}});
}

// Runs the lookup against the local server with a cache folder of its own and gathers in got_ what
// it reports. The lookup is declared after the folder and the server, so it is destroyed before
// them.
class NetworkDiscNamesTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(cacheDir_.isValid()); }

  // Both services live on the one local server, told apart by their paths. Tests that need another
  // time limit, address or pixel budget change a copy of this.
  NamesConfig Config() const {
    NamesConfig c;
    c.musicBrainz = QUrl(server_.Base() + "/ws/2");
    c.coverArt = QUrl(server_.Base());
    c.userAgent = QStringLiteral("Velmora/1.0 ( test )");
    c.cacheFolder = cacheDir_.path() + "/velmora";
    c.answerTimeoutMs = 2000;
    return c;
  }

  // Replaces the lookup object but keeps the cache folder and got_. That is how a test launches
  // the program again: what the new object knows of earlier discs can come only from the folder. A
  // test that counts from zero clears got_ itself.
  void Start(NamesConfig config) {
    names_ = std::make_unique<NetworkDiscNames>(std::move(config));
    names_->OnNames = [this](const DiscNamesInfo& n) { got_.push_back(n); };
  }
  void Start() { Start(Config()); }
  // A case of a table starts with nothing heard and nothing in the cache.
  void StartAfresh() {
    got_.clear();
    // Without this the entry left by the case before could answer, and the request under test
    // would not go out.
    QDir(cacheDir_.path() + "/velmora").removeRecursively();
    Start();
  }

  // The count is of all reports since got_ was last cleared. A freshly fetched disc with a cover
  // makes two: the names, then the names with the cover file.
  bool WaitNames(std::size_t count, int ms = 3000) {
    return WaitFor([&] { return got_.size() >= count; }, ms);
  }

  // Cache files are named by the disc ID: ".json" holds the names, ".front." and the image type
  // the cover.
  QString CacheFile(const char* suffix = ".json") const {
    return cacheDir_.path() + "/velmora/" + kExampleId + suffix;
  }

  QTemporaryDir cacheDir_;
  LocalHttpServer server_;
  std::unique_ptr<NetworkDiscNames> names_;
  std::vector<DiscNamesInfo> got_;
};

// The cover is decoded off the UI thread: the image plugins its decoding loads (for a GIF) load
// on another thread, as they did in any earlier case of this program.
TEST_F(NetworkDiscNamesTest, ACoverIsDecodedOffTheUiThread) {
  server_.On(kLookup, {Ok(Answer("single.json"))});
  server_.On(
      kCover,
      {Ok(QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw=="))});
  Start();
  names_->DiscChanged(ExampleToc());
  ASSERT_TRUE(WaitNames(2));
  // The file's ending follows the image type received, here GIF where other tests get PNG.
  EXPECT_EQ(got_[1].coverFile, CacheFile(".front.gif").toStdString());
  const std::vector<Qt::HANDLE> threads = PluginLoads::Threads(QStringLiteral("/imageformats/"));
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(threads.empty()) << "no image plugin was loaded for the cover";
  for (const Qt::HANDLE t : threads)
    EXPECT_NE(t, QThread::currentThreadId()) << "decoded on the UI thread";
}

TEST_F(NetworkDiscNamesTest, NamesThenCoverThroughRedirects) {
  server_.On(kLookup, {Ok(Answer("single.json"))});
  // Two hops, one by 302 and one by 307, lead to the image.
  server_.On(kCover, {Redirect("/a")});
  server_.On("/a", {Status(307, {{"Location", "/images/front.png"}})});
  server_.On("/images/front.png", {Ok(Png(250))});
  Start();
  names_->DiscChanged(ExampleToc());
  EXPECT_TRUE(got_.empty());  // never inside the call
  ASSERT_TRUE(WaitNames(2));
  EXPECT_EQ(got_[0].album, "Harbour Lights");
  EXPECT_EQ(got_[0].tracks.at(0).title, "Lantern Song 1");
  EXPECT_TRUE(got_[0].coverFile.empty());
  const QString cover = QString::fromStdString(got_[1].coverFile);
  EXPECT_EQ(cover, CacheFile(".front.png"));
  EXPECT_FALSE(QImage(cover).isNull());

  const auto lookups = server_.RequestsTo(kLookup);
  ASSERT_EQ(lookups.size(), 1u);
  EXPECT_EQ(lookups[0].query, "inc=artist-credits+recordings&fmt=json");
  // Every request names the program, the cover's and its redirects' too.
  ASSERT_EQ(server_.requests.size(), 4u);
  for (const auto& r : server_.requests)
    EXPECT_EQ(r.userAgent, "Velmora/1.0 ( test )") << r.path.data();
}

TEST_F(NetworkDiscNamesTest, CacheHitNeedsNoServer) {
  server_.On(kLookup, {Ok(Answer("single.json"))});
  server_.On(kCover, {Ok(Png(250))});
  Start();
  names_->DiscChanged(ExampleToc());
  ASSERT_TRUE(WaitNames(2));

  // The server gone: a closed port on the loopback.
  NamesConfig offline = Config();
  offline.musicBrainz = QUrl("http://127.0.0.1:9/ws/2");
  offline.coverArt = QUrl("http://127.0.0.1:9");
  got_.clear();
  const std::size_t sent = server_.requests.size();
  Start(offline);
  // Captured from before the disc is announced, so that a complaint about the unreachable server
  // would be seen.
  StderrCapture err;
  names_->DiscChanged(ExampleToc());
  ASSERT_TRUE(WaitNames(1, 500));
  EXPECT_EQ(got_[0].album, "Harbour Lights");
  // Names and cover come in a single report here, since both are already in the folder.
  EXPECT_EQ(got_[0].coverFile, CacheFile(".front.png").toStdString());
  // Time for a second report or a request that must not come.
  Spin(300);
  EXPECT_EQ(got_.size(), 1u);
  EXPECT_EQ(server_.requests.size(), sent);
  EXPECT_EQ(err.Lines(), 0);
}

TEST_F(NetworkDiscNamesTest, NotFoundThenOneFuzzyLookup) {
  // The lookup by ID has no replies set, so the server answers it with 404, which is what leads to
  // the lookup by table.
  server_.On(kFuzzy, {Ok(Answer("fuzzy.json"))});
  Start();
  names_->DiscChanged(ExampleToc());
  ASSERT_TRUE(WaitNames(1));
  EXPECT_EQ(got_[0].album, "Close Enough");
  EXPECT_EQ(got_[0].tracks.at(0).title, "Fuzzy 1");
  ASSERT_EQ(server_.RequestsTo(kLookup).size(), 1u);
  const auto fuzzy = server_.RequestsTo(kFuzzy);
  ASSERT_EQ(fuzzy.size(), 1u);
  // The table in the query is the first track, the last track, the lead-out and then the start of
  // each of the six tracks. Positions count from 150, the sectors before sector 0.
  EXPECT_TRUE(fuzzy[0].query.startsWith("toc=1+6+95462+150+15363+32314+46592+63414+80489&"))
      << fuzzy[0].query.data();
  // Both are lookups: a second apart.
  EXPECT_GE(fuzzy[0].atMs - server_.RequestsTo(kLookup)[0].atMs, 990);
}

TEST_F(NetworkDiscNamesTest, UnknownDiscIsQuiet) {
  Start();
  StderrCapture err;
  names_->DiscChanged(ExampleToc());
  // Neither path has a reply, so both lookups end in 404. The second one reaching the server means
  // the first has been dealt with.
  ASSERT_TRUE(WaitFor([&] { return server_.RequestsTo(kFuzzy).size() == 1; }, 3000));
  Spin(300);
  EXPECT_TRUE(got_.empty());
  EXPECT_EQ(server_.requests.size(), 2u);
  // A disc the database does not know is an ordinary outcome and no error, so nothing is printed.
  EXPECT_EQ(err.Lines(), 0) << err.Text();
}

// The database knew neither the disc ID nor a near match: neither inserting the disc again nor
// launching again asks for a week; then it is asked again, and kept for another week.
TEST_F(NetworkDiscNamesTest, UnknownDiscIsAskedAgainOnlyAfterAWeek) {
  Start();
  names_->DiscChanged(ExampleToc());
  ASSERT_TRUE(WaitFor([&] { return server_.RequestsTo(kFuzzy).size() == 1; }, 3000));
  Spin(200);
  ASSERT_EQ(server_.requests.size(), 2u);
  // An empty table stands for the disc being taken out, so the next call counts as a new
  // insertion.
  names_->DiscChanged(CdToc());
  names_->DiscChanged(ExampleToc());
  Spin(1300);  // past the pace a lookup would wait for
  EXPECT_EQ(server_.requests.size(), 2u) << "inserted again";
  // A new object has no memory of the lookups above; only the record in the cache folder can hold
  // it back.
  Start();
  names_->DiscChanged(ExampleToc());
  Spin(300);
  EXPECT_EQ(server_.requests.size(), 2u) << "launched again";

  const std::int64_t day = 24 * 3600;
  // A week is 604800 seconds. The ages lie a minute to either side of it, so that the time the
  // test itself takes cannot tip a case over. Asking again means two requests, by ID and then by
  // table.
  const struct {
    const char* what;
    std::int64_t age;
    std::size_t requests;  // sent for it
  } cases[] = {{"a week less a minute ago", 7 * day - 60, 0},
               {"a week and a minute ago", 7 * day + 60, 2},
               {"a year ago", 365 * day, 2}};
  for (const auto& c : cases) {
    NamesCache::Entry unknown;
    unknown.names.discId = kExampleId;
    unknown.unknown = true;
    // The entry is written with its age already in it, in place of the one the lookup kept,
    // instead of waiting for it to grow old.
    unknown.fetchedAt = QDateTime::currentSecsSinceEpoch() - c.age;
    ASSERT_TRUE(NamesCache(cacheDir_.path() + "/velmora", 50 << 20).Write(unknown));
    const std::size_t sent = server_.requests.size();
    Start();
    names_->DiscChanged(ExampleToc());
    if (c.requests) {
      ASSERT_TRUE(WaitFor([&] { return server_.requests.size() >= sent + c.requests; }, 3000))
          << c.what;
    }
    // Where no request is due this is the time in which a wrong one would show; otherwise it lets
    // the second 404 be handled and the record be written.
    Spin(300);
    EXPECT_EQ(server_.requests.size() - sent, c.requests) << c.what;
    EXPECT_TRUE(got_.empty()) << c.what;
    NamesCache::Entry kept;
    ASSERT_TRUE(NamesCache(cacheDir_.path() + "/velmora", 50 << 20).Read(kExampleId, kept))
        << c.what;
    EXPECT_TRUE(kept.unknown) << c.what;
    // Asked again: kept from now on.
    if (c.requests) {
      // The date is renewed, so the next week counts from this answer. Ten seconds allow for a
      // slow run.
      EXPECT_GE(kept.fetchedAt, QDateTime::currentSecsSinceEpoch() - 10) << c.what;
    }
  }
}

TEST_F(NetworkDiscNamesTest, BusyServerIsAskedAgainAfterRetryAfter) {
  // The server gives its replies in turn: the first request meets the 503, the second the names.
  server_.On(kLookup, {Status(503, {{"Retry-After", "2"}}), Ok(Answer("single.json"))});
  Start();
  names_->DiscChanged(ExampleToc());
  ASSERT_TRUE(WaitNames(1, 5000));
  const auto lookups = server_.RequestsTo(kLookup);
  ASSERT_EQ(lookups.size(), 2u);
  // Two seconds less 10 ms for the grain of the clocks.
  EXPECT_GE(lookups[1].atMs - lookups[0].atMs, 1990);
  EXPECT_LT(lookups[1].atMs - lookups[0].atMs, 5000);
}

TEST_F(NetworkDiscNamesTest, ThreeTriesAtMostThenOneLine) {
  // A lone reply is repeated for each request, so the server stays busy however often it is asked.
  server_.On(kLookup, {Status(503)});
  Start();
  StderrCapture err;
  names_->DiscChanged(ExampleToc());
  ASSERT_TRUE(WaitFor([&] { return err.Lines() > 0; }, 5000));
  // Longer than the one-second pause between tries, so a fourth try would be seen.
  Spin(1500);
  const auto lookups = server_.RequestsTo(kLookup);
  ASSERT_EQ(lookups.size(), 3u);
  // Without a Retry-After: a second.
  EXPECT_GE(lookups[2].atMs - lookups[1].atMs, 990);
  EXPECT_EQ(err.Lines(), 1) << err.Text();
  EXPECT_TRUE(got_.empty());
}

// A wait longer than the longest allowed (60 s) gives up on the disc at once, with one line,
// however the number is written; the disc is asked again when it comes again.
TEST_F(NetworkDiscNamesTest, ARetryAfterBeyondTheLongestWaitGivesUp) {
  // 61 is the first whole second over the limit. 2147484 s are 2147484000 ms, just above the
  // 2147483647 a signed 32-bit number holds. The last two no longer fit as seconds, in 32 and in
  // 64 bits.
  const char* const waits[] = {"61", "2147484" /* ms over 32 bits */,
                               "99999999999" /* s over 32 bits */,
                               "99999999999999999999999" /* over 64 bits */};
  for (const char* wait : waits) {
    // The names wait behind the 503: if the lookup came back in spite of the long wait, got_ would
    // fill and the checks below would fail. Each case relies on the path's replies starting over
    // here.
    server_.On(kLookup, {Status(503, {{"Retry-After", wait}}), Ok(Answer("single.json"))});
    StartAfresh();
    // The server's record grows over all the cases, so requests are counted from here.
    const std::size_t sent = server_.RequestsTo(kLookup).size();
    StderrCapture err;
    names_->DiscChanged(ExampleToc());
    ASSERT_TRUE(WaitFor([&] { return err.Lines() > 0; }, 3000)) << wait;
    Spin(1500);  // past the second a wrapped wait would come back after
    EXPECT_EQ(server_.RequestsTo(kLookup).size() - sent, 1u) << wait;
    EXPECT_EQ(err.Lines(), 1) << wait << ": " << err.Text();
    EXPECT_NE(err.Text().find("asks to wait"), std::string::npos) << err.Text();
    EXPECT_TRUE(got_.empty()) << wait;
  }
  // Not kept as unknown: launched again, the disc is asked again (and named this time).
  server_.On(kLookup, {Ok(Answer("single.json"))});
  // Started without emptying the folder: a record of the disc as unknown would still be there and
  // would hold the lookup back.
  Start();
  names_->DiscChanged(ExampleToc());
  ASSERT_TRUE(WaitNames(1));
  EXPECT_EQ(got_[0].album, "Harbour Lights");
}

// Lookups of two discs, the first unknown (its ID, then its table), the second asked for as
// soon as the first's table has gone out and answered first with a 503 that asks to come back
// at once: four lookups, each a second after the one before.
TEST_F(NetworkDiscNamesTest, OneLookupASecondFromTheWholeProgram) {
  // A Retry-After of 0 allows an immediate return, yet the program's own pace of one lookup a
  // second must still hold.
  server_.On(kLookup, {Status(503, {{"Retry-After", "0"}}), Ok(Answer("single.json"))});
  Start();
  names_->DiscChanged(OtherToc());
  ASSERT_TRUE(WaitFor([&] { return server_.RequestsTo(kFuzzy).size() == 1; }, 3000));
  names_->DiscChanged(ExampleToc());
  ASSERT_TRUE(WaitNames(1, 5000));
  std::vector<LocalHttpServer::Request> lookups;
  // Requests for covers go to "/release/" and are left out: the pace checked here is that of the
  // lookups.
  for (const auto& r : server_.requests)
    if (r.path.startsWith("/ws/2/")) lookups.push_back(r);
  // In order: the first disc's ID (404), its table (404), the second disc's ID (503) and the same
  // again with the names.
  ASSERT_EQ(lookups.size(), 4u);
  EXPECT_EQ(lookups[1].path, kFuzzy);
  EXPECT_EQ(lookups[2].path, kLookup);
  EXPECT_EQ(lookups[3].path, kLookup);
  for (std::size_t i = 1; i < lookups.size(); ++i)
    EXPECT_GE(lookups[i].atMs - lookups[i - 1].atMs, 990) << "lookup " << i;
}

TEST_F(NetworkDiscNamesTest, HungServerNeverHoldsTheLoop) {
  Reply hang;
  hang.hang = true;
  server_.On(kLookup, {hang});
  NamesConfig config = Config();
  config.answerTimeoutMs = 1500;
  Start(config);
  StderrCapture err;
  // The loop keeps its pace while the request hangs.
  QElapsedTimer clock;
  qint64 last = 0;
  qint64 worstGap = 0;
  QTimer tick;
  // The timer is due every 5 ms on the same event loop as the lookup, so the longest gap between
  // two ticks shows how long anything held that loop.
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    worstGap = std::max(worstGap, now - last);
    last = now;
  });
  clock.start();
  tick.start(5);
  names_->DiscChanged(ExampleToc());
  ASSERT_TRUE(WaitFor([&] { return err.Lines() > 0; }, 5000));
  // A request that held the loop would stall it for the whole 1.5 s wait. The bound is well
  // under that, yet wide enough for the one-off loading of the network code on a slow or
  // instrumented build.
  EXPECT_LT(worstGap, 750);
  EXPECT_TRUE(got_.empty());
  EXPECT_EQ(err.Lines(), 1);
}

// The service's own scheme: the request waits for the TLS back end to load off the window's
// thread, then goes out (the local server speaks no TLS, so it is never answered).
TEST_F(NetworkDiscNamesTest, AnHttpsBaseIsAskedOnceTlsIsReady) {
  NamesConfig config = Config();
  QUrl base = config.musicBrainz;
  // Host and port stay those of the local server; only the scheme changes.
  base.setScheme(QStringLiteral("https"));
  config.musicBrainz = base;
  config.answerTimeoutMs = 600;
  Start(config);
  StderrCapture err;
  names_->DiscChanged(ExampleToc());
  ASSERT_TRUE(WaitFor([&] { return err.Lines() > 0; }, 5000)) << "the request never went out";
  // Running out of time shows that the request was sent and left waiting, not turned down
  // beforehand for want of TLS.
  EXPECT_NE(err.Text().find("no answer in time"), std::string::npos) << err.Text();
  EXPECT_EQ(err.Lines(), 1);
  EXPECT_TRUE(got_.empty());
  const std::vector<Qt::HANDLE> threads = PluginLoads::Threads(QStringLiteral("/tls/"));
  // As with the image plugins, an empty list would make the loop below check nothing.
  ASSERT_FALSE(threads.empty()) << "the loading of the TLS back end was not seen";
  for (const Qt::HANDLE t : threads)
    EXPECT_NE(t, QThread::currentThreadId()) << "loaded on the UI thread";
}

TEST_F(NetworkDiscNamesTest, EndingDuringARequestIsPrompt) {
  Reply hang;
  hang.hang = true;
  server_.On(kLookup, {hang});
  Start();
  names_->DiscChanged(ExampleToc());
  // The request has to be at the server first; otherwise there would be nothing pending when the
  // object is destroyed.
  ASSERT_TRUE(WaitFor([&] { return !server_.requests.empty(); }, 3000));
  QElapsedTimer clock;
  clock.start();
  // The destructor runs inside this call, so the clock measures how long it takes to drop the
  // pending request.
  names_.reset();
  // Waiting for the hung request would take its whole 2 s answer time.
  EXPECT_LT(clock.elapsed(), 1000);
}

TEST_F(NetworkDiscNamesTest, AnswerForADiscThatLeftIsDropped) {
  Reply slow = Ok(Answer("single.json"));
  // The delay leaves room to take the disc out after the request has arrived and before its answer
  // goes out.
  slow.delayMs = 400;
  server_.On(kLookup, {slow});
  Start();
  names_->DiscChanged(ExampleToc());
  ASSERT_TRUE(WaitFor([&] { return !server_.requests.empty(); }, 3000));
  names_->DiscChanged(CdToc());  // the disc left
  // Twice the server's delay, so the late answer has come in by the time of the checks.
  Spin(800);
  EXPECT_TRUE(got_.empty());
  // Nor was it kept as this disc's names.
  EXPECT_FALSE(QFileInfo::exists(CacheFile()));
}

TEST_F(NetworkDiscNamesTest, BadAnswersAreRefusedWithOneLine) {
  QByteArray huge = "{\"releases\": [], \"pad\": \"";
  // The padding alone is 4 MiB (4194304 bytes) and the JSON around it takes the body over. The
  // text is valid, so only its size can get it refused.
  huge += QByteArray(4 << 20, 'x');
  huge += "\"}";
  struct Case {
    const char* what;
    std::vector<Reply> lookup;
  } const cases[] = {
      {"not JSON", {Ok("<html>maintenance</html>")}},
      {"wrong shape",
       {Ok(R"({"releases": [{"media": [{"discs": [{"id": "49HHV7Eb8UKF3aQiNmu1GR8vKTY-"}], "tracks": 3}]}]})")}},
      {"over 4 MiB", {Ok(huge)}},
      {"a redirect loop", {Redirect(kLookup)}},
      {"a server error", {Status(500)}},
  };
  for (const Case& c : cases) {
    // The fixture's server is shared by the cases, so the path's replies are set anew for each.
    server_.On(kLookup, c.lookup);
    StartAfresh();
    StderrCapture err;
    names_->DiscChanged(ExampleToc());
    ASSERT_TRUE(WaitFor([&] { return err.Lines() > 0; }, 3000)) << c.what;
    // Time for a second line, which must not come.
    Spin(100);
    EXPECT_EQ(err.Lines(), 1) << c.what << ": " << err.Text();
    EXPECT_TRUE(got_.empty()) << c.what;
    // A refused answer leaves no entry, neither names nor a mark that the disc is unknown.
    EXPECT_FALSE(QFileInfo::exists(CacheFile())) << c.what;
  }
}

TEST_F(NetworkDiscNamesTest, CoverThatDoesNotDecodeKeepsTheNames) {
  const QByteArray png = Png(250);
  // The length is given because the bytes contain zeros, at which a plain C string would end.
  QByteArray badJpeg("\xff\xd8\xff\xe0\x00\x10JFIF\x00", 11);
  badJpeg += QByteArray(64, '\x55');
  const struct {
    const char* what;
    QByteArray bytes;
  } cases[] = {{"a PNG cut short", png.left(png.size() / 2)},
               {"a PNG signature and nothing", QByteArray("\x89PNG\r\n\x1a\n broken")},
               {"a broken JPEG", badJpeg},
               {"text", "<html>not here</html>"}};
  for (const auto& c : cases) {
    server_.On(kLookup, {Ok(Answer("single.json"))});
    server_.On(kCover, {Ok(c.bytes)});
    StartAfresh();
    StderrCapture err;
    names_->DiscChanged(ExampleToc());
    ASSERT_TRUE(WaitNames(1)) << c.what;
    ASSERT_TRUE(WaitFor([&] { return err.Lines() > 0; }, 3000)) << c.what;
    Spin(100);
    // A report with a cover would be the second; the names alone are the first and last.
    EXPECT_EQ(got_.size(), 1u) << c.what;
    EXPECT_EQ(got_[0].album, "Harbour Lights") << c.what;
    EXPECT_EQ(err.Lines(), 1) << c.what << ": " << err.Text();
    // The names are there: only the cover is missing.
    EXPECT_EQ(err.Text(), std::string("velmora: no cover for disc ") + kExampleId +
                              ": the cover is not an image\n")
        << c.what;
    // The pattern covers every image type, so no cover file may be left under any ending.
    EXPECT_TRUE(QDir(cacheDir_.path() + "/velmora").entryList({"*.front.*"}).isEmpty()) << c.what;
  }
}

// A cover over the pixel budget is refused by its size: the names stay shown, the cover is
// absent, and one line says why. One at the budget is shown.
TEST_F(NetworkDiscNamesTest, ACoverOverThePixelBudgetLeavesTheNames) {
  // The budget set below is 200 x 200 = 40000 pixels. 201 x 201 = 40401 is over it, and 200 x 200
  // meets it exactly and is still allowed.
  const struct {
    int side;
    bool shown;
  } cases[] = {{201, false}, {200, true}};
  for (const auto& c : cases) {
    server_.On(kLookup, {Ok(Answer("single.json"))});
    server_.On(kCover, {Ok(Png(c.side))});
    // The steps of StartAfresh are written out because the start needs the changed configuration.
    got_.clear();
    QDir(cacheDir_.path() + "/velmora").removeRecursively();
    NamesConfig config = Config();
    config.maxCoverPixels = 200 * 200;
    Start(config);
    StderrCapture err;
    names_->DiscChanged(ExampleToc());
    ASSERT_TRUE(WaitNames(1)) << c.side;
    // Either outcome ends the wait, the line for a refused cover or the second report for a shown
    // one; the checks then tell which it was.
    ASSERT_TRUE(WaitFor([&] { return err.Lines() > 0 || got_.size() > 1; }, 3000)) << c.side;
    Spin(200);
    EXPECT_EQ(got_[0].album, "Harbour Lights");
    if (c.shown) {
      ASSERT_EQ(got_.size(), 2u) << c.side;
      EXPECT_EQ(QImage(QString::fromStdString(got_[1].coverFile)).size(), QSize(200, 200));
      EXPECT_EQ(err.Lines(), 0) << err.Text();
    } else {
      EXPECT_EQ(got_.size(), 1u) << c.side;
      EXPECT_EQ(err.Lines(), 1) << err.Text();
      EXPECT_EQ(err.Text(),
                std::string("velmora: no cover for disc ") + kExampleId +
                    ": the cover is 201 x 201 pixels, more than the 40000 it may have\n");
      EXPECT_TRUE(QDir(cacheDir_.path() + "/velmora").entryList({"*.front.*"}).isEmpty());
    }
  }
}

TEST_F(NetworkDiscNamesTest, CoverRedirectsAndSizeAreBounded) {
  // The first case needs six hops to reach a good image, one more than are followed. In the second
  // the image is whole and the zeros after it alone exceed 2 MiB, so the size is what gets it
  // refused.
  struct Case {
    const char* what;
    std::vector<std::pair<QByteArray, Reply>> routes;
  } const cases[] = {
      {"six redirects",
       {{kCover, Redirect("/r1")},
        {"/r1", Redirect("/r2")},
        {"/r2", Redirect("/r3")},
        {"/r3", Redirect("/r4")},
        {"/r4", Redirect("/r5")},
        {"/r5", Redirect("/r6")},
        {"/r6", Ok(Png(250))}}},
      {"over 2 MiB", {{kCover, Ok(Png(250) + QByteArray((2 << 20) + 1, '\0'))}}},
  };
  for (const Case& c : cases) {
    server_.On(kLookup, {Ok(Answer("single.json"))});
    for (const auto& [path, reply] : c.routes) server_.On(path, {reply});
    StartAfresh();
    StderrCapture err;
    names_->DiscChanged(ExampleToc());
    ASSERT_TRUE(WaitFor([&] { return err.Lines() > 0; }, 4000)) << c.what;
    Spin(100);
    // Whatever becomes of the cover, the names are reported once.
    EXPECT_EQ(got_.size(), 1u) << c.what;
    EXPECT_FALSE(QFileInfo::exists(CacheFile(".front.png"))) << c.what;
  }
  // Five redirects are followed.
  server_.On(kCover, {Redirect("/r2")});
  got_.clear();
  // The folder is not emptied here, so names may already be in it. The cover refused before must
  // still be fetched.
  Start();
  names_->DiscChanged(ExampleToc());
  ASSERT_TRUE(WaitNames(1));
  ASSERT_TRUE(WaitNames(2));
  EXPECT_FALSE(got_[1].coverFile.empty());
}

TEST_F(NetworkDiscNamesTest, CorruptCacheEntryIsReplaced) {
  // The bad entry is written before the first start, so the folder has to be made here.
  QDir().mkpath(cacheDir_.path() + "/velmora");
  const struct {
    const char* what;
    QByteArray bytes;
  } cases[] = {
      {"garbage", "\x01\x02not json"},
      {"cut short", R"({"format": 1, "disc": "49HHV7Eb8UKF3aQiNmu1GR8vKTY-", "alb)"},
      {"another disc's",
       R"({"format":1,"disc":"8T.r.UQL1Ymo996xDxzyCaW7sn0-","album":"X","albumArtist":"","release":"","cover":"","fetchedAt":NOW,"tracks":[]})"},
      // Fields a fresh answer could not have given, in an entry fetched just now.
      {"a release that is a path",
       R"({"format":1,"disc":"49HHV7Eb8UKF3aQiNmu1GR8vKTY-","album":"X","albumArtist":"","discNumber":1,"release":"../../evil?x=","frontCover":true,"cover":"","fetchedAt":NOW,"tracks":[]})"},
      {"a release in braces",
       R"({"format":1,"disc":"49HHV7Eb8UKF3aQiNmu1GR8vKTY-","album":"X","albumArtist":"","discNumber":1,"release":"{8e2b7f6c-1a3d-4c5e-9f00-000000000001}","frontCover":true,"cover":"","fetchedAt":NOW,"tracks":[]})"},
      {"a front cover without a release",
       R"({"format":1,"disc":"49HHV7Eb8UKF3aQiNmu1GR8vKTY-","album":"X","albumArtist":"","discNumber":1,"release":"","frontCover":true,"cover":"","fetchedAt":NOW,"tracks":[]})"},
      {"fetched past any clock",
       R"({"format":1,"disc":"49HHV7Eb8UKF3aQiNmu1GR8vKTY-","album":"X","albumArtist":"","discNumber":1,"release":"","cover":"","fetchedAt":1e300,"tracks":[]})"},
      {"fetched in a hundred years",
       R"({"format":1,"disc":"49HHV7Eb8UKF3aQiNmu1GR8vKTY-","album":"X","albumArtist":"","discNumber":1,"release":"","cover":"","fetchedAt":5e9,"tracks":[]})"},
      {"fetched before 1970",
       R"({"format":1,"disc":"49HHV7Eb8UKF3aQiNmu1GR8vKTY-","album":"X","albumArtist":"","discNumber":1,"release":"","cover":"","fetchedAt":-1e300,"tracks":[]})"},
      {"a disc number past any set",
       R"({"format":1,"disc":"49HHV7Eb8UKF3aQiNmu1GR8vKTY-","album":"X","albumArtist":"","discNumber":1e12,"release":"","cover":"","fetchedAt":NOW,"tracks":[]})"},
      {"unknown, with names",
       R"({"format":1,"disc":"49HHV7Eb8UKF3aQiNmu1GR8vKTY-","album":"X","albumArtist":"","discNumber":0,"release":"","unknown":true,"cover":"","fetchedAt":NOW,"tracks":[{"title":"T","artist":"A"}]})"}};
  // This answer has no front cover, and its album differs from the "X" of the bad entries, so a
  // report or a cover request made from a bad entry stands out.
  server_.On(kLookup, {Ok(Answer("tworeleases.json"))});
  for (const auto& c : cases) {
    QFile file(CacheFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray bytes = c.bytes;
    // With the current time filled in, an entry cannot be passed over merely for its age; it has
    // to be rejected for the field its case is about.
    file.write(bytes.replace("NOW", QByteArray::number(QDateTime::currentSecsSinceEpoch())));
    file.close();
    got_.clear();
    const std::size_t sent = server_.requests.size();
    Start();
    names_->DiscChanged(ExampleToc());
    ASSERT_TRUE(WaitNames(1)) << c.what;
    // The very first report must hold the fresh names: a bad entry is not shown even for a moment,
    // unlike one that is only old.
    EXPECT_EQ(got_[0].album, "Original Pressing") << c.what;
    // Makes sure there is a new request before the next line indexes it.
    ASSERT_GT(server_.requests.size(), sent) << c.what;
    EXPECT_EQ(server_.requests[sent].path, kLookup) << c.what;
    // Nothing from the entry's release field may reach the cover address: a path such as
    // "../../evil" would show up here as a request under "/release/" with another beginning.
    for (std::size_t i = sent; i < server_.requests.size(); ++i)
      EXPECT_FALSE(server_.requests[i].path.startsWith("/release/") &&
                   !server_.requests[i].path.startsWith("/release/8e2b7f6c-"))
          << c.what << ": " << server_.requests[i].path.data();
    NamesCache::Entry entry;
    // Read back from the disk: the fresh answer has taken the bad entry's place.
    EXPECT_TRUE(NamesCache(cacheDir_.path() + "/velmora", 1 << 20).Read(kExampleId, entry))
        << c.what;
    EXPECT_EQ(entry.names.album, "Original Pressing") << c.what;
  }
}

TEST_F(NetworkDiscNamesTest, OldEntryIsShownThenRefreshed) {
  NamesCache cache(cacheDir_.path() + "/velmora", 50 << 20);
  NamesCache::Entry old;
  old.names.discId = kExampleId;
  old.names.album = "Stale Album";
  old.names.tracks = {{"Stale 1", "Someone"}};
  // At 31 days names count as old. The week of the unknown discs does not apply here: this entry
  // has names to show while the service is asked.
  old.fetchedAt = QDateTime::currentSecsSinceEpoch() - 31 * 24 * 3600;
  ASSERT_TRUE(cache.Write(old));
  server_.On(kLookup, {Ok(Answer("tworeleases.json"))});
  Start();
  names_->DiscChanged(ExampleToc());
  // Two reports, the old names at once and then the new ones. The answer served has no cover, so
  // the second cannot be a cover for the old names.
  ASSERT_TRUE(WaitNames(2));
  EXPECT_EQ(got_[0].album, "Stale Album");
  EXPECT_EQ(got_[1].album, "Original Pressing");

  // A fresh entry is not asked about.
  got_.clear();
  const std::size_t sent = server_.requests.size();
  // The entry found now is the one the first half has just refreshed.
  Start();
  names_->DiscChanged(ExampleToc());
  ASSERT_TRUE(WaitNames(1));
  Spin(200);
  EXPECT_EQ(server_.requests.size(), sent);
}

// Qt reaches the loopback directly even when the environment names a proxy: a test's requests
// never leave the machine that way.
TEST_F(NetworkDiscNamesTest, AProxyInTheEnvironmentIsNotUsedForTheLoopback) {
  server_.On(kLookup, {Ok(Answer("single.json"))});
  // Nothing is expected to listen on that port, so a lookup sent through this proxy would fail and
  // bring no names.
  qputenv("http_proxy", "http://127.0.0.1:9");
  QNetworkProxyFactory::setUseSystemConfiguration(true);
  Start();
  names_->DiscChanged(ExampleToc());
  // The result is kept and asserted only after the proxy setting and the variable are put back:
  // both apply to the whole process, and a failed ASSERT here would leave them set for later
  // tests.
  const bool named = WaitNames(1);
  QNetworkProxyFactory::setUseSystemConfiguration(false);
  qunsetenv("http_proxy");
  ASSERT_TRUE(named);
  EXPECT_EQ(server_.RequestsTo(kLookup).size(), 1u);
}

TEST_F(NetworkDiscNamesTest, NoDiscSendsNothing) {
  Start();
  names_->DiscChanged(CdToc());
  CdToc dataOnly;
  // A single data track that starts at sector 0. A disc without audio has no names to look up and
  // counts as no disc.
  dataOnly.tracks = {{1, 0, false}};
  dataOnly.leadOutSector = 1000;
  names_->DiscChanged(dataOnly);
  Spin(300);
  EXPECT_TRUE(server_.requests.empty());
  EXPECT_TRUE(got_.empty());
}

TEST(NamesCacheTest, StaysUnderItsCapOldestOut) {
  QTemporaryDir dir;
  NamesCache cache(dir.path(), 3000);
  const char* ids[] = {"aaaaaaaaaaaaaaaaaaaaaaaaaaa-", "bbbbbbbbbbbbbbbbbbbbbbbbbbb-",
                       "ccccccccccccccccccccccccccc-"};
  for (int i = 0; i < 3; ++i) {
    NamesCache::Entry e;
    e.names.discId = ids[i];
    // Ten titles of 100 characters are 1000 bytes before any JSON around them, so three entries
    // cannot fit under the cap of 3000.
    e.names.tracks.assign(10, {std::string(100, 'x'), "y"});
    ASSERT_TRUE(cache.Write(e));
    // File times have a coarse grain on some file systems.
    QFile f(dir.path() + "/" + ids[i] + ".json");
    f.open(QIODevice::ReadWrite);
    // The files are dated 10, 9 and 8 seconds back in the order written. Each is thus older than
    // the next, and older than an entry written now, so which one is the oldest is beyond doubt.
    f.setFileTime(QDateTime::currentDateTime().addSecs(i - 10), QFileDevice::FileModificationTime);
  }
  NamesCache::Entry e;
  // The first entry had to make room, while the one written last must have survived its own write.
  EXPECT_FALSE(cache.Read(ids[0], e));
  EXPECT_TRUE(cache.Read(ids[2], e));
  qint64 total = 0;
  // Every file in the folder counts towards the cap, not only those the test knows by name.
  for (const QFileInfo& f : QDir(dir.path()).entryInfoList(QDir::Files)) total += f.size();
  EXPECT_LE(total, 3000);
}

}  // namespace
