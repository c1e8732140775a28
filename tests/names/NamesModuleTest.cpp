// SPDX-License-Identifier: GPL-3.0-or-later
// The lookup as the program gets it: from its module, configured by the environment.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <memory>
#include <vector>

#include "names/NamesModule.h"
#include "tests/names/LocalHttpServer.h"
#include "tests/names/NamesFixtures.h"

namespace {

// Drives the names lookup through its module, first against a local server and then loaded in the
// background. The environment is set before Make, so the lookup finds the test's server and cache
// whenever it reads them. Results come through callbacks, which need the event loop that WaitFor
// and Spin run.
TEST(NamesModuleTest, ModuleAsksTheConfiguredServer) {
  LocalHttpServer server;
  LocalHttpServer::Reply ok;
  ok.body = NamesFixtures::Answer("tworeleases.json");
  // The path has a single slash before "discid", although the configured address ends in one; a
  // doubled slash would be another path and get a 404.
  server.On(QByteArray("/mirror/ws/2/discid/") + NamesFixtures::kExampleId, {ok});
  QTemporaryDir cache;
  // An empty cache of its own, so an answer kept by an earlier run cannot take the place of the
  // request counted below.
  qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
  // A mirror below a folder, written with a trailing slash.
  qputenv("VELMORA_MUSICBRAINZ_URL", (server.Base() + "/mirror/ws/2/").toLocal8Bit());
  // Keeps cover requests away from the test server, where they would add to the count.
  qputenv("VELMORA_COVERART_URL", "http://127.0.0.1:9");
  std::string error;
  std::unique_ptr<DiscNames> names = NamesModule::Make(error);
  ASSERT_TRUE(names) << error;
  std::vector<DiscNamesInfo> got;
  names->OnNames = [&](const DiscNamesInfo& n) { got.push_back(n); };
  names->DiscChanged(NamesFixtures::ExampleToc());
  ASSERT_TRUE(NamesFixtures::WaitFor([&] { return !got.empty(); }, 3000));
  EXPECT_EQ(got[0].album, "Original Pressing");
  ASSERT_EQ(server.requests.size(), 1u);
  EXPECT_TRUE(server.requests[0].userAgent.startsWith("Velmora/1.0 ( "));
  EXPECT_TRUE(QFileInfo::exists(cache.path() + "/velmora/" + NamesFixtures::kExampleId + ".json"));
}

TEST(NamesModuleTest, LoadsInTheBackgroundAndMakesOnTheCallersThread) {
  QObject context;
  std::unique_ptr<DiscNames> made;
  bool called = false;
  NamesModule::MakeInBackground(&context,
                                [&](std::unique_ptr<DiscNames> names, const std::string& error) {
                                  EXPECT_TRUE(names) << error;
                                  EXPECT_EQ(QThread::currentThread(), context.thread());
                                  made = std::move(names);
                                  called = true;
                                });
  // The callback must not run inside the call itself, even if the module is loaded already; it has
  // to wait for the event loop.
  EXPECT_FALSE(called);
  ASSERT_TRUE(NamesFixtures::WaitFor([&] { return called; }, 3000));
  EXPECT_TRUE(made);

  // A context gone before the module is there: nothing runs.
  bool late = false;
  auto gone = std::make_unique<QObject>();
  NamesModule::MakeInBackground(
      gone.get(), [&](std::unique_ptr<DiscNames>, const std::string&) { late = true; });
  // Destroyed before the event loop has run again, so the callback cannot have been delivered yet.
  gone.reset();
  // Leaves a callback that was wrongly kept alive time to show itself.
  NamesFixtures::Spin(200);
  EXPECT_FALSE(late);
}

}  // namespace
