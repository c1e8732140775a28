// SPDX-License-Identifier: GPL-3.0-or-later
// The media control against a fake window on a private bus, called as a client would.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <cmath>
#include <memory>

#include "desktop/MprisService.h"
#include "desktop/SingleInstance.h"
#include "tests/desktop/FakeMediaLink.h"
#include "tests/desktop/PrivateBus.h"
#include "tests/desktop/SignalRecorder.h"
#include "tests/support/InstalledTools.h"

namespace {

// Drives an MprisService with real D-Bus messages: the fixture starts a bus, puts the service on
// one connection and calls it from another, with a FakeMediaLink where the window would be. A test
// sets link_.status or link_.tracks, makes a call, then compares the reply and the strings in
// link_.calls. Signals go the other way: Publish or OnMediaChange makes the service announce what
// differs, and signals_ holds it once Settle has run. Reads reflect the link at once, without a
// publish.
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kTrackList = QStringLiteral("org.mpris.MediaPlayer2.TrackList");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

using Calls = std::vector<std::string>;

class MprisTest : public testing::Test {
 protected:
  // The link gets its disc and volume before the service is built on it, so this state is the one
  // later publishes are compared with. The signal hooks come last, and Settle then lets anything
  // still under way arrive before the test body starts.
  void SetUp() override {
    VELMORA_SKIP_UNLESS_INSTALLED(bus_.Installed(), bus_.Why());
    ASSERT_TRUE(bus_.Running()) << bus_.Why();
    server_ = bus_.Connect(QStringLiteral("mpris-server"));
    client_ = bus_.Connect(QStringLiteral("mpris-client"));
    ASSERT_TRUE(server_.isConnected() && client_.isConnected());
    link_.InsertDisc({30, 40, 50});
    link_.status.volume = 60;
    service_ = std::make_unique<MprisService>(link_, server_, QStringLiteral("velmora.test"));
    QString why;
    ASSERT_TRUE(service_->Register(why)) << why.toStdString();
    ASSERT_TRUE(server_.registerService(QString::fromLatin1(SingleInstance::kBusName)));
    for (const char* member :
         {"PropertiesChanged", "Seeked", "TrackListReplaced", "TrackMetadataChanged"})
      client_.connect(QString::fromLatin1(SingleInstance::kBusName), kPath, QString(),
                      QString::fromLatin1(member), &signals_, SLOT(Record(QDBusMessage)));
    Settle();
  }

  // Ends the service while its connection, the link and the bus still exist. This also runs after
  // a skipped or failed SetUp, where service_ is still null and the reset does nothing.
  void TearDown() override { service_.reset(); }

