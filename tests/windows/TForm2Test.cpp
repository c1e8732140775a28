// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFrame>
#include <QPushButton>
#include <QScrollBar>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/MessageBox.h"
#include "tests/windows/FakeMainWindow.h"
#include "tests/windows/TestFolders.h"
#include "tests/windows/WidgetInput.h"
#include "windows/TDirectoryListBox.h"
#include "windows/TForm2.h"
#include "windows/TListBox.h"

namespace {

// The chooser over a recording main window, with the default skins directory inside a
// scratch XDG_DATA_HOME.
class SkinChooser : public testing::Test {
 protected:
  // The data home, the main window pointer and the message box hook are all set before the form is
  // built, so the form never meets the user's own skins directory or a real message box. A failed
  // ASSERT here leaves only SetUp; gtest then skips the test body but still runs TearDown.
  void SetUp() override {
    ASSERT_TRUE(t.Valid());
    xdg = std::make_unique<ScopedEnv>("XDG_DATA_HOME", t.Path().toUtf8());
    skins = t.Path(QStringLiteral("velmora/skins/"));
    MainWindow = &link;
    // Recording the text and returning at once keeps a failing apply from waiting on a dialog. The
    // size of boxes is then the number of messages shown.
    SetMessageBoxHook([this](const std::string& text, const std::string&, unsigned) {
      boxes.push_back(text);
      return 1;
    });
    form = std::make_unique<TForm2>();
  }
  // The form goes first, while the main window pointer and the hook are still in place. The hook
  // captures this fixture, so it has to be replaced before the fixture is destroyed.
  void TearDown() override {
    form.reset();
    MainWindow = nullptr;
    SetMessageBoxHook({});
  }

  // Call this before Show, which is when the form reads the directory.
  void Skins(const QStringList& names) {
    for (const QString& n : names) t.Folder(QStringLiteral("velmora/skins/") + n);
  }
  QStringList Entries() const {
    QStringList e;
    for (int i = 0; i < form->ListBox1->count(); ++i) e.append(form->ListBox1->item(i)->text());
    return e;
  }
  // Gives -1 when no line has exactly this path, so the path must be written as the list writes
  // it, without a trailing slash.
  int Row(TDirectoryListBox* box, const QString& path) const {
    for (int i = 0; i < box->count(); ++i)
      if (box->LinePath(i) == path) return i;
    return -1;
  }

