// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/mci/Mci.h"
#include "tools/velmora-mci/MciCommandShell.h"

namespace {

// Answers "echo X" with X, fails everything else with code 7.
class EchoMci : public Mci {
 public:
  unsigned sendString(const char* command, char* reply, std::size_t size) override {
    commands.emplace_back(command);
    const std::string c = command;
    if (c.rfind("echo", 0) != 0) return 7;
    // "echo" and its space make five characters. A bare "echo" is shorter than that, and substr(5)
    // would throw on it, so it answers with an empty reply.
    const std::string r = c.size() > 5 ? c.substr(5) : "";
    std::snprintf(reply, size, "%s", r.c_str());
    return 0;
  }
  bool errorString(unsigned code, char* text, std::size_t size) override {
    std::snprintf(text, size, "text of %u", code);
    return true;
  }
  std::vector<std::string> commands;
};

// Feeds the shell through a pipe and collects its replies in a memory stream, with the test itself
// turning the Qt event loop.
class MciCommandShellTest : public ::testing::Test {
 protected:
  MciCommandShellTest() {
    // Qt allows one application object per process, so the first test makes it and the others
    // share it. It keeps references to argc and argv, which are static for that reason.
    if (!QCoreApplication::instance()) {
      static int argc = 1;
      static char name[] = "mci_tests";
      static char* argv[] = {name, nullptr};
      static QCoreApplication app(argc, argv);
    }
    EXPECT_EQ(::pipe(fds_), 0);
    out_ = open_memstream(&buffer_, &size_);
  }
  ~MciCommandShellTest() override {
    if (fds_[1] >= 0) ::close(fds_[1]);
    ::close(fds_[0]);
    // Closed before the free, because closing the stream still writes to buffer_ and may move it.
    std::fclose(out_);
    std::free(buffer_);
  }
  void Write(const std::string& s) {
    ASSERT_EQ(::write(fds_[1], s.data(), s.size()), ssize_t(s.size()));
  }
  void CloseInput() {
    ::close(fds_[1]);
    // Tells the destructor that this end is already closed.
    fds_[1] = -1;
  }
  std::string Output() {
    // buffer_ and size_ are only brought up to date by a flush or a close.
    std::fflush(out_);
    return std::string(buffer_, size_);
  }
  // Runs the event loop until the output has grown (the shell answered what was written).
  void AwaitOutput(std::size_t longerThan) {
    // The ended_ test keeps this from waiting for ever on a shell that has finished.
    while (Output().size() <= longerThan && !ended_)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }

  int fds_[2] = {-1, -1};
  char* buffer_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* out_ = nullptr;
  bool ended_ = false;
};

}  // namespace

TEST_F(MciCommandShellTest, AnswersEachLineAsItArrives) {
  EchoMci mci;
  MciCommandShell shell(mci, fds_[0], out_, [this] { ended_ = true; });
  Write("echo one\n");
  AwaitOutput(0);
  EXPECT_EQ(Output(), "one\n");
  // Two whole lines and a part of a third: the carriage return must be dropped, the bare "echo"
  // still prints an empty line, and "echo tw" must wait for its end.
  Write("bad\r\necho\necho tw");
  // 4 is the length of "one\n", the output so far.
  AwaitOutput(4);
  while (mci.commands.size() < 3) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  EXPECT_EQ(Output(), "one\nerror 7: text of 7\n\n");
  Write("o\n");
  AwaitOutput(Output().size());
  EXPECT_EQ(Output(), "one\nerror 7: text of 7\n\ntwo\n");
  Write("echo last");  // no newline before the end
  CloseInput();
  while (!ended_) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  EXPECT_EQ(Output(), "one\nerror 7: text of 7\n\ntwo\nlast\n");
  EXPECT_EQ(mci.commands,
            (std::vector<std::string>{"echo one", "bad", "echo", "echo two", "echo last"}));
}

TEST_F(MciCommandShellTest, EndlessLineIsBounded) {
  EchoMci mci;
  MciCommandShell shell(mci, fds_[0], out_, [this] { ended_ = true; });
  const std::string chunk(3000, 'x');
  for (int i = 0; i < 20; ++i) {
    Write(chunk);
    // Lets the shell take in each chunk as it comes, so its bound is tried while the line is still
    // growing.
    QCoreApplication::processEvents();
  }
  Write("\necho ok\n");
  CloseInput();
  while (!ended_) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  ASSERT_EQ(mci.commands.size(), 2u);
  // 60000 bytes were sent without a newline; what is kept may pass 4096 by no more than one chunk.
  EXPECT_LE(mci.commands[0].size(), 4096u + 3000u);
  EXPECT_EQ(Output(), "error 7: text of 7\nok\n");
}
