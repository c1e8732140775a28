// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/cd/CdFixture.h"

// Records a failure that does not stop the test and still answers OK, so the code that opened the
// box can carry on.
MessageBoxHook FailingBoxHook() {
  return [](const std::string& text, const std::string& caption, unsigned) {
    ADD_FAILURE() << "unexpected message box \"" << caption << "\": " << text;
    return IDOK;
  };
}

void CdFixture::SetUp() {
  SetMessageBoxHook([this](const std::string& text, const std::string& caption, unsigned b) {
    boxes.push_back({text, caption, b});
    return IDOK;
  });
}

void CdFixture::TearDown() {
  // Leftover steps are checked before the closing commands are queued, so the reported count is
  // the test's own. A test that already reset cd skips the block below.
  EXPECT_TRUE(mci.Done()) << mci.Pending() << " scripted commands were never sent";
  if (cd) {
    mci.Expect("stop cdaudio").Expect("close cdaudio");
    cd.reset();
    EXPECT_TRUE(mci.Done());
  }
  // The recording hook holds a pointer to this fixture, so it must be replaced before the fixture
  // goes away.
  SetMessageBoxHook(FailingBoxHook());
}

void CdFixture::Make() {
  // The constructor itself sends the open command, so the step must be queued first.
  mci.Expect("open cdaudio shareable");
  cd = std::make_unique<TAudioCD>(mci, aux);
  ASSERT_TRUE(mci.Done());
}

void CdFixture::LoadDisc(const std::vector<std::string>& lengths) {
  mci.Expect("status cdaudio media present", "TRUE")
      .Expect("status cdaudio type track 1", "AUDIO")
      .Expect("status cdaudio number of tracks", std::to_string(lengths.size()));
  for (std::size_t i = 0; i < lengths.size(); ++i)
    mci.Expect("status cdaudio length track " + std::to_string(i + 1), lengths[i]);
  Poll();
  ASSERT_TRUE(mci.Done());
  ASSERT_TRUE(cd->mediaPresent);
  ASSERT_EQ(cd->trackCount, static_cast<int>(lengths.size()));
}

void CdFixture::LoadDisc(int count) {
  LoadDisc(std::vector<std::string>(static_cast<std::size_t>(count), "04:35:00"));
}

void CdFixture::SelectOnly(std::initializer_list<int> selected) {
  for (auto& t : cd->tracks) t->selected = false;
  // Track numbers start at 1 and indexes at 0; an empty list leaves nothing selected.
  for (int n : selected) cd->tracks[static_cast<std::size_t>(n - 1)]->selected = true;
}