  // Members are destroyed in reverse order, so the folders outlive the environment override that
  // points into them.
  TestFolders t;
  std::unique_ptr<ScopedEnv> xdg;
  // Ends in a slash, so a folder name can be appended directly: skins + "beta/" is the full path
  // handed over for beta.
  QString skins;
  FakeMainWindow link;
  std::vector<std::string> boxes;
  std::unique_ptr<TForm2> form;
};

// Everything here is read before the first Show, so it pins what the constructor alone sets up.
TEST_F(SkinChooser, FormDataAndInitialPlaces) {
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Skins"));
  const Qt::WindowFlags f = form->windowFlags();
  // The window type is a value of several bits that shares some with other types, so it is masked
  // out and compared whole. The hints after it are single bits and can be tested one by one.
  EXPECT_EQ(f & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_TRUE(f & Qt::CustomizeWindowHint);
  EXPECT_TRUE(f & Qt::WindowTitleHint);
  EXPECT_FALSE(f & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(f & Qt::WindowSystemMenuHint);
  EXPECT_FALSE(form->isVisible());
  // width() is the client width, so the frame is added to get the outer width of 228.
  EXPECT_EQ(form->width() + TForm2::kFrameWidth, 228);
  EXPECT_EQ(form->OuterHeight(), 274);
  EXPECT_EQ(form->palette().color(QPalette::Window), QColor(192, 192, 192));

  struct Control {
    QPushButton* button;
    const char* caption;
    QRect place;
  };
  const Control controls[] = {{form->Button1, "&Apply Skin", {8, 224, 65, 17}},
                              {form->Button2, "&Cancel", {160, 224, 51, 17}},
                              {form->Button3, "Skin &Directory", {80, 224, 75, 17}},
                              {form->Button4, "&Select Directory", {8, 208, 97, 17}},
                              {form->Button5, "&Cancel", {112, 208, 97, 17}}};
  for (const Control& c : controls) {
    // The ampersand marks the shortcut letter and is part of the text, though Qt does not draw it.
    // The accessible names checked at the end of the file come without it.
    EXPECT_EQ(c.button->text(), QString::fromLatin1(c.caption));
    EXPECT_EQ(c.button->font().family(), QStringLiteral("Arial"));
  }
  EXPECT_EQ(form->ListBox1->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_FALSE(form->ListBox1->isSortingEnabled());
  EXPECT_EQ(form->ListBox1->ItemHeight(), 13);
  EXPECT_EQ(form->ListBox1->palette().color(QPalette::Base), QColor(Qt::black));
  EXPECT_EQ(form->ListBox1->palette().color(QPalette::Text), QColor(Qt::white));
  EXPECT_EQ(form->DirectoryListBox1->ItemHeight(), 16);
  EXPECT_EQ(form->DirectoryListBox1->parentWidget(), form->Panel1);
  EXPECT_TRUE(form->Panel1->isHidden());
  // The directory is filled in by Show, not by the constructor.
  EXPECT_TRUE(form->skinsDirectory.isEmpty());
}

// The folders are made in the order silver, amber but listed by name after "none". The dot folder
// and the plain files, a bitmap among them, are left out.
TEST_F(SkinChooser, ShowingListsNoneThenTheSkinFolders) {
  Skins({QStringLiteral("silver"), QStringLiteral("amber"), QStringLiteral(".cache")});
  t.File(QStringLiteral("velmora/skins/notes.txt"));
  t.File(QStringLiteral("velmora/skins/stray.bmp"));
  form->Show();
  EXPECT_EQ(form->skinsDirectory, skins);
  EXPECT_EQ(Entries(), (QStringList{"none", "amber", "silver"}));
  // No line starts out selected, not even "none", so pressing Apply straight away has nothing to
  // apply.
  EXPECT_EQ(form->ListBox1->SelCount(), 0);
  EXPECT_TRUE(form->Panel1->isHidden());
}

// Archives and folders share one sorted list: the folder beta lands between Alpha.wsz and
// gamma.zip. The list drops the extension, but the path that is applied must still carry it.
TEST_F(SkinChooser, ArchivesAreListedWithoutExtensionAndAppliedAsArchives) {
  Skins({QStringLiteral("beta")});
  t.File(QStringLiteral("velmora/skins/Alpha.wsz"));
  t.File(QStringLiteral("velmora/skins/gamma.zip"));
  form->Show();
  ASSERT_EQ(Entries(), (QStringList{"none", "Alpha", "beta", "gamma"}));

  form->ListBox1->setCurrentRow(1);
  form->Button1->click();
  // A successful apply hides the form, so it has to be shown again, and a line selected again, for
  // the second one.
  form->Show();
  form->ListBox1->setCurrentRow(2);
  form->Button1->click();
  EXPECT_EQ(link.applied, (QStringList{"archive:" + skins + "Alpha.wsz", skins + "beta/"}));
}

// The scratch data home has no skins folder here. That is an ordinary state and not an error, so
// no message box may appear.
TEST_F(SkinChooser, MissingSkinsDirectoryListsNoneAlone) {
  form->Show();
  EXPECT_EQ(Entries(), QStringList{"none"});
  EXPECT_TRUE(boxes.empty());
}

// A folder that is really called "none" gives two lines with the same text. Row 2 must apply that
// folder and row 0 the built-in skin, so the choice has to be made by row; comparing the text
// would confuse the two.
TEST_F(SkinChooser, EntryZeroIsTheBuiltInSkinByPositionNotByName) {
  Skins({QStringLiteral("none"), QStringLiteral("amber")});
  form->Show();
  ASSERT_EQ(Entries(), (QStringList{"none", "amber", "none"}));

  form->ListBox1->setCurrentRow(2);
  form->Button1->click();
  EXPECT_EQ(link.applied, QStringList{skins + "none/"});
  EXPECT_FALSE(form->isVisible());

  form->Show();
  form->ListBox1->setCurrentRow(0);
  form->Button1->click();
  EXPECT_EQ(link.applied, (QStringList{skins + "none/", FakeMainWindow::kBuiltIn}));
}

// Show leaves the list without a selection, so the click finds no skin to pass on but still closes
// the window.
TEST_F(SkinChooser, ApplyWithNothingSelectedOnlyHides) {
  Skins({QStringLiteral("amber")});
  form->Show();
  form->Button1->click();
  EXPECT_TRUE(link.applied.isEmpty());
  EXPECT_FALSE(form->isVisible());
}

TEST_F(SkinChooser, DoubleClickAppliesAtOnceAndHides) {
  Skins({QStringLiteral("amber"), QStringLiteral("silver")});
  form->Show();
  // No row is selected beforehand: the double click both picks row 2, which is silver after "none"
  // and amber, and applies it.
  WidgetInput::DoubleClick(form->ListBox1, 2);
  EXPECT_EQ(link.applied, QStringList{skins + "silver/"});
  EXPECT_FALSE(form->isVisible());
}

TEST_F(SkinChooser, KeysPressTheDefaultAndCancelButtons) {
  Skins({QStringLiteral("amber")});
  form->Show();
  form->ListBox1->setCurrentRow(1);
  // The key goes to the list, which holds the focus in normal use, so this also shows that the
  // list lets Return and Escape through to the form's buttons.
  WidgetInput::Key(form->ListBox1, Qt::Key_Return);
  EXPECT_EQ(link.applied, QStringList{skins + "amber/"});
  EXPECT_FALSE(form->isVisible());

  form->Show();
  form->ListBox1->setCurrentRow(1);
  WidgetInput::Key(form->ListBox1, Qt::Key_Escape);
  EXPECT_FALSE(form->isVisible());
  // Still the one entry from Return: Escape closed the window without applying the highlighted
  // line.
  EXPECT_EQ(link.applied.size(), 1);
}

TEST_F(SkinChooser, FailedApplyShowsTheErrorAndKeepsTheWindow) {
  Skins({QStringLiteral("damaged")});
  // The fake main window refuses this one folder. The text has to match the applied path exactly,
  // trailing slash included.
  link.failFolder = skins + "damaged/";
  form->Show();
  form->ListBox1->setCurrentRow(1);
  form->Button1->click();
  // An ASSERT, because the next line reads boxes[0].
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("numbers.bmp"), std::string::npos) << boxes[0];
  // The window stays open after a failure so that another skin can be chosen.
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(link.applied.isEmpty());

  // The same through a double click.
  WidgetInput::DoubleClick(form->ListBox1, 1);
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_TRUE(form->isVisible());
}

// There are two levels of cancel: Button5 closes only the directory panel and returns to the list,
// while Button2 hides the whole form.
TEST_F(SkinChooser, CancelHidesAndTheDirectoryButtonShowsThePanel) {
  form->Show();
  form->Button3->click();
  EXPECT_TRUE(form->Panel1->isVisible());
  // The panel fills the client area, so it covers the list and the buttons beneath it.
  EXPECT_EQ(form->Panel1->geometry(), form->rect());
  form->Button5->click();
  EXPECT_TRUE(form->Panel1->isHidden());
  EXPECT_TRUE(form->isVisible());
  form->Button2->click();
  EXPECT_FALSE(form->isVisible());
}

// The folder x has a subfolder of its own, so the two outcomes give different lists: opening
// "other" lists x and y, opening "other/x" lists inner.
TEST_F(SkinChooser, SelectDirectoryTakesTheOpenedFolderNotTheHighlightedLine) {
  const QString other = t.Folder(QStringLiteral("other"));
  t.Folder(QStringLiteral("other/x/inner"));
  t.Folder(QStringLiteral("other/y"));
  form->Show();
  form->Button3->click();
  TDirectoryListBox* box = form->DirectoryListBox1;
  box->SetDirectory(other);

  // Highlighted only: the skins directory is the opened folder.
  box->setCurrentRow(Row(box, other + "/x"));
  // With x merely highlighted, Directory() is still "other", and that is what gets taken.
  form->Button4->click();
  EXPECT_EQ(form->skinsDirectory, other + "/");
  EXPECT_EQ(Entries(), (QStringList{"none", "x", "y"}));
  EXPECT_TRUE(form->Panel1->isHidden());

  // Opened by a double click: now it is the folder.
  form->Button3->click();
  WidgetInput::DoubleClick(box, Row(box, other + "/x"));
  EXPECT_EQ(box->Directory(), other + "/x");
  form->Button4->click();
  // The box reports its folder without a trailing slash; the form stores it with one, ready for a
  // skin name to be appended.
  EXPECT_EQ(form->skinsDirectory, other + "/x/");
  EXPECT_EQ(Entries(), (QStringList{"none", "inner"}));
}

// The choice lasts for one showing. Show goes back to the default directory, refills the list from
// it and closes a panel that was left open.
TEST_F(SkinChooser, SelectedDirectoryIsForgottenAtTheNextShowing) {
  Skins({QStringLiteral("amber")});
  const QString other = t.Folder(QStringLiteral("other"));
  t.Folder(QStringLiteral("other/x"));
  form->Show();
  form->Button3->click();
  form->DirectoryListBox1->SetDirectory(other);
  form->Button4->click();
  ASSERT_EQ(Entries(), (QStringList{"none", "x"}));
  form->Button3->click();  // left with the panel open
  form->Hide();

  form->Show();
  EXPECT_EQ(form->skinsDirectory, skins);
  EXPECT_EQ(Entries(), (QStringList{"none", "amber"}));
  EXPECT_TRUE(form->Panel1->isHidden());
}

TEST_F(SkinChooser, ResizePlacesFromTheOuterHeightAndThePanelFromTheClient) {
  form->Show();
  struct Size {
    int w, h;
  };
  for (const Size s : {Size{220, 246}, Size{300, 400}, Size{150, 120}}) {
    form->resize(s.w, s.h);
    // Lets the resize event and any layout work reach the form before the places are read.
    QApplication::processEvents();
    const int outer = s.h + TForm2::kFrameHeight;
    // The list and its three buttons are placed from the outer height, frame included, while the
    // panel and its contents use the client height. Mixing the two would shift one group by the
    // height of the frame.
    EXPECT_EQ(form->ListBox1->geometry(), QRect(0, 0, s.w, outer - 54));
    EXPECT_EQ(form->Button1->geometry(), QRect(8, outer - 47, 65, 17));
    // Only the list and the panel follow the width. Buttons keep their left edge and size, so at a
    // width of 150 this one, at 160, lies outside the client area.
    EXPECT_EQ(form->Button2->geometry(), QRect(160, outer - 47, 51, 17));
    EXPECT_EQ(form->Button3->geometry(), QRect(80, outer - 47, 75, 17));
    EXPECT_EQ(form->Panel1->geometry(), QRect(0, 0, s.w, s.h));
    EXPECT_EQ(form->DirectoryListBox1->height(), s.h - 32);
    // For a client height of 246 the directory list is 214 high and these buttons sit at 221; for
    // 120 the values are 88 and 95.
    EXPECT_EQ(form->Button4->geometry(), QRect(8, s.h - 25, 97, 17));
    EXPECT_EQ(form->Button5->geometry(), QRect(112, s.h - 25, 97, 17));
  }
}

TEST_F(SkinChooser, EveryShowingStartsAtTheFirstLine) {
  QStringList many;
  // Two-digit numbers make the name order equal the number order. With "none" in front there are
  // 61 lines, so row 60 is skin59.
  for (int i = 0; i < 60; ++i)
    many.append(QStringLiteral("skin%1").arg(i, 2, 10, QLatin1Char('0')));
  Skins(many);
  form->Show();
  form->ListBox1->setCurrentRow(60);
  form->ListBox1->scrollToItem(form->ListBox1->item(60));
  QApplication::processEvents();
  // The list must really have scrolled first, or finding it at 0 later would prove nothing.
  ASSERT_GT(form->ListBox1->verticalScrollBar()->value(), 0);
  form->Button2->click();
  form->Show();
  QApplication::processEvents();
  EXPECT_EQ(form->ListBox1->verticalScrollBar()->value(), 0);
  // Checks the top of the view itself as well as the scroll bar's value.
  EXPECT_EQ(form->ListBox1->indexAt(QPoint(5, 5)).row(), 0);
}

// The form was built while the pointer was set, so it has to look at MainWindow when applying and
// cope with null: it hides and shows no message.
TEST_F(SkinChooser, WithoutTheMainWindowNothingIsApplied) {
  Skins({QStringLiteral("amber")});
  MainWindow = nullptr;
  form->Show();
  form->ListBox1->setCurrentRow(1);
  form->Button1->click();
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(boxes.empty());
}

// ---- The directory list ----------------------------------------------------------------

TEST(DirectoryListBox, StartsAtTheCurrentDirectory) {
  TDirectoryListBox box(nullptr);
  EXPECT_EQ(box.Directory(), QDir::cleanPath(QDir::currentPath()));
}

// The constructor sets the directory but adds no lines; the first show does. The second show must
// not append them again, hence the comparison of the counts.
TEST(DirectoryListBox, BuildsItsLinesWhenFirstShown) {
  TDirectoryListBox box(nullptr);
  EXPECT_EQ(box.count(), 0);
  box.show();
  ASSERT_GT(box.count(), 0);
  EXPECT_EQ(box.LinePath(box.currentRow()), box.Directory());
  const int lines = box.count();
  box.hide();
  box.show();
  EXPECT_EQ(box.count(), lines);
}

// For a folder /a/top the lines are /, /a, /a/top, then /a/top/alpha and /a/top/Beta. Sorting
// ignores case, since plain character order would put Beta first. The dot folder and the file get
// no line.
TEST(DirectoryListBox, ShowsAncestorsTheFolderAndItsSubFolders) {
  TestFolders t;
  ASSERT_TRUE(t.Valid());
  const QString top = QDir::cleanPath(t.Folder(QStringLiteral("top")));
  t.Folder(QStringLiteral("top/Beta"));
  t.Folder(QStringLiteral("top/alpha"));
  t.Folder(QStringLiteral("top/.dot"));
  t.File(QStringLiteral("top/file"));
  TDirectoryListBox box(nullptr);
  box.SetDirectory(top);

  // The root has no name of its own in the split path, so it is put in by hand before the loop
  // builds the ancestors.
  QStringList expected = {QStringLiteral("/")};
  QString path;
  for (const QString& part : top.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    path += QLatin1Char('/') + part;
    expected.append(path);
  }
  expected.append(top + "/alpha");
  expected.append(top + "/Beta");
  QStringList lines;
  for (int i = 0; i < box.count(); ++i) lines.append(box.LinePath(i));
  EXPECT_EQ(lines, expected);
  // The opened folder's line is the highlighted one.
  EXPECT_EQ(box.LinePath(box.currentRow()), top);
}

TEST(DirectoryListBox, EnterOpensTheHighlightedLineAndAnAncestorCanBeOpened) {
  TestFolders t;
  ASSERT_TRUE(t.Valid());
  const QString top = QDir::cleanPath(t.Folder(QStringLiteral("top")));
  t.Folder(QStringLiteral("top/sub"));
  TDirectoryListBox box(nullptr);
  box.SetDirectory(top);
  // Subfolders come last, so with a single one the last row is "sub". Moving the highlight there
  // must not open it; only the key does.
  box.setCurrentRow(box.count() - 1);
  EXPECT_EQ(box.Directory(), top);
  WidgetInput::Key(&box, Qt::Key_Return);
  EXPECT_EQ(box.Directory(), top + "/sub");

  box.setCurrentRow(0);
  // The keypad's Enter is a separate key code from Return and arrives with its own modifier, so it
  // is tried on its own.
  WidgetInput::Key(&box, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(box.Directory(), QStringLiteral("/"));
  EXPECT_EQ(box.LinePath(0), QStringLiteral("/"));
}

// A folder that does not exist still gets its ancestors and its own line. That line being the last
// shows that no subfolders follow it.
TEST(DirectoryListBox, AVanishedFolderShowsNoSubFolders) {
  TestFolders t;
  ASSERT_TRUE(t.Valid());
  TDirectoryListBox box(nullptr);
  box.SetDirectory(t.Path(QStringLiteral("never/made")));
  EXPECT_EQ(box.LinePath(box.count() - 1), t.Path(QStringLiteral("never/made")));
}

}  // namespace

namespace {

// Gives an empty string when Qt has no accessible interface for the widget, so the comparison
// fails instead of crashing.
QString accessibleName(QWidget* w) {
  QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w);
  return i ? i->text(QAccessible::Name) : QString();
}

// The widgets Tab visits from `from`, as Qt's focus chain gives them, until it comes round.
std::vector<QObject*> tabOrder(QWidget* top, QWidget* from) {
  std::vector<QObject*> order;
  QWidget* w = from;
  do {
    order.push_back(w);
    // Skips widgets that do not take Tab or would stay hidden if top were shown. Stopping at
    // `from` closes the circle, and the limit of 20 bounds the outer loop.
    do {
      w = w->nextInFocusChain();
    } while (w != from && !((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(top)));
  } while (w != from && order.size() < 20);
  return order;
}

TEST_F(SkinChooser, AScreenReaderReadsTheListAndButtonsByName) {
  EXPECT_EQ(accessibleName(form->ListBox1), QStringLiteral("Skins"));
  EXPECT_EQ(accessibleName(form->Button1), QStringLiteral("Apply Skin"));
  EXPECT_EQ(accessibleName(form->Button2), QStringLiteral("Cancel"));
  EXPECT_EQ(accessibleName(form->Button3), QStringLiteral("Skin Directory"));
  EXPECT_EQ(accessibleName(form->Button4), QStringLiteral("Select Directory"));
  EXPECT_EQ(accessibleName(form->Button5), QStringLiteral("Cancel"));
}

TEST_F(SkinChooser, TabGoesFromTheListThroughTheButtonsLeftToRight) {
  form->Show();
  // Button3 comes before Button2 because the order follows the places on screen: the left edges
  // are 8, 80 and 160.
  EXPECT_EQ(tabOrder(form.get(), form->ListBox1),
            (std::vector<QObject*>{form->ListBox1, form->Button1, form->Button3, form->Button2}));
  form->Button3Click(form.get());  // the directory panel covers the list: Tab stays on it
  EXPECT_EQ(tabOrder(form.get(), form->DirectoryListBox1),
            (std::vector<QObject*>{form->DirectoryListBox1, form->Button4, form->Button5}));
  form->Button5Click(form.get());
  EXPECT_EQ(tabOrder(form.get(), form->ListBox1),
            (std::vector<QObject*>{form->ListBox1, form->Button1, form->Button3, form->Button2}));
  form->Hide();
}

}  // namespace
