// SPDX-License-Identifier: GPL-3.0-or-later
// The skin chooser over the real main window: what applying a skin does to its pixels.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/Startup.h"
#include "app/TForm1.h"
#include "cd/TAudioCD.h"
#include "tests/support/FakePlayerServices.h"
#include "tests/windows/TestFolders.h"
#include "windows/TForm2.h"
#include "windows/TListBox.h"
#include "windows/TPlayListForm.h"

namespace {

// Where the skin-directory layout shows a cell in the look a fresh layout paints: buttons
// up, toggles off, lamps unlit, the play-state indicator blank.
struct CellPlace {
  const char* file;
  TRect dest;
  TRect cell;
};
const CellPlace kFreshCells[] = {
    {"titlebar.bmp", {264, 4, 273, 13}, {18, 0, 27, 9}},       // close
    {"titlebar.bmp", {254, 4, 263, 13}, {0, 18, 9, 27}},       // shade
    {"titlebar.bmp", {244, 4, 253, 13}, {9, 0, 18, 9}},        // minimize
    {"cbuttons.bmp", {16, 88, 38, 106}, {0, 0, 22, 18}},       // previous
    {"cbuttons.bmp", {39, 88, 61, 106}, {23, 0, 45, 18}},      // play
    {"cbuttons.bmp", {62, 88, 84, 106}, {46, 0, 68, 18}},      // pause
    {"cbuttons.bmp", {85, 88, 107, 106}, {69, 0, 91, 18}},     // stop
    {"cbuttons.bmp", {108, 88, 130, 106}, {92, 0, 114, 18}},   // next
    {"cbuttons.bmp", {136, 89, 158, 105}, {114, 0, 136, 16}},  // eject
    {"shufrep.bmp", {164, 89, 210, 104}, {28, 0, 74, 15}},     // shuffle off
    {"shufrep.bmp", {210, 89, 238, 104}, {0, 0, 28, 15}},      // repeat off
    {"shufrep.bmp", {242, 58, 265, 70}, {23, 73, 46, 85}},     // play list button
    {"monoster.bmp", {239, 41, 268, 53}, {0, 12, 29, 24}},     // stereo unlit
    {"monoster.bmp", {212, 41, 239, 53}, {29, 12, 56, 24}},    // mono unlit
    {"playpaus.bmp", {24, 28, 33, 37}, {27, 0, 36, 9}},        // blank
};
// Spots of the window no widget covers: they show main.bmp.
const QPoint kBackgroundSpots[] = {{5, 60}, {270, 80}, {200, 20}, {100, 110}};

// The file of folder named name, ignoring letter case, or a null string.
QString fileIn(const QString& folder, const QString& name) {
  for (const QString& e : QDir(folder).entryList(QDir::Files))
    if (e.compare(name, Qt::CaseInsensitive) == 0) return folder + QLatin1Char('/') + e;
  return QString();
}

QRgb rgb(QRgb c) {
  return c & 0xFFFFFFu;
}

class MainWindowSkins : public testing::Test, public FakePlayerServices {
 protected:
  void SetUp() override {
    ASSERT_TRUE(t.Valid());
    xdg = std::make_unique<ScopedEnv>("XDG_DATA_HOME", t.Path().toUtf8());
    t.Folder(QStringLiteral("velmora"));
    skins = t.Path(QStringLiteral("velmora/skins/"));
    Install();
    Startup::CreateForm(Form1, "TForm1");
    MainWindow = Form1;
    Startup::CreateForm(Form2, "TForm2");
    Form1->RepaintNow();
    builtIn = Form1->Surface().copy();
  }
  void TearDown() override {
    Startup::DestroyForms();
    Uninstall();
  }

  // Shows the chooser and applies the entry named name (the first such after entry 0), or
  // entry 0 for an empty name.
  void Apply(const QString& name) {
    Form2->Show();
    int row = 0;
    for (int i = 1; !name.isEmpty() && i < Form2->ListBox1->count(); ++i)
      if (Form2->ListBox1->item(i)->text() == name) row = i;
    ASSERT_TRUE(name.isEmpty() || row > 0) << name.toStdString();
    Form2->ListBox1->setCurrentRow(row);
    Form2->Button1->click();
  }

