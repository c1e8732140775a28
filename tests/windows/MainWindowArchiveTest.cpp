// SPDX-License-Identifier: GPL-3.0-or-later
// Skin archives over the real main window: the same pixels as the folder they were unpacked
// into, refusals that leave the skin alone, and drops onto the window.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <memory>
#include <tuple>

#include "app/SkinPaths.h"
#include "app/Startup.h"
#include "app/TForm1.h"
#include "platform/vcl/Exception.h"
#include "tests/archive/ZipBuilder.h"
#include "tests/support/FakePlayerServices.h"
#include "tests/windows/TestFolders.h"
#include "windows/TForm2.h"
#include "windows/TListBox.h"

namespace {

// Encodes a plain-colour BMP in memory, so the same bytes can become a file in a folder or an
// entry in an archive.
QByteArray bmp(QRgb colour, QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return bytes;
}

// The ten slots' images, in slot order.
QList<QImage> slotImages() {
  return {Form1->cbuttons.Image(), Form1->main.Image(),     Form1->monoster.Image(),
          Form1->numbers.Image(),  Form1->playpaus.Image(), Form1->posbar.Image(),
          Form1->shufrep.Image(),  Form1->text.Image(),     Form1->titlebar.Image(),
          Form1->volume.Image()};
}

// Runs the real forms over fake services. Message boxes land in the inherited boxes list instead
// of on the screen, which is how the tests read the errors.
class MainWindowArchives : public testing::Test, public FakePlayerServices {
 protected:
  void SetUp() override {
    ASSERT_TRUE(t.Valid());
    // The data folder is redirected before any form exists, so the chooser looks for skins in the
    // test's own folder.
    xdg = std::make_unique<ScopedEnv>("XDG_DATA_HOME", t.Path().toUtf8());
    skins = t.Folder(QStringLiteral("velmora/skins")) + QLatin1Char('/');
    Install();
    Startup::CreateForm(Form1, "TForm1");
    MainWindow = Form1;
    Startup::CreateForm(Form2, "TForm2");
    Form1->RepaintNow();
  }
  void TearDown() override {
    Startup::DestroyForms();
    Uninstall();
  }

  // A skin folder of three plain-colour files, applied; the window's state is kept.
  void ApplyPlainFolder() {
    // The folder supplies three of the ten slots; the other seven keep the images that were shown
    // before.
    const QString folder = t.Folder(QStringLiteral("plain"));
    QFile(folder + "/main.bmp").open(QIODevice::WriteOnly);
    for (auto [name, colour, size] :
         {std::tuple{"main.bmp", qRgb(20, 40, 60), QSize(275, 116)},
          std::tuple{"cbuttons.bmp", qRgb(200, 10, 10), QSize(136, 36)},
          std::tuple{"titlebar.bmp", qRgb(10, 10, 200), QSize(344, 87)}}) {
      QFile f(folder + "/" + name);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(bmp(colour, size));
    }
    Form1->ApplySkinDirectory(folder + "/");
    // A deep copy, so later painting on the window cannot alter what the tests compare against.
    before = Form1->Surface().copy();
    beforeSlots = slotImages();
  }

  // Applies the chooser's entry called name.
  void Choose(const QString& name) {
    // Show comes before the search because the tests write their archives after Form2 was created.
    // Entry 0 is the built-in skin, so the search starts at 1 and a row still at 0 means the name
    // was not found. If a name is listed twice, the last one is taken.
    Form2->Show();
    int row = 0;
    for (int i = 1; i < Form2->ListBox1->count(); ++i)
      if (Form2->ListBox1->item(i)->text() == name) row = i;
    ASSERT_GT(row, 0) << name.toStdString();
    Form2->ListBox1->setCurrentRow(row);
    Form2->Button1->click();
  }