  // Returns the reply as it came, which may be an error message; callers look at its type or
  // errorName. No answer within 3000 ms also gives an error reply, so a stuck service fails a test
  // instead of hanging it.
  QDBusMessage Call(const QString& interface, const QString& method,
                    const QVariantList& arguments = {}) {
    QDBusMessage m = QDBusMessage::createMethodCall(QString::fromLatin1(SingleInstance::kBusName),
                                                    kPath, interface, method);
    m.setArguments(arguments);
    // The service answers on this thread: wait with the event loop running.
    return client_.call(m, QDBus::BlockWithGui, 3000);
  }
  // A failed read is reported here as a test failure, and the caller then goes on with an empty
  // variant, which converts to 0, false or an empty string.
  QVariant Get(const QString& interface, const QString& name) {
    const QDBusMessage reply = Call(kProperties, QStringLiteral("Get"), {interface, name});
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    return reply.arguments().value(0).value<QDBusVariant>().variant();
  }
  // The value travels inside a QDBusVariant because Properties.Set takes a variant as its third
  // argument; a bare value would not match that signature.
  QDBusMessage Set(const QString& interface, const QString& name, const QVariant& value) {
    return Call(kProperties, QStringLiteral("Set"),
                {interface, name, QVariant::fromValue(QDBusVariant(value))});
  }
  // Lets signals in flight arrive.
  void Settle() {
    // Runs for the full 150 ms and does not stop at the first signal, so that a test expecting no
    // signal, or exactly one, has given a surplus one time to show up.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 150) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  // Takes the id from the Tracks property at the time of the call, so it belongs to the disc now
  // in the link. Tracks count from 1: Id(1) is ids[0], and a number outside the list gives /none,
  // which matches no track.
  QDBusObjectPath Id(int n) {
    const QDBusArgument list = Get(kTrackList, QStringLiteral("Tracks")).value<QDBusArgument>();
    QList<QDBusObjectPath> ids;
    list >> ids;
    return n >= 1 && n <= ids.size() ? ids[n - 1] : QDBusObjectPath("/none");
  }
  // A map inside a variant arrives still packed as a QDBusArgument, and has to be streamed out
  // before its keys can be looked up.
  QVariantMap Metadata() {
    QVariantMap m;
    Get(kPlayer, QStringLiteral("Metadata")).value<QDBusArgument>() >> m;
    return m;
  }
  // Changes the fake's state and nothing more: reads see it immediately, but no signal goes out
  // until the service publishes.
  void Playing(int track, int seconds, bool paused = false) {
    link_.status.playing = true;
    link_.status.paused = paused;
    link_.status.currentTrack = track;
    link_.status.positionSeconds = seconds;
  }

  // Declared first and so destroyed last: the daemon must outlive the connections and the service
  // that use it.
  PrivateBus bus_;
  // QDBusConnection has no default constructor; these two are unconnected handles until SetUp
  // replaces them.
  QDBusConnection server_{QString()};
  QDBusConnection client_{QString()};
  // Stands before service_, which is built on it, so that the service is destroyed first.
  FakeMediaLink link_;
  std::unique_ptr<MprisService> service_;
  SignalRecorder signals_;
};

// The window's Pause works as a switch: a paused disc is resumed by sending Pause, for Play as
// well as for PlayPause. The service must therefore look at the state first, since a Pause passed
// on while paused would start the music again. Without a disc Play, Pause and PlayPause ask for
// nothing.
TEST_F(MprisTest, TransportAsksTheWindowForWhatTheStateNeeds) {
  enum State { kStopped, kPlaying, kPaused, kNoDisc };
  struct Case {
    State state;
    const char* method;
    Calls calls;
  };
  const Case cases[] = {
      {kStopped, "Play", {"Play"}},
      {kStopped, "Pause", {}},
      {kStopped, "PlayPause", {"Play"}},
      {kStopped, "Stop", {"Stop"}},
      {kStopped, "Next", {"Next"}},
      {kStopped, "Previous", {"Previous"}},
      {kPlaying, "Play", {}},
      {kPlaying, "Pause", {"Pause"}},
      {kPlaying, "PlayPause", {"Pause"}},
      {kPaused, "Play", {"Pause"}},
      {kPaused, "Pause", {}},
      {kPaused, "PlayPause", {"Pause"}},
      {kNoDisc, "Play", {}},
      {kNoDisc, "PlayPause", {}},
      {kNoDisc, "Pause", {}},
  };
  for (const Case& c : cases) {
    // Back to a stopped disc for each row, so that the state of the row before does not carry
    // over.
    link_.InsertDisc({30, 40, 50});
    if (c.state == kPlaying || c.state == kPaused) Playing(1, 5, c.state == kPaused);
    if (c.state == kNoDisc) link_.RemoveDisc();
    link_.calls.clear();
    const QDBusMessage reply = Call(kPlayer, QString::fromLatin1(c.method));
    // A command with nothing to do still gets an ordinary reply, not an error.
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << c.method;
    EXPECT_EQ(link_.calls, c.calls) << c.method << " in state " << c.state;
  }
}

// Repeat is a switch in the window as well, so it is sent only if the wanted value differs from
// the present one: Playlist with repeat already on sends nothing. Track is a known value the
// player does not support, while track in lower case is no value at all, and the two get different
// errors.
TEST_F(MprisTest, LoopStatusSwitchesRepeatAndRefusesTrack) {
  struct Case {
    bool repeatBefore;
    const char* value;
    const char* error;  // empty: accepted
    Calls calls;
  };
  const Case cases[] = {
      {false, "Playlist", "", {"Repeat"}},
      {true, "Playlist", "", {}},
      {true, "None", "", {"Repeat"}},
      {false, "None", "", {}},
      {false, "Track", "org.freedesktop.DBus.Error.NotSupported", {}},
      {true, "Track", "org.freedesktop.DBus.Error.NotSupported", {}},
      {false, "track", "org.freedesktop.DBus.Error.InvalidArgs", {}},
  };
  for (const Case& c : cases) {
    link_.status.repeat = c.repeatBefore;
    link_.calls.clear();
    const QDBusMessage reply = Set(kPlayer, QStringLiteral("LoopStatus"), QString(c.value));
    // An ordinary reply has an empty errorName, which is what the empty string in the table
    // matches.
    EXPECT_EQ(reply.errorName().toStdString(), c.error) << c.value;
    EXPECT_EQ(link_.calls, c.calls) << c.value;
    // Compared with the window's own flag rather than the value written, so the check also holds
    // for the rows that are refused.
    EXPECT_EQ(Get(kPlayer, QStringLiteral("LoopStatus")).toString(),
              link_.status.repeat ? "Playlist" : "None");
  }
}

// Four refusals told apart by their error names: a value of the wrong type, a read-only property,
// an unknown property and an unknown interface. None of them may reach the window.
TEST_F(MprisTest, WritesOfTheWrongKindAreRefused) {
  EXPECT_EQ(Set(kPlayer, QStringLiteral("Volume"), QStringLiteral("loud")).errorName(),
            "org.freedesktop.DBus.Error.InvalidArgs");
  EXPECT_EQ(Set(kPlayer, QStringLiteral("PlaybackStatus"), QStringLiteral("Playing")).errorName(),
            "org.freedesktop.DBus.Error.PropertyReadOnly");
  EXPECT_EQ(Set(kPlayer, QStringLiteral("Loudness"), 1.0).errorName(),
            "org.freedesktop.DBus.Error.UnknownProperty");
  EXPECT_EQ(Set(QStringLiteral("org.example.None"), QStringLiteral("X"), 1).errorName(),
            "org.freedesktop.DBus.Error.UnknownInterface");
  EXPECT_TRUE(link_.calls.empty());
}

// Writing true twice must switch shuffle once, as the second write finds it already on. Volume
// goes from a fraction to a whole percentage and is held within 0 to 100: 0.25 gives 25, 1.7 gives
// 100, -0.3 gives 0 and 0.994 gives 99.
TEST_F(MprisTest, ShuffleAndVolumeReachTheWindow) {
  EXPECT_EQ(Set(kPlayer, QStringLiteral("Shuffle"), true).type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(Set(kPlayer, QStringLiteral("Shuffle"), true).type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(link_.calls, (Calls{"Shuffle"}));
  EXPECT_TRUE(Get(kPlayer, QStringLiteral("Shuffle")).toBool());
  struct Case {
    double volume;
    const char* call;
  };
  // NaN needs a row of its own: it compares false with both limits, so a plain clamp may let it
  // through to the conversion to int.
  const Case cases[] = {{0.25, "Volume 25"},
                        {1.7, "Volume 100"},
                        {-0.3, "Volume 0"},
                        {std::nan(""), "Volume 0"},
                        {0.994, "Volume 99"}};
  for (const Case& c : cases) {
    link_.calls.clear();
    Set(kPlayer, QStringLiteral("Volume"), c.volume);
    EXPECT_EQ(link_.calls, (Calls{c.call})) << c.volume;
  }
  link_.status.volume = 47;
  EXPECT_DOUBLE_EQ(Get(kPlayer, QStringLiteral("Volume")).toDouble(), 0.47);
}

TEST_F(MprisTest, PositionAndSeeking) {
  Playing(2, 10);
  EXPECT_EQ(Get(kPlayer, QStringLiteral("Position")).toLongLong(), 10000000);
  struct Case {
    const char* method;
    int track;  // for SetPosition: the id of this track
    qlonglong us;
    Calls calls;
    std::vector<qlonglong> seeked;
  };
  const Case cases[] = {
      {"SetPosition", 2, 25000000, {"Seek 25"}, {25000000}},
      {"SetPosition", 1, 5000000, {}, {}},   // meant for another track
      {"SetPosition", 2, 41000000, {}, {}},  // past the end of track 2 (40 s)
      {"SetPosition", 2, -1, {}, {}},
      {"Seek", 0, 5500000, {"Seek 15"}, {15000000}},
      {"Seek", 0, -60000000, {"Seek 0"}, {0}},
      {"Seek", 0, 30000000, {"Next"}, {}},  // 10 + 30 is the end of track 2: the next track
  };
  for (const Case& c : cases) {
    Playing(2, 10);
    // Tells the service about the starting position. After a row that moved it, going back to 10 s
    // is itself a jump, and its Seeked has to arrive before the records are cleared.
    service_->Publish();
    Settle();
    signals_.signals_.clear();
    link_.calls.clear();
    // SetPosition names the track it is meant for before the position; Seek takes the offset
    // alone.
    const QVariantList arguments = QString(c.method) == "Seek"
                                       ? QVariantList{c.us}
                                       : QVariantList{QVariant::fromValue(Id(c.track)), c.us};
    Call(kPlayer, QString::fromLatin1(c.method), arguments);
    // Plays the window's part in moving on to track 3, so the publish below sees a change of
    // track, for which no Seeked is expected.
    if (c.calls == Calls{"Next"}) link_.status.currentTrack = 3;
    service_->Publish();
    Settle();
    EXPECT_EQ(link_.calls, c.calls) << c.method << " " << c.us;
    std::vector<qlonglong> seeked;
    for (const QDBusMessage& m : signals_.Named(QStringLiteral("Seeked")))
      seeked.push_back(m.arguments().value(0).toLongLong());
    EXPECT_EQ(seeked, c.seeked) << c.method << " " << c.us;
  }

  // Stopped, the disc rests at the start of its track: nothing to seek.
  link_.status.playing = false;
  link_.calls.clear();
  Call(kPlayer, QStringLiteral("Seek"), {qlonglong(5000000)});
  EXPECT_TRUE(link_.calls.empty());
  EXPECT_EQ(Get(kPlayer, QStringLiteral("Position")).toLongLong(), 0);
  EXPECT_FALSE(Get(kPlayer, QStringLiteral("CanSeek")).toBool());
}

// Ids lie under the player's own path and are asked for in any order: three, an unknown one and
// one give two entries, track 3 and then track 1, with the unknown id left out. Lengths are in
// microseconds, so 50 s reads 50000000. A text the disc lacks has no key, except the title, which
// falls back to the track number.
TEST_F(MprisTest, TheTrackListIsTheDisc) {
  const QDBusObjectPath one = Id(1), two = Id(2), three = Id(3);
  EXPECT_NE(one, two);
  EXPECT_TRUE(one.path().startsWith("/io/github/velmora/Velmora/")) << one.path().toStdString();
  EXPECT_FALSE(one.path().startsWith("/org/mpris"));
  EXPECT_EQ(Metadata().value("mpris:trackid").value<QDBusObjectPath>(), one);

  QDBusMessage reply =
      Call(kTrackList, QStringLiteral("GetTracksMetadata"),
           {QVariant::fromValue(QList<QDBusObjectPath>{three, QDBusObjectPath("/x/y"), one})});
  ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  QList<QVariantMap> list;
  reply.arguments().value(0).value<QDBusArgument>() >> list;
  ASSERT_EQ(list.size(), 2);
  EXPECT_EQ(list[0].value("xesam:title").toString(), "Track 3");
  EXPECT_EQ(list[0].value("xesam:trackNumber").toInt(), 3);
  EXPECT_EQ(list[0].value("mpris:length").toLongLong(), 50000000);
  EXPECT_EQ(list[1].value("xesam:title").toString(), "Track 1");
  EXPECT_FALSE(list[1].contains("xesam:artist"));

  // An unknown id is ignored: the calls compared below hold just the jump to track 3.
  Call(kTrackList, QStringLiteral("GoTo"), {QVariant::fromValue(QDBusObjectPath("/x/y"))});
  Call(kTrackList, QStringLiteral("GoTo"), {QVariant::fromValue(three)});
  EXPECT_EQ(link_.calls, (Calls{"Track 3"}));
  EXPECT_FALSE(Get(kTrackList, QStringLiteral("CanEditTracks")).toBool());

  // Another disc of the same number of tracks has other ids.
  link_.InsertDisc({31, 40, 50});
  // Only the first length differs, 31 s for 30 s, so ids made from the track number or the track
  // count alone would fail here. A client holding an old id then cannot start a track of the new
  // disc with it.
  EXPECT_NE(Id(1), one);
}

TEST_F(MprisTest, TextsTheDiscGivesReplaceTheDefaultTitle) {
  link_.tracks[0].title = "Overture";
  link_.tracks[0].artist = "The Band";
  link_.tracks[0].album = "Live";
  // Read before any publish, which shows that Metadata is made from the link when asked and not
  // from what was last announced.
  const QVariantMap m = Metadata();
  EXPECT_EQ(m.value("xesam:title").toString(), "Overture");
  EXPECT_EQ(m.value("xesam:artist").toStringList(), QStringList{"The Band"});
  EXPECT_EQ(m.value("xesam:album").toString(), "Live");
  service_->Publish();
  Settle();
  const QList<QDBusMessage> changed = signals_.Named(QStringLiteral("TrackMetadataChanged"));
  // Only track 1 got new texts, so tracks 2 and 3 must stay silent.
  ASSERT_EQ(changed.size(), 1);
  EXPECT_EQ(changed[0].arguments().value(0).value<QDBusObjectPath>(), Id(1));
}

// Start of playback is published and cleared away first, so the signals counted later come from
// the names alone. The texts hold letters outside ASCII to show that UTF-8 passes unharmed from
// the link to the client.
TEST_F(MprisTest, LookedUpNamesFillEveryKeyAndAreAnnounced) {
  Playing(1, 0);
  service_->Publish();
  Settle();
  signals_.signals_.clear();
  for (MediaControlLink::Track& t : link_.tracks) {
    t.title = "Ōsaka Nights " + std::to_string(t.number);
    t.artist = "Björk feat. Īva Līna";
    t.album = "Nordlys – Samlingen";
    t.albumArtist = "Ada North & The Ferrymen";
    t.discNumber = 2;
    t.artUrl = "file:///cache/velmora/id.front.png";
  }
  // Goes through the hook the window calls, not through Publish directly, so the link between the
  // two is tested as well.
  link_.OnMediaChange();
  Settle();
  QDBusMessage reply = Call(kTrackList, QStringLiteral("GetTracksMetadata"),
                            {QVariant::fromValue(QList<QDBusObjectPath>{Id(3)})});
  QList<QVariantMap> list;
  reply.arguments().value(0).value<QDBusArgument>() >> list;
  ASSERT_EQ(list.size(), 1);
  // The same keys are checked on both ways to a track: the player's Metadata, here track 1, and
  // the entry from the track list, here track 3.
  for (const QVariantMap& m : {Metadata(), list[0]}) {
    const int n = m.value("xesam:trackNumber").toInt();
    EXPECT_EQ(m.value("xesam:title").toString(), QString::fromUtf8("Ōsaka Nights %1").arg(n));
    EXPECT_EQ(m.value("xesam:artist").toStringList(),
              QStringList{QString::fromUtf8("Björk feat. Īva Līna")});
    EXPECT_EQ(m.value("xesam:album").toString(), QString::fromUtf8("Nordlys – Samlingen"));
    EXPECT_EQ(m.value("xesam:albumArtist").toStringList(), QStringList{"Ada North & The Ferrymen"});
    EXPECT_EQ(m.value("xesam:discNumber").toInt(), 2);
    EXPECT_EQ(m.value("mpris:artUrl").toString(), "file:///cache/velmora/id.front.png");
  }
  // The loop takes the number from the map it checks, so this line is what pins the entry to the
  // track asked for.
  EXPECT_EQ(list[0].value("xesam:trackNumber").toInt(), 3);
  // Every track's new texts are announced, and the playing track's as the player's Metadata.
  EXPECT_EQ(signals_.Named(QStringLiteral("TrackMetadataChanged")).size(), 3);
  // There may be several PropertiesChanged signals, for different interfaces, so any one that
  // carries Metadata will do. Argument 1 is the map of changed values.
  bool metadata = false;
  for (const QDBusMessage& m : signals_.Named(QStringLiteral("PropertiesChanged"))) {
    QVariantMap values;
    m.arguments().value(1).value<QDBusArgument>() >> values;
    metadata = metadata || values.contains("Metadata");
  }
  EXPECT_TRUE(metadata);
}

// Metadata still has to name a track, so it holds one key with the path that stands for no track.
// CanControl stays true without a disc, unlike the five abilities that depend on one.
TEST_F(MprisTest, WithoutADiscThereIsNothingToPlay) {
  link_.RemoveDisc();
  const QVariantMap m = Metadata();
  EXPECT_EQ(m.size(), 1);
  EXPECT_EQ(m.value("mpris:trackid").value<QDBusObjectPath>().path(),
            "/org/mpris/MediaPlayer2/TrackList/NoTrack");
  EXPECT_EQ(Id(1).path(), "/none");
  for (const char* can : {"CanPlay", "CanPause", "CanSeek", "CanGoNext", "CanGoPrevious"})
    EXPECT_FALSE(Get(kPlayer, QString::fromLatin1(can)).toBool()) << can;
  EXPECT_TRUE(Get(kPlayer, QStringLiteral("CanControl")).toBool());
  EXPECT_EQ(Get(kPlayer, QStringLiteral("PlaybackStatus")).toString(), "Stopped");
}

// Three steps: no change gives no signal, a start of playback names just the two properties it
// alters, and a new disc replaces the track list.
TEST_F(MprisTest, PublishAnnouncesOnlyWhatChanged) {
  signals_.signals_.clear();
  service_->Publish();
  Settle();
  EXPECT_TRUE(signals_.signals_.isEmpty()) << "a publish without a change said something";

  // Track 1 at 0 s is where the stopped disc already was, so playing is all that changes:
  // PlaybackStatus and, with it, CanSeek.
  Playing(1, 0);
  link_.OnMediaChange();  // the window's hook after its poll
  Settle();
  QList<QDBusMessage> changed = signals_.Named(QStringLiteral("PropertiesChanged"));
  ASSERT_EQ(changed.size(), 1);
  EXPECT_EQ(changed[0].arguments().value(0).toString(), kPlayer);
  QVariantMap values;
  changed[0].arguments().value(1).value<QDBusArgument>() >> values;
  // QVariantMap sorts its keys, so the expected list has to be in alphabetical order.
  EXPECT_EQ(values.keys(), (QStringList{"CanSeek", "PlaybackStatus"}));
  EXPECT_EQ(values.value("PlaybackStatus").toString(), "Playing");

  // A new disc replaces the list; the Tracks property is announced as invalid.
  signals_.signals_.clear();
  link_.InsertDisc({8, 6});
  service_->Publish();
  Settle();
  const QList<QDBusMessage> replaced = signals_.Named(QStringLiteral("TrackListReplaced"));
  ASSERT_EQ(replaced.size(), 1);
  QList<QDBusObjectPath> ids;
  replaced[0].arguments().value(0).value<QDBusArgument>() >> ids;
  EXPECT_EQ(ids.size(), 2);
  bool invalidated = false;
  // Argument 2 lists properties named without their new value; a client has to read Tracks again.
  for (const QDBusMessage& m : signals_.Named(QStringLiteral("PropertiesChanged")))
    invalidated = invalidated || (m.arguments().value(0).toString() == kTrackList &&
                                  m.arguments().value(2).toStringList() == QStringList{"Tracks"});
  EXPECT_TRUE(invalidated);
}

// Publish has to tell ordinary playing from a jump: 10 to 11 s is playing on, while 11 to 25 s and
// 25 back to 3 s are announced, each with the new position.
TEST_F(MprisTest, AJumpOfThePositionIsASeek) {
  Playing(1, 10);
  service_->Publish();
  link_.status.positionSeconds = 11;  // playing on
  service_->Publish();
  Settle();
  EXPECT_TRUE(signals_.Named(QStringLiteral("Seeked")).isEmpty());
  link_.status.positionSeconds = 25;  // the position bar moved it
  service_->Publish();
  link_.status.positionSeconds = 3;
  service_->Publish();
  Settle();
  const QList<QDBusMessage> seeked = signals_.Named(QStringLiteral("Seeked"));
  ASSERT_EQ(seeked.size(), 2);
  EXPECT_EQ(seeked[0].arguments().value(0).toLongLong(), 25000000);
  EXPECT_EQ(seeked[1].arguments().value(0).toLongLong(), 3000000);
  // A new track starts at its beginning: no seek.
  link_.status.currentTrack = 2;
  link_.status.positionSeconds = 0;
  service_->Publish();
  Settle();
  // Still the two from before: 3 s on track 1 to 0 s on track 2 goes backwards, but the change of
  // track explains it.
  EXPECT_EQ(signals_.Named(QStringLiteral("Seeked")).size(), 2);
}

TEST_F(MprisTest, TheRootInterface) {
  EXPECT_EQ(Get(kRoot, QStringLiteral("Identity")).toString(), "Velmora");
  // The name given to the service's constructor in SetUp, without a .desktop ending.
  EXPECT_EQ(Get(kRoot, QStringLiteral("DesktopEntry")).toString(), "velmora.test");
  for (const char* yes : {"CanRaise", "CanQuit", "HasTrackList"})
    EXPECT_TRUE(Get(kRoot, QString::fromLatin1(yes)).toBool()) << yes;
  Call(kRoot, QStringLiteral("Raise"));
  Call(kRoot, QStringLiteral("Quit"));
  EXPECT_EQ(link_.calls, (Calls{"Raise", "Quit"}));
  const QDBusMessage all = Call(kProperties, QStringLiteral("GetAll"), {kPlayer});
  QVariantMap values;
  all.arguments().value(0).value<QDBusArgument>() >> values;
  for (const char* name : {"PlaybackStatus", "LoopStatus", "Shuffle", "Volume", "Position",
                           "Metadata", "CanSeek", "CanControl", "Rate"})
    EXPECT_TRUE(values.contains(name)) << name;
}

// While the window shows a box, every command is refused with an error and reaches nothing;
// reads still answer. (The real window's box: BusWhileABoxIsOpenTest.)
TEST_F(MprisTest, CommandsAreRefusedWhileTheWindowShowsABox) {
  struct Case {
    QString interface;
    const char* method;
    QVariantList arguments;
  };
  const Case cases[] = {
      {kPlayer, "Play", {}},
      {kPlayer, "Pause", {}},
      {kPlayer, "PlayPause", {}},
      {kPlayer, "Stop", {}},
      {kPlayer, "Next", {}},
      {kPlayer, "Previous", {}},
      {kPlayer, "Seek", {qlonglong(5000000)}},
      {kPlayer, "SetPosition", {QVariant::fromValue(Id(1)), qlonglong(5000000)}},
      {kTrackList, "GoTo", {QVariant::fromValue(Id(2))}},
      {kRoot, "Raise", {}},
      {kRoot, "Quit", {}},
      {kProperties,
       "Set",
       {kPlayer, QStringLiteral("Volume"), QVariant::fromValue(QDBusVariant(0.5))}},
      {kProperties,
       "Set",
       {kPlayer, QStringLiteral("Shuffle"), QVariant::fromValue(QDBusVariant(true))}},
      {kProperties,
       "Set",
       {kPlayer, QStringLiteral("LoopStatus"), QVariant::fromValue(QDBusVariant("Playlist"))}},
  };
  // Paused, so that Play, Pause and the seeks meet a loaded disc. Pause would ask for nothing in
  // this state and must still answer with the busy error.
  Playing(1, 10, true);
  link_.modal = true;
  link_.calls.clear();
  for (const Case& c : cases) {
    const QDBusMessage reply = Call(c.interface, QString::fromLatin1(c.method), c.arguments);
    EXPECT_EQ(reply.errorName().toStdString(), MprisService::kBusyError) << c.method;
  }
  EXPECT_TRUE(link_.calls.empty());
  EXPECT_EQ(Get(kPlayer, QStringLiteral("PlaybackStatus")).toString(), "Paused");
  // A write the player refuses anyway says why, not that it is busy.
  EXPECT_EQ(Set(kPlayer, QStringLiteral("PlaybackStatus"), QStringLiteral("Playing")).errorName(),
            "org.freedesktop.DBus.Error.PropertyReadOnly");

  link_.modal = false;
  EXPECT_EQ(Call(kPlayer, QStringLiteral("Next")).type(), QDBusMessage::ReplyMessage);
  // Next alone: the commands refused while the box was open were dropped, not kept for later.
  EXPECT_EQ(link_.calls, (Calls{"Next"}));
}

}  // namespace
