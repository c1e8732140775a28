// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's commands and the ways to give them besides the skin buttons: the pop-up
// menu, keys released over the window, and clicks on the notification-area icon.
#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QWindow>
#include <cstring>

#include "app/TForm1.h"
#include "cd/TAudioCD.h"
#include "platform/vcl/NativeWindow.h"
#include "platform/vcl/TApplication.h"
#include "windows/TForm2.h"
#include "windows/THelpAbout.h"

namespace {

TWord foldKey(TWord key) {
  // Folded like a character to upper case, so the codes 97..122 (keypad digits, F1..F11) act
  // as the letters 32 below them.
  return (key >= 97 && key <= 122) ? static_cast<TWord>(key - 32) : key;
}

}  // namespace

struct TForm1::MenuRow {
  QAction* TForm1::*item;
  const char* name;
  const char* caption;
  int level;  // 0: top of the pop-up, 1: inside the submenu opened last
  bool submenu;
  bool checkable;
  bool checked;
  void (TForm1::*handler)(TObject*);
};

struct TForm1::KeyRow {
  TWord key;
  void (TForm1::*command)();
};

// Items of PopupMenu1, in order. Key names in the captions are text only: nothing is bound.
// The captions are the English source texts of the catalogues (context TForm1).
const TForm1::MenuRow TForm1::kMenu[] = {
    {&TForm1::Velmora1, "Velmora1", QT_TRANSLATE_NOOP("TForm1", "Velmora..."), 0, false, false,
     false, &TForm1::Velmora1Click},
    {&TForm1::N1, "N1", "-", 0, false, false, false, nullptr},
    {&TForm1::PlayFile1, "PlayFile1", QT_TRANSLATE_NOOP("TForm1", "&Options"), 0, true, false,
     false, nullptr},
    {&TForm1::SelectskinALTS1, "SelectskinALTS1",
     QT_TRANSLATE_NOOP("TForm1", "Select S&kin...                Alt+S"), 1, false, false, false,
     &TForm1::SelectskinALTS1Click},
    {&TForm1::N2, "N2", "-", 1, false, false, false, nullptr},
    {&TForm1::Repeat1, "Repeat1", QT_TRANSLATE_NOOP("TForm1", "&Repeat                          R"),
     1, false, true, false, &TForm1::Repeat1Click},
    {&TForm1::Shuffle1, "Shuffle1",
     QT_TRANSLATE_NOOP("TForm1", "&Shuffle                           S"), 1, false, true, false,
     &TForm1::Shuffle1Click},
    {&TForm1::PlaySelectedTracksT1, "PlaySelectedTracksT1",
     QT_TRANSLATE_NOOP("TForm1", "Play Selected &Tracks    T"), 1, false, true, false,
     &TForm1::PlaySelectedTracksT1Click},
    {&TForm1::N3, "N3", "-", 1, false, false, false, nullptr},
    {&TForm1::AlwaysOnTopCtrlA1, "AlwaysOnTopCtrlA1",
     QT_TRANSLATE_NOOP("TForm1", "&Always On Top             Ctrl+A"), 1, false, true, false,
     &TForm1::AlwaysOnTopCtrlA1Click},
    {&TForm1::Easymove1, "Easymove1",
     QT_TRANSLATE_NOOP("TForm1", "&EasyMove                     Ctrl+E"), 1, false, true, true,
     &TForm1::Easymove1Click},
    {&TForm1::Playback1, "Playback1", QT_TRANSLATE_NOOP("TForm1", "Play&back"), 0, true, false,
     false, nullptr},
    {&TForm1::PreviousZ1, "PreviousZ1", QT_TRANSLATE_NOOP("TForm1", "P&revious            Z"), 1,
     false, false, false, nullptr},
    {&TForm1::PlayX1, "PlayX1", QT_TRANSLATE_NOOP("TForm1", "&Play                   X"), 1, false,
     false, false, nullptr},
    {&TForm1::PauseC1, "PauseC1", QT_TRANSLATE_NOOP("TForm1", "P&ause               C"), 1, false,
     false, false, nullptr},
    {&TForm1::StopV1, "StopV1", QT_TRANSLATE_NOOP("TForm1", "&Stop                  V"), 1, false,
     false, false, nullptr},
    {&TForm1::NextB1, "NextB1", QT_TRANSLATE_NOOP("TForm1", "&Next                  B"), 1, false,
     false, false, nullptr},
};

