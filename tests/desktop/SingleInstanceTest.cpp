// SPDX-License-Identifier: GPL-3.0-or-later
// One player per session, on a private bus: the first launch holds the name, a later one hands
// its request over, --new-instance runs beside it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDBusConnectionInterface>
#include <QThread>
#include <memory>

#include "desktop/LaunchReceiver.h"
#include "desktop/SingleInstance.h"
#include "tests/desktop/PrivateBus.h"
#include "tests/support/InstalledTools.h"

namespace {

using Role = SingleInstance::Role;

// Plays both launches in one process, over two connections to a private bus: first_ is the running
// player and later_ the launch that finds it. SingleInstance::Start claims the name or hands the
// request over, and its Outcome tells which. A test that expects a handover calls Receive after
// the first Start, since the second one blocks until a LaunchReceiver has answered.
class SingleInstanceTest : public testing::Test {
 protected:
  void SetUp() override {
    VELMORA_SKIP_UNLESS_INSTALLED(bus_.Installed(), bus_.Why());
    ASSERT_TRUE(bus_.Running()) << bus_.Why();
    first_ = bus_.Connect(QStringLiteral("first"));
    later_ = bus_.Connect(QStringLiteral("later"));
  }
  void TearDown() override {
    receiver_.reset();
    if (thread_) {
      // Destroying a QThread that still runs ends the program, so it is stopped and waited for
      // here. Tests that never called Receive have no thread.
      thread_->quit();
      thread_->wait();
    }
  }

  // The first player's receiver, answering on a thread of its own (the later launch blocks
  // this one while it waits for the answer).
  void Receive(QString answer) {
    // The requests are added to received_ on this thread; the tests read them after Start has
    // returned, when the answer is already there. The text in answer becomes the later launch's
    // message, and an empty one means success.
    thread_ = std::make_unique<QThread>();
    receiver_ = std::make_unique<LaunchReceiver>(first_, [this, answer](const LaunchRequest& r) {
      received_.push_back(r);
      return answer;
    });
    receiver_->moveToThread(thread_.get());
    thread_->start();
    QString why;
    ASSERT_TRUE(receiver_->Register(why)) << why.toStdString();
  }

  PrivateBus bus_;
  QDBusConnection first_{QString()};
  QDBusConnection later_{QString()};
  std::unique_ptr<QThread> thread_;
  std::unique_ptr<LaunchReceiver> receiver_;
  std::vector<LaunchRequest> received_;
};

// An empty answer from the receiver comes back as an empty message, and the disc and play flag
// arrive as they were sent.
TEST_F(SingleInstanceTest, ALaterLaunchHandsItsRequestToTheFirst) {
  const SingleInstance::Outcome first = SingleInstance::Start(first_, false, {});
  EXPECT_EQ(first.role, Role::First);
  EXPECT_EQ(first.busName, "org.mpris.MediaPlayer2.velmora");
  Receive({});

  LaunchRequest request;
  request.disc = QStringLiteral("/music/album.cue");
  request.play = true;
  const SingleInstance::Outcome later = SingleInstance::Start(later_, false, request);
  EXPECT_EQ(later.role, Role::HandedOff);
  EXPECT_TRUE(later.message.isEmpty()) << later.message.toStdString();
  ASSERT_EQ(received_.size(), 1u);
  EXPECT_EQ(received_[0].disc, request.disc);
  EXPECT_TRUE(received_[0].device.isEmpty());
  EXPECT_TRUE(received_[0].play);
}

TEST_F(SingleInstanceTest, TheRunningPlayersErrorGoesBackToTheLaunch) {
  ASSERT_EQ(SingleInstance::Start(first_, false, {}).role, Role::First);
  Receive(QStringLiteral("cannot open the disc image: no such file"));
  const SingleInstance::Outcome later = SingleInstance::Start(later_, false, {});
  EXPECT_EQ(later.role, Role::HandedOff);
  EXPECT_EQ(later.message, "cannot open the disc image: no such file");
}

// The extra player adds its PID to the name, so it does not compete for the plain one. The first
// player's receiver is running, which makes the empty received_ meaningful: it was not asked.
TEST_F(SingleInstanceTest, NewInstanceRunsBesideTheFirstUnderANameOfItsOwn) {
  ASSERT_EQ(SingleInstance::Start(first_, false, {}).role, Role::First);
  Receive({});
  const SingleInstance::Outcome beside = SingleInstance::Start(later_, true, {});
  EXPECT_EQ(beside.role, Role::Another);
  EXPECT_EQ(beside.busName,
            QStringLiteral("org.mpris.MediaPlayer2.velmora.instance%1").arg(getpid()));
  EXPECT_TRUE(received_.empty());
  EXPECT_TRUE(later_.interface()->isServiceRegistered(beside.busName).value());
}

TEST_F(SingleInstanceTest, TheNameFreedByAPlayerThatEndedIsTakenOver) {
  ASSERT_EQ(SingleInstance::Start(first_, false, {}).role, Role::First);
  // Giving up the name stands for the player's end; the connection itself stays open.
  first_.interface()->unregisterService(QString::fromLatin1(SingleInstance::kBusName));
  EXPECT_EQ(SingleInstance::Start(later_, false, {}).role, Role::First);
}

// A QDBusConnection made from an unknown name is not connected. Start then reports NoBus with a
// reason, which is a result and not a failure to launch.
TEST(SingleInstanceNoBus, WithoutABusThePlayerRunsOnItsOwn) {
  const QDBusConnection none(QStringLiteral("no-such-connection"));
  const SingleInstance::Outcome outcome = SingleInstance::Start(none, false, {});
  EXPECT_EQ(outcome.role, Role::NoBus);
  EXPECT_FALSE(outcome.message.isEmpty());
}

}  // namespace
