// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/TForm2.h"

#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <algorithm>

#include "platform/vcl/TApplication.h"
#include "platform/vcl/WindowFrame.h"
#include "windows/MainWindowLink.h"
#include "windows/ModalLoop.h"
#include "windows/SkinFolders.h"
#include "windows/TDirectoryListBox.h"
#include "windows/TListBox.h"

TForm2* Form2 = nullptr;

namespace {

constexpr QRgb kSilver = 0xC0C0C0;
// The archive file behind a line that lists an archive (its text lacks the extension).
constexpr int kArchiveRole = Qt::UserRole;

QPushButton* button(QWidget* parent, const char* name, const QString& caption, QRect place) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setGeometry(place);
  QFont f(QStringLiteral("Arial"));
  f.setPixelSize(11);
  b->setFont(f);
  b->setAutoDefault(true);  // Enter presses the button that has the focus
  b->setAccessibleName(b->text().remove(QLatin1Char('&')));
  return b;
}

bool plainKey(const QKeyEvent* e) {
  return (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

TForm2::TForm2(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  // Form data: "Skins", a sizeable tool window without close box, silver, screen centre,
  // 228 x 274 outer size.
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(tr("Skins"));
  setAttribute(Qt::WA_QuitOnClose, false);
  ModalLoop::Enlist(this);
  QPalette silver = palette();
  silver.setColor(QPalette::Window, QColor(kSilver));
  setPalette(silver);
  setAutoFillBackground(true);
  resize(kOuterWidth - kFrameWidth, kOuterHeight - kFrameHeight);
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - QPoint(kOuterWidth / 2, kOuterHeight / 2));

  ListBox1 = new TListBox(this, 13);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->setGeometry(0, 0, 220, 217);
  ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  QFont listFont(QStringLiteral("MS Sans Serif"));
  listFont.setPixelSize(11);
  ListBox1->setFont(listFont);
  QPalette lp = ListBox1->palette();
  lp.setColor(QPalette::Base, Qt::black);
  lp.setColor(QPalette::Text, Qt::white);
  ListBox1->setPalette(lp);
  ListBox1->OnDblClick = TNotifyEvent(this, &TForm2::ListBox1DblClick);

  Button1 = button(this, "Button1", tr("&Apply Skin"), QRect(8, 224, 65, 17));
  Button2 = button(this, "Button2", tr("&Cancel"), QRect(160, 224, 51, 17));
  Button3 = button(this, "Button3", tr("Skin &Directory"), QRect(80, 224, 75, 17));

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel1->setAutoFillBackground(true);
  Panel1->setGeometry(0, 0, 219, 246);
  DirectoryListBox1 = new TDirectoryListBox(Panel1);
  DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
  DirectoryListBox1->setGeometry(1, 1, 217, 193);
  Button4 = button(Panel1, "Button4", tr("&Select Directory"), QRect(8, 208, 97, 17));
  Button5 = button(Panel1, "Button5", tr("&Cancel"), QRect(112, 208, 97, 17));
  Panel1->hide();

  // For a screen reader and the keyboard: the list is "Skins", each button is named by its
  // caption, and Tab goes from the list through the buttons left to right (the panel's
  // controls are skipped while it is hidden, and reached in their own order when shown).
  ListBox1->setAccessibleName(tr("Skins"));
  QWidget* const tabOrder[] = {ListBox1,          Button1, Button3, Button2,
                               DirectoryListBox1, Button4, Button5};
  for (std::size_t i = 0; i + 1 < std::size(tabOrder); ++i)
    setTabOrder(tabOrder[i], tabOrder[i + 1]);

  struct Binding {
    QPushButton* button;
    void (TForm2::*handler)(TObject*);
  };
  const Binding bindings[] = {{Button1, &TForm2::Button1Click},
                              {Button2, &TForm2::Button2Click},
                              {Button3, &TForm2::Button3Click},
                              {Button4, &TForm2::Button4Click},
                              {Button5, &TForm2::Button5Click}};
  for (const Binding& b : bindings) {
    const auto handler = b.handler;
    QPushButton* sender = b.button;
    connect(sender, &QPushButton::clicked, this,
            [this, handler] { HandlerGuard([this, handler] { (this->*handler)(this); }); });
  }
}

void TForm2::Show() {
  setWindowState(windowState() & ~Qt::WindowMinimized);  // a minimized window comes back
  show();
  raise();
  activateWindow();
}

void TForm2::Hide() {
  hide();
}

int TForm2::ShowModal() {
  ModalLoop::Run(this, ModalLoop::ProgramWindows(this));
  return 0;
}

// ---- Operations ------------------------------------------------------------------------

void TForm2::ListSkins() {
  ListBox1->clear();
  ListBox1->addItem(tr("none"));
  for (const SkinFolders::Skin& skin : SkinFolders::Skins(skinsDirectory)) {
    auto* line = new QListWidgetItem(skin.name);
    if (skin.archive) line->setData(kArchiveRole, skin.path);
    ListBox1->addItem(line);
  }
  ListBox1->scrollToTop();  // a new list starts at its first line, wherever the old one was
}

void TForm2::ApplySkin() {
  if (!MainWindow || ListBox1->count() == 0) return;
  if (ListBox1->item(0)->isSelected()) {
    MainWindow->ApplyBuiltInSkin();
    return;
  }
  for (int i = 1; i < ListBox1->count(); ++i) {
    if (!ListBox1->item(i)->isSelected()) continue;
    const QString archive = ListBox1->item(i)->data(kArchiveRole).toString();
    if (!archive.isEmpty())
      MainWindow->ApplySkinArchive(archive);
    else
      MainWindow->ApplySkinDirectory(skinsDirectory + ListBox1->item(i)->text() + QLatin1Char('/'));
    break;
  }
}

// ---- Handlers --------------------------------------------------------------------------

void TForm2::FormShow(TObject*) {
  skinsDirectory = SkinFolders::DefaultSkinsDirectory();
  ListSkins();
  Panel1->hide();
  panelCovers(false);
  placePanel();
}

void TForm2::FormResize(TObject*) {
  const int outer = OuterHeight();
  ListBox1->setGeometry(0, 0, width(), std::max(0, outer - 54));
  for (QPushButton* b : {Button1, Button2, Button3}) b->move(b->x(), outer - 47);
  placePanel();
}

void TForm2::placePanel() {
  Panel1->setGeometry(0, 0, width(), height());
  const int h = Panel1->height();
  DirectoryListBox1->setGeometry(1, 1, std::max(0, Panel1->width() - 2), std::max(0, h - 32));
  for (QPushButton* b : {Button4, Button5}) b->move(b->x(), h - 25);
}

void TForm2::ListBox1DblClick(TObject*) {
  ApplySkin();
  Hide();
}

void TForm2::Button1Click(TObject*) {
  ApplySkin();
  Hide();
}

void TForm2::Button2Click(TObject*) {
  Hide();
}

void TForm2::Button3Click(TObject*) {
  Panel1->show();
  Panel1->raise();
  panelCovers(true);
}

void TForm2::Button4Click(TObject*) {
  // One separator added whatever the folder ends with ("/" becomes "//", which still
  // names the root).
  skinsDirectory = DirectoryListBox1->Directory() + QLatin1Char('/');
  ListSkins();
  Panel1->hide();
  panelCovers(false);
}

void TForm2::Button5Click(TObject*) {
  Panel1->hide();
  panelCovers(false);
}

void TForm2::panelCovers(bool covered) {
  // What the panel covers cannot be seen, so Tab does not go there; the focus moves to the
  // side that shows.
  for (QWidget* w : std::initializer_list<QWidget*>{ListBox1, Button1, Button3, Button2})
    w->setFocusPolicy(covered ? Qt::NoFocus : Qt::StrongFocus);
  if (!isVisible()) return;
  if (covered)
    DirectoryListBox1->setFocus(Qt::TabFocusReason);
  else if (!focusWidget() || !focusWidget()->isVisible() || Panel1->isAncestorOf(focusWidget()))
    ListBox1->setFocus(Qt::TabFocusReason);
}

// ---- Qt events -------------------------------------------------------------------------

void TForm2::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  WindowFrame::CaptionWithoutButtons(this, true);
  if (event->spontaneous()) return;  // the window system restoring it is no new showing
  HandlerGuard([this] { FormShow(this); });
}

void TForm2::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  HandlerGuard([this] { FormResize(this); });
}

void TForm2::keyPressEvent(QKeyEvent* event) {
  // Enter presses the default button and Escape the cancel button, from wherever the
  // focus is (a focused button takes Enter itself; the directory list opens its line).
  if (plainKey(event) && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    Button1->click();
    return;
  }
  if (plainKey(event) && event->key() == Qt::Key_Escape) {
    Button2->click();
    return;
  }
  QWidget::keyPressEvent(event);
}