// The press-and-move cascade: tested in this order, stopping at the first hit.
// Keys, by virtual-key code after folding. Shift makes no difference.
const TForm1::KeyRow TForm1::kPlainKeys[] = {
    {'Z', &TForm1::PreviousTrack}, {'X', &TForm1::PlayCD},    {'C', &TForm1::PauseCD},
    {'V', &TForm1::StopCD},        {'B', &TForm1::NextTrack}, {'R', &TForm1::ToggleRepeat},
    {'S', &TForm1::ToggleShuffle},
};
const TForm1::KeyRow TForm1::kCtrlKeys[] = {
    {'A', &TForm1::ToggleAlwaysOnTop},
    {'E', &TForm1::toggleEasyMove},
};
// Alt decides before Ctrl: Ctrl+Alt+S opens the chooser too.
const TForm1::KeyRow TForm1::kAltKeys[] = {
    {'S', &TForm1::showSkinChooser},
};

void TForm1::buildMenu() {
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  QMenu* submenu = nullptr;
  for (const MenuRow& row : kMenu) {
    QMenu* parent = row.level == 0 ? PopupMenu1 : submenu;
    QAction* item;
    if (std::strcmp(row.caption, "-") == 0) {
      item = parent->addSeparator();
    } else if (row.submenu) {
      submenu = parent->addMenu(tr(row.caption));
      item = submenu->menuAction();
    } else {
      item = parent->addAction(tr(row.caption));
    }
    item->setObjectName(QString::fromLatin1(row.name));
    item->setCheckable(row.checkable);
    item->setChecked(row.checked);
    this->*row.item = item;
    if (row.handler) {
      const auto handler = row.handler;
      connect(item, &QAction::triggered, this,
              [this, item, handler] { menuChosen(item, handler); });
    }
  }
}

void TForm1::menuChosen(QAction* item, void (TForm1::*handler)(TObject*)) {
  // Qt flips a checkable item before it reports the choice; the handlers set the marks
  // themselves, from the mark as it was.
  if (item->isCheckable()) item->setChecked(!item->isChecked());
  HandlerGuard([&] { (this->*handler)(this); });
}

// ---- Commands --------------------------------------------------------------------------

void TForm1::PlayCD() {
  if (audioCD->mediaPresent) {
    audioCD->selectedOnly = PlaySelectedTracksT1->isChecked();
    audioCD->PlayCurrent();
    showStatus(kPlaying);
  }
  playButton->DrawNormal(Canvas());
}

void TForm1::PauseCD() {
  if (audioCD->mediaPresent) audioCD->Pause();
  pauseButton->DrawNormal(Canvas());
  if (audioCD->paused && audioCD->playing)
    showStatus(kPaused);
  else if (audioCD->playing)
    showStatus(kPlaying);
  else
    showStatus(kBlank);
}

void TForm1::StopCD() {
  if (audioCD->mediaPresent) {
    audioCD->SeekTo(0);
    audioCD->Stop();
  }
  stopButton->DrawNormal(Canvas());
  showStatus(kStopped);
}

void TForm1::NextTrack() {
  audioCD->Next();
  nextButton->DrawNormal(Canvas());
  UpdateTitle();
  if (audioCD->playing) showStatus(kPlaying);
}

void TForm1::PreviousTrack() {
  audioCD->Previous();
  prevButton->DrawNormal(Canvas());
  UpdateTitle();
  if (audioCD->playing) showStatus(kPlaying);
}

void TForm1::ToggleShuffle() {
  shuffleButton->Toggle(Canvas());
  Shuffle1->setChecked(!audioCD->shuffle);
  audioCD->shuffle = Shuffle1->isChecked();
}

void TForm1::ToggleRepeat() {
  repeatButton->Toggle(Canvas());
  Repeat1->setChecked(!audioCD->repeat);
  audioCD->repeat = Repeat1->isChecked();
}

void TForm1::ToggleAlwaysOnTop() {
  if (FormStyle() != fsNormal) {
    SetFormStyle(fsNormal);
    AlwaysOnTopCtrlA1->setChecked(false);
  } else {
    SetFormStyle(fsStayOnTop);
    AlwaysOnTopCtrlA1->setChecked(true);
  }
}