  // Every fresh cell and background spot that the skin's own files define is on the window.
  void ExpectSkinPixels(const QString& folder) {
    const QImage& window = Form1->Surface();
    for (const CellPlace& p : kFreshCells) {
      const QString path = fileIn(folder, QString::fromLatin1(p.file));
      if (path.isNull()) continue;
      const QImage file = QImage(path).convertToFormat(QImage::Format_RGB32);
      // Read on its own by Qt's reader; a file it cannot read is checked elsewhere.
      if (file.isNull()) continue;
      const QRect cell(p.cell.left, p.cell.top, p.cell.right - p.cell.left,
                       p.cell.bottom - p.cell.top);
      if (!file.rect().contains(cell)) continue;  // partly outside: the copy leaves pixels
      ++checkedCells;
      for (int y = 0; y < cell.height(); ++y)
        for (int x = 0; x < cell.width(); ++x) {
          const QRgb want = rgb(file.pixel(cell.x() + x, cell.y() + y));
          const QRgb got = rgb(window.pixel(p.dest.left + x, p.dest.top + y));
          if (want != got) {
            ADD_FAILURE() << folder.toStdString() << ": " << p.file << " cell (" << cell.x() << ", "
                          << cell.y() << ") pixel " << x << "," << y << " at window ("
                          << p.dest.left + x << ", " << p.dest.top + y << ")";
            return;
          }
        }
    }
    const QString mainPath = fileIn(folder, QStringLiteral("main.bmp"));
    const QImage main = mainPath.isNull() ? QImage() : QImage(mainPath);
    if (main.size() == QSize(275, 116)) {
      for (const QPoint& spot : kBackgroundSpots)
        EXPECT_EQ(rgb(window.pixel(spot)), rgb(main.pixel(spot)))
            << folder.toStdString() << " at " << spot.x() << "," << spot.y();
    }
  }

