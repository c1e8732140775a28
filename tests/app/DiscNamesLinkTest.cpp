// SPDX-License-Identifier: GPL-3.0-or-later
// The disc's names where the window shows them: the tracks' titles, so the title line and the
// play list; in full for the media control. The lookup is a fake that answers when told.
#include <QApplication>
#include <memory>
#include <vector>

#include "app/DiscNamesLink.h"
#include "app/MediaControlBridge.h"
#include "app/Startup.h"
#include "cd/TAudioCD.h"
#include "tests/app/FormFixture.h"
#include "windows/MainWindowLink.h"
#include "windows/TListBox.h"
#include "windows/TPlayListForm.h"

namespace {

class FakeDiscNames : public DiscNames {
 public:
  explicit FakeDiscNames(std::vector<CdToc>& told) : told_(told) {}
  void DiscChanged(const CdToc& toc) override { told_.push_back(toc); }

 private:
  std::vector<CdToc>& told_;
};

CdToc ThreeTracks(int leadOut = 40000) {
  CdToc toc;
  toc.tracks = {{1, 0, true}, {2, 15000, true}, {3, 30000, true}};
  toc.leadOutSector = leadOut;
  return toc;
}

DiscNamesInfo Looked() {
  DiscNamesInfo n;
  n.discId = "49HHV7Eb8UKF3aQiNmu1GR8vKTY-";
  n.album = "Nordlys – Samlingen";
  n.albumArtist = "Ada North & The Ferrymen";
  n.discNumber = 2;
  n.tracks = {{"Ōsaka Nights and a title longer than thirty", "Björk feat. Īva Līna"},
              {"Jóga – Ẓ", ""}};
  n.coverFile = "/cache/velmora/49HHV7Eb8UKF3aQiNmu1GR8vKTY-.front.png";
  return n;
}

std::string Padded(std::string s) {
  s.resize(30, ' ');
  return s;
}

class DiscNamesLinkTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    Create();
    mci.InsertDisc(3);
    text.title = "Own Album";
    text.performer = "Own Band";
    text.tracks = {{"Overture", ""}, {"", ""}, {"Finale", "Guest"}};
    link = std::make_unique<DiscNamesLink>(*form->audioCD, [this](CdToc& t, CdText& x) {
      if (!inserted) return false;
      t = toc;
      x = text;
      return true;
    });
    // As the program wires it.
    link->OnNamesChanged = [] {
      Form1->UpdateTitle();
      if (PlayListForm) PlayListForm->RetitleTracks();
    };
    form->BeforeRefresh = [this] { link->Refresh(); };
    auto fake = std::make_unique<FakeDiscNames>(told);
    names = fake.get();
    link->Attach(std::move(fake));
  }
  void TearDown() override {
    form->BeforeRefresh = nullptr;
    link.reset();
    FormTest::TearDown();
  }
  std::vector<std::string> PlayListLines() {
    std::vector<std::string> lines;
    for (int i = 0; i < PlayListForm->ListBox1->count(); ++i)
      lines.push_back(PlayListForm->ListBox1->item(i)->text().toStdString());
    return lines;
  }

  bool inserted = true;
  CdToc toc = ThreeTracks();
  CdText text;
  std::vector<CdToc> told;
  DiscNames* names = nullptr;
  std::unique_ptr<DiscNamesLink> link;
};