void TForm1::SetFormStyle(TFormStyle style) {
  formStyle_ = style;
  const bool onTop = style == fsStayOnTop;
  // Through the native window, so it is kept (with its skip-taskbar state) rather than
  // re-created as QWidget::setWindowFlags would.
  if (QWindow* w = windowHandle())
    w->setFlag(Qt::WindowStaysOnTopHint, onTop);
  else
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
  if (onTop) NativeWindow::NoteStayOnTop();
}

void TForm1::SetWindowState(TWindowState state) {
  windowState_ = state;
  if (state == wsNormal) setWindowState(windowState() & ~Qt::WindowMinimized);
}

void TForm1::Show() {
  show();
  raise();
}

void TForm1::Hide() {
  hide();
}

// ---- Menu ------------------------------------------------------------------------------

void TForm1::Velmora1Click(TObject*) {
  if (HelpAbout) HelpAbout->ShowModal();
}

void TForm1::SelectskinALTS1Click(TObject*) {
  showSkinChooser();
}
void TForm1::Repeat1Click(TObject*) {
  ToggleRepeat();
}
void TForm1::Shuffle1Click(TObject*) {
  ToggleShuffle();
}

void TForm1::PlaySelectedTracksT1Click(TObject*) {
  const bool c = PlaySelectedTracksT1->isChecked();
  audioCD->selectedOnly = !c;
  PlaySelectedTracksT1->setChecked(!c);
}

void TForm1::AlwaysOnTopCtrlA1Click(TObject*) {
  ToggleAlwaysOnTop();
}
void TForm1::Easymove1Click(TObject*) {
  toggleEasyMove();
}

void TForm1::toggleEasyMove() {
  Easymove1->setChecked(!Easymove1->isChecked());
}

void TForm1::showSkinChooser() {
  if (Form2) Form2->Show();
}

// ---- Keys ------------------------------------------------------------------------------

bool TForm1::runKey(const KeyRow* table, std::size_t count, TWord key) {
  for (std::size_t i = 0; i < count; ++i) {
    if (table[i].key != key) continue;
    (this->*table[i].command)();
    return true;
  }
  return false;
}

void TForm1::FormKeyUp(TObject*, TWord& Key, TShiftState Shift) {
  const TWord key = foldKey(Key);
  if (Shift & ssAlt)
    runKey(kAltKeys, std::size(kAltKeys), key);
  else if (Shift & ssCtrl)
    runKey(kCtrlKeys, std::size(kCtrlKeys), key);
  else
    runKey(kPlainKeys, std::size(kPlainKeys), key);
}

// ---- Tray ------------------------------------------------------------------------------

void TForm1::TaskbarIcon1LButtonDown(TObject*) {
  if (audioCD->playing)
    PauseCD();
  else
    PlayCD();
}

void TForm1::TaskbarIcon1LButtonDblClk(TObject*) {
  NextTrack();
}

void TForm1::TaskbarIcon1RButtonDown(TObject*) {
  Show();
  SetWindowState(wsNormal);
  lightTitleBar(true);
  Application->BringToFront();
}

void TForm1::TaskbarIcon1RButtonDblClk(TObject*) {
  PreviousTrack();
}

// ---- Qt events -------------------------------------------------------------------------

void TForm1::keyReleaseEvent(QKeyEvent* event) {
  if (event->isAutoRepeat()) return;  // one release per key, as the design expects
  TWord key = KeyMap::VirtualKey(event->key(), event->modifiers() & Qt::KeypadModifier);
  const TShiftState shift = KeyMap::Shift(event->modifiers());
  if (key == 0) return;
  HandlerGuard([&] { FormKeyUp(this, key, shift); });
  if (access_) access_->Changed();
}

void TForm1::keyPressEvent(QKeyEvent* event) {
  // Space, Enter, Left and Right act on the focused control; the keys of the commands act on
  // their release (keyReleaseEvent) as before.
  if (access_ && access_->KeyPressed(event->key(), event->isAutoRepeat())) {
    access_->Changed();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool TForm1::focusNextPrevChild(bool next) {
  if (access_) access_->TabPressed(next);
  return true;
}