  // Sends both events straight to the window and notes whether the enter was accepted. The drop
  // follows even after a refused enter, so the drop handler has to turn unsuitable data away by
  // itself.
  void Drop(const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(100, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Form1, &enter);
    entered = enter.isAccepted();
    QDropEvent drop(QPointF(100, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Form1, &drop);
  }

  TestFolders t;
  std::unique_ptr<ScopedEnv> xdg;
  QString skins;
  QImage before;
  QList<QImage> beforeSlots;
  bool entered = false;
};

// Every real archive, applied over the built-in skin, gives the pixels of the folder it was
// unpacked into; the two files that are not zip archives give the error and keep the skin.
TEST_F(MainWindowArchives, EveryRealArchiveShowsWhatItsFolderShows) {
  const QString root = qEnvironmentVariable("VELMORA_SHARED_DIR") + QStringLiteral("/realskins/");
  QFile manifest(root + QStringLiteral("MANIFEST.tsv"));
  if (!manifest.open(QIODevice::ReadOnly))
    GTEST_SKIP() << "no real skins at " << root.toStdString();
  // The first line holds no skin and is skipped.
  manifest.readLine();
  int compared = 0, refused = 0;
  while (!manifest.atEnd()) {
    const QStringList f = QString::fromUtf8(manifest.readLine()).trimmed().split(QLatin1Char('\t'));
    // Rows with fewer than six fields are passed over, as are those marked "folder", which have no
    // archive to compare.
    if (f.size() < 6 || f[4] == QLatin1String("folder")) continue;
    // Keeps what follows the last '/' or ':', whichever is later. For "a/b:c.wsz" these are at 1
    // and 3, so the name starts at 4 and is "c.wsz"; with neither, -1 + 1 = 0 keeps the whole
    // field.
    QString file = f[1].mid(std::max(f[1].lastIndexOf('/'), f[1].lastIndexOf(':')) + 1);
    // A name with nothing before its extension would be a hidden file, so ".wsz" is looked up as
    // "(empty-stem).wsz".
    if (file.startsWith(QLatin1Char('.'))) file.prepend(QStringLiteral("(empty-stem)"));
    const QString archive = root + QStringLiteral("wsz/") + file;
    SCOPED_TRACE(file.toStdString());
    Form1->ApplyBuiltInSkin();
    if (f[4].startsWith(QLatin1String("NOT-ZIP"))) {
      const QImage shown = Form1->Surface().copy();
      // Compared by address later: the same pointer means the button was not replaced by a new
      // one.
      const TArea* play = Form1->playButton.get();
      boxes.clear();
      QFile::copy(archive, skins + file);
      // The chooser lists an archive without its last extension only, so "a.b.wsz" is chosen as
      // "a.b".
      Choose(QFileInfo(file).completeBaseName());
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_NE(boxes[0].find(file.toStdString()), std::string::npos) << boxes[0];
      EXPECT_NE(boxes[0].find("not a zip archive"), std::string::npos) << boxes[0];
      EXPECT_EQ(Form1->Surface(), shown);
      EXPECT_EQ(Form1->playButton.get(), play);
      EXPECT_TRUE(Form2->isVisible());
      // A refusal leaves the chooser open. Hiding it makes the next refusal prove its visibility
      // afresh.
      Form2->Hide();
      ++refused;
      continue;
    }
    Form1->ApplySkinDirectory(root + QStringLiteral("skins/") + f[0] + QLatin1Char('/'));
    const QImage fromFolder = Form1->Surface().copy();
    const QList<QImage> folderSlots = slotImages();
    // Files a skin lacks are inherited from the skin shown before it. Both loads must therefore
    // start from the built-in skin, or the archive would inherit from its own folder and hide a
    // missing file.
    Form1->ApplyBuiltInSkin();
    Form1->ApplySkinArchive(archive);
    EXPECT_EQ(Form1->Surface(), fromFolder);
    EXPECT_EQ(slotImages(), folderSlots);
    ++compared;
  }
  // These counts keep the test from passing because rows were skipped: both kinds of row must
  // really have been met.
  EXPECT_GE(compared, 20);
  EXPECT_EQ(refused, 2);
}

// An archive the reader refuses changes nothing: no slot, no widget, no pixel.
TEST_F(MainWindowArchives, ARefusedArchiveKeepsTheSkinShown) {
  ApplyPlainFolder();
  ZipEntry locked;
  locked.name = "Locked/main.bmp";
  locked.data = bmp(qRgb(1, 2, 3), QSize(275, 116));
  locked.size = static_cast<quint32>(locked.data.size());
  // Bit 0 of a zip entry's flags marks it as encrypted. The data itself stays a plain bitmap, so
  // the flag alone causes the refusal.
  locked.flags = 1;
  ZipBuilder zip;
  // The good entry stands before the locked one and belongs to slot 0. Had it been applied before
  // the refusal, the slot comparison below would show it.
  zip.Store("Locked/cbuttons.bmp", bmp(qRgb(9, 9, 9), QSize(136, 36))).Add(locked);
  ASSERT_TRUE(zip.Write(skins + "Locked.wsz"));
  const TArea* play = Form1->playButton.get();
  Choose(QStringLiteral("Locked"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Cannot use the skin archive Locked.wsz: Locked/main.bmp is encrypted");
  EXPECT_EQ(slotImages(), beforeSlots);
  EXPECT_EQ(Form1->Surface(), before);
  EXPECT_EQ(Form1->playButton.get(), play);
}

// Inheritance and errors inside an archive are a folder's: a file it lacks keeps the image
// shown now, and a damaged bitmap stops the load at that file.
TEST_F(MainWindowArchives, MissingFilesAreInheritedAndADamagedBitmapStopsTheLoad) {
  ApplyPlainFolder();
  ZipBuilder zip;
  // Slots load in order, not in archive order: monoster is slot 2, the broken numbers slot 3 and
  // text slot 7. So monoster changes, and text keeps its old image although its own bitmap is
  // good.
  zip.Deflate("MONOSTER.BMP", bmp(qRgb(0, 250, 0), QSize(58, 24)))
      .Store("numbers.bmp", "BM broken")
      .Store("text.bmp", bmp(qRgb(250, 250, 0), QSize(155, 18)));
  ASSERT_TRUE(zip.Write(skins + "partial.zip"));
  Choose(QStringLiteral("partial"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("numbers.bmp in the skin archive partial.zip"), std::string::npos)
      << boxes[0];
  const QList<QImage> now = slotImages();
  EXPECT_EQ(now[0], beforeSlots[0]);                     // cbuttons: not in the archive
  EXPECT_EQ(now[1], beforeSlots[1]);                     // main
  // The green of 250 is 0xFA, hence 0x00FA00.
  EXPECT_EQ(now[2].pixel(0, 0) & 0xFFFFFFu, 0x00FA00u);  // monoster: loaded before the error
  EXPECT_EQ(now[7], beforeSlots[7]);                     // text: after the error, not loaded
}

TEST_F(MainWindowArchives, ADroppedArchiveOrFolderIsAppliedAndAnythingElseIgnored) {
  ApplyPlainFolder();
  ZipBuilder zip;
  zip.Store("Green/main.bmp", bmp(qRgb(0, 200, 0), QSize(275, 116)));
  const QString archive = t.Path(QStringLiteral("dropped.WSZ"));
  ASSERT_TRUE(zip.Write(archive));
  const QString other = t.File(QStringLiteral("notes.txt"), "text");
  const QString second = t.Path(QStringLiteral("second.zip"));
  // A valid archive in its own right, so the pair below can be refused only for being two.
  ASSERT_TRUE(zip.Write(second));

  struct Ignored {
    const char* what;
    QList<QUrl> urls;
  };
  const Ignored ignored[] = {
      {"a text file", {QUrl::fromLocalFile(other)}},
      {"two archives at once", {QUrl::fromLocalFile(archive), QUrl::fromLocalFile(second)}},
      {"a web address", {QUrl(QStringLiteral("https://example.org/skin.wsz"))}},
      {"a file that is not there", {QUrl::fromLocalFile(t.Path(QStringLiteral("gone.wsz")))}},
  };
  for (const Ignored& i : ignored) {
    Drop(i.urls);
    EXPECT_FALSE(entered) << i.what;
    EXPECT_EQ(Form1->Surface(), before) << i.what;
  }
  EXPECT_TRUE(boxes.empty());

  Drop({QUrl::fromLocalFile(archive)});
  EXPECT_TRUE(entered);
  // The point (5, 60) is bare background that shows main.bmp, and the green of 200 is 0xC8.
  EXPECT_EQ(Form1->Surface().pixel(5, 60) & 0xFFFFFFu, 0x00C800u);

  Drop({QUrl::fromLocalFile(t.Path(QStringLiteral("plain")))});
  EXPECT_TRUE(entered);
  // The green archive replaced main.bmp alone, so putting the plain folder's three files back
  // restores every pixel.
  EXPECT_EQ(Form1->Surface(), before);
  EXPECT_TRUE(boxes.empty());
}

// The path --skin hands over may be a folder (with or without its last '/') or an archive.
TEST_F(MainWindowArchives, ASkinPathMayBeAFolderOrAnArchive) {
  ApplyPlainFolder();
  // Without this step the plain skin would still be on the window, and the comparison would hold
  // even if Apply did nothing.
  Form1->ApplyBuiltInSkin();
  SkinPaths::Apply(*Form1, t.Path(QStringLiteral("plain")));
  EXPECT_EQ(Form1->Surface(), before);
  ZipBuilder zip;
  zip.Store("main.bmp", bmp(qRgb(0, 0, 99), QSize(275, 116)));
  // The name ends in ".bin", so the archive must be recognised without the help of its extension.
  ASSERT_TRUE(zip.Write(t.Path(QStringLiteral("blue.bin"))));
  SkinPaths::Apply(*Form1, t.Path(QStringLiteral("blue.bin")));
  // The blue of 99 is 0x63.
  EXPECT_EQ(Form1->Surface().pixel(5, 60) & 0xFFFFFFu, 0x000063u);
  // A path that does not exist throws to the caller.
  EXPECT_THROW(SkinPaths::Apply(*Form1, t.Path(QStringLiteral("missing"))), Exception);
}

}  // namespace