TEST_F(DiscNamesLinkTest, OwnNamesAtOnceThenLookedUpNamesReplaceThem) {
  Poll();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].leadOutSector, 40000);
  EXPECT_EQ(form->trackTitleText->text, Padded("OVERTURE"));
  EXPECT_EQ(form->audioCD->tracks[1]->title, "Track2");
  EXPECT_EQ(form->audioCD->tracks[2]->title, "Finale");

  MainWindow = form;
  lastMediaPresent = false;
  Startup::CreateForm(PlayListForm, "TPlayListForm");
  PlayListForm->Show();
  EXPECT_EQ(PlayListLines(), (std::vector<std::string>{"Overture", "Track2", "Finale"}));
  PlayListForm->ListBox1->item(2)->setSelected(true);

  names->OnNames(Looked());
  // Cut to 30 and upper-cased in the code page; Ō has its base letter there.
  EXPECT_EQ(form->trackTitleText->text, "OSAKA NIGHTS AND A TITLE LONGE");
  EXPECT_EQ(form->audioCD->tracks[1]->title, "J\xF3ga \x96 Z");
  // A track the answer does not name keeps the disc's own name.
  EXPECT_EQ(form->audioCD->tracks[2]->title, "Finale");
  EXPECT_EQ(PlayListLines(),
            (std::vector<std::string>{"Osaka Nights and a title longer than thirty", "Jóga – Z",
                                      "Finale"}));
  EXPECT_TRUE(PlayListForm->ListBox1->item(2)->isSelected());
  // And they stay at the following polls.
  Poll();
  EXPECT_EQ(form->trackTitleText->text, "OSAKA NIGHTS AND A TITLE LONGE");
  EXPECT_EQ(told.size(), 1u);
}

TEST_F(DiscNamesLinkTest, TheMediaControlGetsTheNamesInFull) {
  MediaControlBridge bridge(*form);
  bridge.SetNames(link.get());
  Poll();
  std::vector<MediaControlLink::Track> tracks = bridge.MediaTracks();
  ASSERT_EQ(tracks.size(), 3u);
  EXPECT_EQ(tracks[0].title, "Overture");
  EXPECT_EQ(tracks[0].artist, "Own Band");
  EXPECT_EQ(tracks[0].album, "Own Album");
  EXPECT_EQ(tracks[1].title, "");  // the media control's own default
  EXPECT_EQ(tracks[2].artist, "Guest");
  EXPECT_EQ(tracks[0].artUrl, "");

  names->OnNames(Looked());
  tracks = bridge.MediaTracks();
  EXPECT_EQ(tracks[0].title, "Ōsaka Nights and a title longer than thirty");
  EXPECT_EQ(tracks[0].artist, "Björk feat. Īva Līna");
  // A track without its own credit is the album artist's.
  EXPECT_EQ(tracks[1].artist, "Ada North & The Ferrymen");
  EXPECT_EQ(tracks[1].album, "Nordlys – Samlingen");
  EXPECT_EQ(tracks[1].albumArtist, "Ada North & The Ferrymen");
  EXPECT_EQ(tracks[1].discNumber, 2);
  EXPECT_EQ(tracks[1].artUrl, "file:///cache/velmora/49HHV7Eb8UKF3aQiNmu1GR8vKTY-.front.png");
  EXPECT_EQ(tracks[2].title, "Finale");
}

TEST_F(DiscNamesLinkTest, ANewDiscForgetsTheNamesOfTheLastOne) {
  Poll();
  names->OnNames(Looked());
  EXPECT_EQ(form->audioCD->tracks[0]->title, "Osaka Nights and a title longer than thirty");

  // Out: the lookup hears of it, and late names for the old disc change nothing.
  inserted = false;
  mci.RemoveDisc();
  Poll();
  ASSERT_EQ(told.size(), 2u);
  EXPECT_TRUE(told[1].tracks.empty());
  EXPECT_EQ(form->trackTitleText->text, "NO MEDIA PRESENT");
  names->OnNames(Looked());
  EXPECT_EQ(form->trackTitleText->text, "NO MEDIA PRESENT");

  // Another disc of as many tracks, without names of its own.
  inserted = true;
  toc = ThreeTracks(41000);
  text = CdText();
  mci.InsertDisc(3);
  Poll();
  ASSERT_EQ(told.size(), 3u);
  EXPECT_EQ(told[2].leadOutSector, 41000);
  EXPECT_EQ(form->trackTitleText->text, Padded("TRACK1"));
}

TEST_F(DiscNamesLinkTest, WithoutALookupTheDiscsOwnNamesStill) {
  DiscNamesLink plain(*form->audioCD, [this](CdToc& t, CdText& x) {
    t = toc;
    x = text;
    return true;
  });
  form->BeforeRefresh = [&plain] { plain.Refresh(); };
  Poll();
  EXPECT_EQ(form->trackTitleText->text, Padded("OVERTURE"));
  form->BeforeRefresh = nullptr;
}

}  // namespace