  TestFolders t;
  std::unique_ptr<ScopedEnv> xdg;
  QString skins;
  QImage builtIn;
  int checkedCells = 0;
};

TEST_F(MainWindowSkins, EveryRealSkinShowsItsCellsAndNoneBringsTheBuiltInSkinBack) {
  const QByteArray shared = qgetenv("VELMORA_SHARED_DIR");
  const QString real = QString::fromLocal8Bit(shared) + QStringLiteral("/realskins/skins");
  if (shared.isEmpty() || !QDir(real).exists())
    GTEST_SKIP() << "no real skins at " << real.toStdString();
  t.Link(QStringLiteral("velmora/skins"), real);

  Form2->Show();
  QStringList names;
  for (int i = 1; i < Form2->ListBox1->count(); ++i) names.append(Form2->ListBox1->item(i)->text());
  ASSERT_FALSE(names.isEmpty());
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    Apply(name);
    EXPECT_FALSE(Form2->isVisible());
    ExpectSkinPixels(real + QLatin1Char('/') + name);
    // Back to the built-in skin after each, so each skin is checked over the same start.
    Apply(QString());
    EXPECT_EQ(Form1->Surface(), builtIn) << "after " << name.toStdString();
  }
  // Most skins define most cells: the comparison above really ran.
  EXPECT_GT(checkedCells, static_cast<int>(names.size()) * 8) << checkedCells;
  EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(MainWindowSkins, AFolderNamedNoneIsASkinFolder) {
  QImage red(275, 116, QImage::Format_RGB32);
  red.fill(qRgb(200, 0, 0));
  ASSERT_TRUE(red.save(t.Folder(QStringLiteral("velmora/skins/none")) + "/main.bmp", "BMP"));
  Apply(QStringLiteral("none"));
  EXPECT_EQ(rgb(Form1->Surface().pixel(5, 60)), rgb(qRgb(200, 0, 0)));
  Apply(QString());
  EXPECT_EQ(Form1->Surface(), builtIn);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(MainWindowSkins, ADamagedFileShowsTheErrorAndKeepsTheWidgets) {
  const QString folder = t.Folder(QStringLiteral("velmora/skins/damaged"));
  QImage buttons(136, 36, QImage::Format_RGB32);
  buttons.fill(qRgb(0, 90, 200));
  ASSERT_TRUE(buttons.save(folder + "/CButtons.BMP", "BMP"));
  QImage lamps(58, 24, QImage::Format_RGB32);
  lamps.fill(qRgb(10, 200, 10));
  ASSERT_TRUE(lamps.save(folder + "/monoster.bmp", "BMP"));
  static const char kDamaged[] = "BM\x10\0\0\0garbage";  // a header cut short
  t.File(QStringLiteral("velmora/skins/damaged/numbers.bmp"),
         QByteArray(kDamaged, sizeof kDamaged - 1));
  QImage text(155, 18, QImage::Format_RGB32);
  text.fill(qRgb(250, 250, 0));
  ASSERT_TRUE(text.save(folder + "/text.bmp", "BMP"));

  const TArea* playButton = Form1->playButton.get();
  const TSlideArea* volumeKnob = Form1->volumeKnob.get();
  const QImage numbersBefore = Form1->numbers.Image();
  const QImage textBefore = Form1->text.Image();
  Apply(QStringLiteral("damaged"));

  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("numbers.bmp"), std::string::npos) << boxes[0];
  EXPECT_TRUE(Form2->isVisible());
  // The old widgets stay; the files before the damaged one are loaded, the later are not.
  EXPECT_EQ(Form1->playButton.get(), playButton);
  EXPECT_EQ(Form1->volumeKnob.get(), volumeKnob);
  EXPECT_EQ(rgb(Form1->cbuttons.Image().pixel(0, 0)), rgb(qRgb(0, 90, 200)));
  EXPECT_EQ(rgb(Form1->monoster.Image().pixel(0, 0)), rgb(qRgb(10, 200, 10)));
  EXPECT_EQ(Form1->numbers.Image(), numbersBefore);
  EXPECT_EQ(Form1->text.Image(), textBefore);

  // The window is still there for another choice.
  Form2->ListBox1->setCurrentRow(0);
  Form2->Button1->click();
  EXPECT_FALSE(Form2->isVisible());
  EXPECT_EQ(Form1->Surface(), builtIn);
}

// The play list reaches the real main window's menu item and play command.
TEST_F(MainWindowSkins, PlayListPlaysASelectionThroughTheMainWindow) {
  mci.InsertDisc(8);
  Form1->audioCD->Poll(nullptr);
  lastMediaPresent = false;
  Startup::CreateForm(PlayListForm, "TPlayListForm");
  PlayListForm->Show();
  ASSERT_EQ(PlayListForm->ListBox1->count(), 8);
  for (int row : {1, 4, 6}) PlayListForm->ListBox1->item(row)->setSelected(true);
  mci.Take();
  PlayListForm->Button1->click();
  EXPECT_TRUE(Form1->PlaySelectedTracksT1->isChecked());
  EXPECT_TRUE(Form1->audioCD->selectedOnly);
  const std::vector<std::string> sent = mci.Take();
  EXPECT_NE(std::find(sent.begin(), sent.end(), "play cdaudio from 2"), sent.end());
  EXPECT_FALSE(PlayListForm->isVisible());

  // A double click on several items takes the mark off again.
  PlayListForm->Show();
  for (int row : {0, 3}) PlayListForm->ListBox1->item(row)->setSelected(true);
  PlayListForm->ListBox1DblClick(PlayListForm->ListBox1);
  EXPECT_FALSE(Form1->PlaySelectedTracksT1->isChecked());
  EXPECT_FALSE(Form1->audioCD->selectedOnly);
  EXPECT_EQ(Form1->audioCD->currentTrack, 1);
}

}  // namespace
