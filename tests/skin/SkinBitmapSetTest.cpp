// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QTemporaryDir>

#include "platform/vcl/Exception.h"
#include "skin/SkinBitmapSet.h"
#include "tests/skin/SkinTestSupport.h"

namespace {

using Slot = TBitmap SkinBitmapSet::*;
// Kept in the same order as kFiles, so one index picks a slot and its file name. Slot i starts out
// with an image tagged i + 1, which HoldsOld counts on.
const Slot kSlotOrder[] = {&SkinBitmapSet::cbuttons, &SkinBitmapSet::main,
                           &SkinBitmapSet::monoster, &SkinBitmapSet::numbers,
                           &SkinBitmapSet::playpaus, &SkinBitmapSet::posbar,
                           &SkinBitmapSet::shufrep,  &SkinBitmapSet::text,
                           &SkinBitmapSet::titlebar, &SkinBitmapSet::volume};
const char* const kFiles[] = {"cbuttons.bmp", "main.bmp",   "monoster.bmp", "numbers.bmp",
                              "playpaus.bmp", "posbar.bmp", "shufrep.bmp",  "text.bmp",
                              "titlebar.bmp", "volume.bmp"};

// A file of slot i carries tag 20 + i and a size of its own, so both tell where it went.
constexpr int FileTag(int i) {
  // Tags 20 to 29 stay clear of the tags 1 to 10 that HoldsOld expects, so a loaded image cannot
  // pass for an old one.
  return 20 + i;
}
// The image for slot 7, for example, is 19 x 14 with tag 27; no two slots share a size.
QImage FileImage(int i) {
  return CodedImage(12 + i, 7 + i, FileTag(i));
}

// Gives each test a temporary folder of its own, removed with its content afterwards, and a set
// whose ten slots already hold known images.
struct DirectoryFixture : ::testing::Test {
  DirectoryFixture() { FillCodedBuiltInSizes(set); }
  // The trailing slash matters because the loader joins folder and file name as plain text.
  QString Folder() const { return dir.path() + "/"; }
  // Name and slot are separate arguments, so a test can store the image of one slot under the name
  // of another or under a second spelling.
  void Write(const QString& name, int slot) {
    WriteFile(Folder() + name, EncodeBmp24(FileImage(slot)));
  }
  // Slot i holds the file image of slot `from`, or still its old built-in-size image.
  bool HoldsFile(int i, int from) const {
    const TBitmap& b = set.*kSlotOrder[i];
    // Besides the size, one inner pixel and the last corner are compared, so a shifted, mirrored
    // or cut-off image fails.
    return b.Width() == 12 + from && b.Height() == 7 + from &&
           Decode(b.Canvas()->Pixel(3, 4)) == CodedPixel{FileTag(from), 3, 4} &&
           Decode(b.Canvas()->Pixel(11 + from, 6 + from)) ==
               CodedPixel{FileTag(from), 11 + from, 6 + from};
  }
  bool HoldsOld(int i) const {
    const TBitmap& b = set.*kSlotOrder[i];
    return Decode(b.Canvas()->Pixel(1, 2)) == CodedPixel{i + 1, 1, 2};
  }
  QTemporaryDir dir;
  SkinBitmapSet set;
};

TEST(SkinBitmapSetTest, FileNamesInSlotOrder) {
  // Load order and the slot numbers used below both rest on this order.
  for (int i = 0; i < 10; ++i) EXPECT_STREQ(SkinBitmapSet::FileNames()[i], kFiles[i]);
}

TEST_F(DirectoryFixture, SubsetChangesOnlyThoseSlots) {
  Write("main.bmp", 1);
  Write("text.bmp", 7);
  Write("volume.bmp", 9);
  set.LoadSkinDirectory(Folder());
  // The slots without a file must come through the load with their old image, not emptied.
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(kFiles[i]);
    if (i == 1 || i == 7 || i == 9)
      EXPECT_TRUE(HoldsFile(i, i));
    else
      EXPECT_TRUE(HoldsOld(i));
  }
}

TEST_F(DirectoryFixture, AllTenInOtherLetterCase) {
  const char* const names[] = {"CBUTTONS.BMP", "Main.bmp",   "MonoSter.bmp", "numbers.BMP",
                               "PLAYPAUS.bmp", "posBar.Bmp", "ShufRep.bmp",  "TEXT.bmp",
                               "Titlebar.bmp", "Volume.BMP"};
  for (int i = 0; i < 10; ++i) Write(names[i], i);
  set.LoadSkinDirectory(Folder());
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(HoldsFile(i, i)) << names[i];
}

TEST_F(DirectoryFixture, NamesDifferingOnlyInCase) {
  // The exact lower-case name wins over any other spelling ...
  Write("MAIN.BMP", 0);
  // The images of slots 0, 1 and 2 tell which spelling was read. This needs a file system that
  // tells letter case apart; elsewhere the three writes would hit one file.
  Write("main.bmp", 1);
  Write("Main.bmp", 2);
  // ... and without it, the spelling that sorts first by code unit.
  Write("Text.bmp", 3);
  // 'E' (0x45) sorts before 'e' (0x65) and 'T' before 't', so TEXT.bmp comes first and slot 7 gets
  // image 4, 16 x 11 with tag 24.
  Write("TEXT.bmp", 4);
  Write("text.BMP", 5);
  set.LoadSkinDirectory(Folder());
  EXPECT_TRUE(HoldsFile(1, 1));
  EXPECT_TRUE(HoldsFile(7, 4));
}

// The whole name must match and only plain letters may differ in case. The long s has S as its
// upper-case form, so a Unicode-wide comparison would wrongly accept that entry.
TEST(SkinBitmapSetTest, FindFileRule) {
  struct Case {
    QStringList entries;
    const char* wanted;
    const char* found;  // nullptr: none
  } const cases[] = {
      {{"main.bmp"}, "main.bmp", "main.bmp"},
      {{"MAIN.BMP"}, "main.bmp", "MAIN.BMP"},
      {{"Main.bmp", "MAIN.BMP", "main.BMP"}, "main.bmp", "MAIN.BMP"},
      {{"MAIN.BMP", "main.bmp"}, "main.bmp", "main.bmp"},
      {{"main.bmp.bak", "xmain.bmp", "main.bm", "mainbmp"}, "main.bmp", nullptr},
      {{"main.bmp "}, "main.bmp", nullptr},
      {{QString::fromUtf8("\xC5\xBFhufrep.bmp")}, "shufrep.bmp", nullptr},  // long s
      {{}, "main.bmp", nullptr},
  };
  for (const Case& c : cases) {
    const QString got = SkinBitmapSet::FindFile(c.entries, QString::fromLatin1(c.wanted));
    // No match is a null QString; an empty but non-null one would fail here.
    if (c.found)
      EXPECT_EQ(got.toStdString(), c.found) << c.entries.join(',').toStdString();
    else
      EXPECT_TRUE(got.isNull()) << got.toStdString();
  }
}

TEST_F(DirectoryFixture, EmptyFolderLeavesEverySlot) {
  WriteFile(Folder() + "readme.txt", "not a skin file");
  QDir(dir.path()).mkdir("main.bmp");  // a folder of that name is no file
  set.LoadSkinDirectory(Folder());
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(HoldsOld(i)) << kFiles[i];
  // A folder that does not exist counts as an empty one: no exception, and the slots stay as they
  // are.
  set.LoadSkinDirectory(Folder() + "no-such-folder/");
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(HoldsOld(i)) << kFiles[i];
}

TEST_F(DirectoryFixture, DanglingLinkAndFifoAreNotFiles) {
  ASSERT_EQ(symlink("nowhere.bmp", (Folder() + "main.bmp").toLocal8Bit().constData()), 0);
  // Opening a FIFO that has no writer can block, so a loader that took it for a file might hang
  // here instead of failing.
  ASSERT_EQ(mkfifo((Folder() + "text.bmp").toLocal8Bit().constData(), 0600), 0);
  // real.bmp is no skin name, so its image can reach slot 3 only through the link.
  Write("real.bmp", 3);
  ASSERT_EQ(symlink("real.bmp", (Folder() + "numbers.bmp").toLocal8Bit().constData()), 0);
  set.LoadSkinDirectory(Folder());
  EXPECT_TRUE(HoldsOld(1));
  EXPECT_TRUE(HoldsOld(7));
  EXPECT_TRUE(HoldsFile(3, 3));  // a link to a file is that file
}

TEST_F(DirectoryFixture, DamagedFileInTheMiddleStopsTheLoad) {
  for (int i = 0; i < 10; ++i) Write(kFiles[i], i);
  // Byte 28 is the low byte of the bit count: 14 bytes of file header plus 14 into the info
  // header.
  QByteArray damaged = EncodeBmp24(FileImage(3));
  damaged[28] = 13;  // no such bit depth
  WriteFile(Folder() + "Numbers.bmp", damaged);
  // The exact lower-case file would win over Numbers.bmp, so it has to go. The mixed spelling then
  // shows that the message quotes the name found on disk.
  QFile::remove(Folder() + "numbers.bmp");
  try {
    set.LoadSkinDirectory(Folder());
    FAIL() << "no Exception";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("Numbers.bmp"), std::string::npos) << e.what();
  }
  // Files are loaded in slot order without rollback: slots 0 to 2 are already replaced, and slots
  // 4 to 9 keep their old images although their files are good.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(HoldsFile(i, i)) << kFiles[i];
  for (int i = 3; i < 10; ++i) EXPECT_TRUE(HoldsOld(i)) << kFiles[i];
}

TEST_F(DirectoryFixture, NotABitmapAtAll) {
  WriteFile(Folder() + "cbuttons.bmp", "<html>not a bitmap</html>");
  EXPECT_THROW(set.LoadSkinDirectory(Folder()), Exception);
  EXPECT_TRUE(HoldsOld(0));
  // An empty file is still a file, so it raises an error instead of being passed over like a
  // missing one.
  WriteFile(Folder() + "cbuttons.bmp", "");
  EXPECT_THROW(set.LoadSkinDirectory(Folder()), Exception);
}

TEST_F(DirectoryFixture, FolderTextIsJoinedWithoutSeparator) {
  // "…/sk" + "main.bmp" names "…/skmain.bmp": nothing is inserted between them.
  Write("skmain.bmp", 1);
  // This one is the decoy: if the load dropped the "sk" part, slot 1 would hold image 2, 14 x 9
  // with tag 22.
  Write("main.bmp", 2);
  set.LoadSkinDirectory(dir.path() + "/sk");
  EXPECT_TRUE(HoldsFile(1, 1));
  EXPECT_TRUE(HoldsOld(0));
}

TEST_F(DirectoryFixture, SlotObjectsStayPut) {
  // Widgets point at the slots, so a load must change the image inside the TBitmap and leave both
  // the object and its canvas where they are.
  TBitmap* const before = &set.main;
  const TCanvas* const canvas = set.main.Canvas();
  Write("main.bmp", 1);
  set.LoadSkinDirectory(Folder());
  EXPECT_EQ(&set.main, before);
  EXPECT_EQ(set.main.Canvas(), canvas);
  // Width 13 is 12 + 1, which proves that the image really was replaced.
  EXPECT_EQ(set.main.Width(), 13);
}

}  // namespace
