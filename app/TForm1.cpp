#include "app/TForm1.h"

#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "access/FaceAccessibility.h"
#include "app/AnsiText.h"
#include "app/FaceAccessLink.h"
#include "app/PlayerServices.h"
#include "app/StateDump.h"
#include "cd/TAudioCD.h"
#include "platform/mci/Mci.h"
#include "platform/shell/ShellNotify.h"
#include "platform/vcl/Exception.h"
#include "platform/vcl/NativeWindow.h"
#include "platform/vcl/TApplication.h"
#include "skin/SkinLayout.h"
#include "tray/TTaskbarIcon.h"
#include "windows/SkinFolders.h"
#include "windows/TForm2.h"
#include "windows/THelpAbout.h"
#include "windows/TPlayListForm.h"

TForm1* Form1 = nullptr;

namespace {

constexpr int kTitleLength = 30;

// Looks of playStatusIndicator, by meaning.
enum Symbol { kBlank, kStopped, kPaused, kPlaying };

template <auto Member>
bool pressIfHit(SkinWidgets& w, int x, int y, TCanvas* c) {
  return (w.*Member)->PressIfHit(x, y, c);
}
template <auto Member>
bool pressAt(SkinWidgets& w, int x, int y, TCanvas* c) {
  return (w.*Member)->PressAt(x, y, c);
}
template <auto Member>
bool contains(const SkinWidgets& w, int x, int y) {
  return (w.*Member)->Contains(x, y);
}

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

struct TForm1::HitRow {
  bool (*test)(SkinWidgets&, int, int, TCanvas*);
  bool volume;  // the row of volumeKnob: a move that hits it sets the volume at once
};

struct TForm1::ReleaseRow {
  bool (*contains)(const SkinWidgets&, int, int);
  void (TForm1::*action)();
};

struct TForm1::KeyRow {
  TWord key;
  void (TForm1::*command)();
};

// Items of PopupMenu1, in order. Key names in the captions are text only: nothing is bound.
const TForm1::MenuRow TForm1::kMenu[] = {
    {&TForm1::Velmora1, "Velmora1", "Velmora...", 0, false, false, false, &TForm1::Velmora1Click},
    {&TForm1::N1, "N1", "-", 0, false, false, false, nullptr},
    {&TForm1::PlayFile1, "PlayFile1", "&Options", 0, true, false, false, nullptr},
    {&TForm1::SelectskinALTS1, "SelectskinALTS1", "Select S&kin...                Alt+S", 1, false,
     false, false, &TForm1::SelectskinALTS1Click},
    {&TForm1::N2, "N2", "-", 1, false, false, false, nullptr},
    {&TForm1::Repeat1, "Repeat1", "&Repeat                          R", 1, false, true, false,
     &TForm1::Repeat1Click},
    {&TForm1::Shuffle1, "Shuffle1", "&Shuffle                           S", 1, false, true, false,
     &TForm1::Shuffle1Click},
    {&TForm1::PlaySelectedTracksT1, "PlaySelectedTracksT1", "Play Selected &Tracks    T", 1, false,
     true, false, &TForm1::PlaySelectedTracksT1Click},
    {&TForm1::N3, "N3", "-", 1, false, false, false, nullptr},
    {&TForm1::AlwaysOnTopCtrlA1, "AlwaysOnTopCtrlA1", "&Always On Top             Ctrl+A", 1, false,
     true, false, &TForm1::AlwaysOnTopCtrlA1Click},
    {&TForm1::Easymove1, "Easymove1", "&EasyMove                     Ctrl+E", 1, false, true, true,
     &TForm1::Easymove1Click},
    {&TForm1::Playback1, "Playback1", "Play&back", 0, true, false, false, nullptr},
    {&TForm1::PreviousZ1, "PreviousZ1", "P&revious            Z", 1, false, false, false, nullptr},
    {&TForm1::PlayX1, "PlayX1", "&Play                   X", 1, false, false, false, nullptr},
    {&TForm1::PauseC1, "PauseC1", "P&ause               C", 1, false, false, false, nullptr},
    {&TForm1::StopV1, "StopV1", "&Stop                  V", 1, false, false, false, nullptr},
    {&TForm1::NextB1, "NextB1", "&Next                  B", 1, false, false, false, nullptr},
};

// The press-and-move cascade: tested in this order, stopping at the first hit.
const TForm1::HitRow TForm1::kHitOrder[] = {
    {&pressIfHit<&SkinWidgets::closeButton>, false},
    {&pressIfHit<&SkinWidgets::shadeButton>, false},
    {&pressIfHit<&SkinWidgets::minimizeButton>, false},
    {&pressIfHit<&SkinWidgets::prevButton>, false},
    {&pressIfHit<&SkinWidgets::playButton>, false},
    {&pressIfHit<&SkinWidgets::pauseButton>, false},
    {&pressIfHit<&SkinWidgets::stopButton>, false},
    {&pressIfHit<&SkinWidgets::nextButton>, false},
    {&pressIfHit<&SkinWidgets::ejectButton>, false},
    {&pressIfHit<&SkinWidgets::shuffleButton>, false},
    {&pressIfHit<&SkinWidgets::repeatButton>, false},
    {&pressAt<&SkinWidgets::positionBar>, false},
    {&pressAt<&SkinWidgets::volumeKnob>, true},
    {&pressIfHit<&SkinWidgets::playListButton>, false},
};

// What a release over a widget does; the first widget that contains the point acts.
const TForm1::ReleaseRow TForm1::kReleaseOrder[] = {
    {&contains<&SkinWidgets::closeButton>, &TForm1::closeReleased},
    {&contains<&SkinWidgets::minimizeButton>, &TForm1::minimizeReleased},
    {&contains<&SkinWidgets::shuffleButton>, &TForm1::ToggleShuffle},
    {&contains<&SkinWidgets::repeatButton>, &TForm1::ToggleRepeat},
    {&contains<&SkinWidgets::playButton>, &TForm1::PlayCD},
    {&contains<&SkinWidgets::stopButton>, &TForm1::StopCD},
    {&contains<&SkinWidgets::pauseButton>, &TForm1::PauseCD},
    {&contains<&SkinWidgets::prevButton>, &TForm1::PreviousTrack},
    {&contains<&SkinWidgets::nextButton>, &TForm1::NextTrack},
    {&contains<&SkinWidgets::ejectButton>, &TForm1::ejectReleased},
    {&contains<&SkinWidgets::positionBar>, &TForm1::positionBarReleased},
    {&contains<&SkinWidgets::volumeKnob>, &TForm1::volumeKnobReleased},
    {&contains<&SkinWidgets::playListButton>, &TForm1::playListReleased},
};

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

TForm1::TForm1()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      surface_(kClientWidth, kClientHeight, QImage::Format_RGB32),
      canvas_(&surface_) {
  // Form data: borderless, 275 x 116 client, black, caption "Velmora", centred, no menu or
  // keyboard shortcuts of Qt's own.
  setWindowTitle(QStringLiteral("Velmora"));
  ApplyScale();
  setAcceptDrops(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setContextMenuPolicy(Qt::NoContextMenu);  // the menu opens on the right release, below
  setFocusPolicy(Qt::StrongFocus);
  surface_.fill(Qt::black);
  canvas_.OnChanged = [this](const TRect& r) { surfaceChanged(r); };
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    const QSize size = scale_.LogicalSize();
    move(area.center() - QPoint(size.width() / 2, size.height() / 2));
  }

  buildMenu();
  TaskbarIcon1 = std::make_unique<TTaskbarIcon>(Services.shell);
  TaskbarIcon1->SetTip("Maltrevi Technologies");
  TaskbarIcon1->OnLButtonDown = TNotifyEvent(this, &TForm1::TaskbarIcon1LButtonDown);
  TaskbarIcon1->OnLButtonDblClk = TNotifyEvent(this, &TForm1::TaskbarIcon1LButtonDblClk);
  TaskbarIcon1->OnRButtonDown = TNotifyEvent(this, &TForm1::TaskbarIcon1RButtonDown);
  TaskbarIcon1->OnRButtonDblClk = TNotifyEvent(this, &TForm1::TaskbarIcon1RButtonDblClk);
  trayAvailable_ = Services.shell && Services.shell->Available();

  FormCreate(this);
  created_ = true;
  accessLink_ = std::make_unique<FaceAccessLink>(*this);
  access_ = std::make_unique<FaceAccessibility>(*accessLink_, this);
}

TForm1::~TForm1() {
  access_.reset();
  if (created_) FormDestroy(this);
  if (Application && Application->OnActivate.Object() == this) {
    Application->OnActivate = TNotifyEvent();
    Application->OnDeactivate = TNotifyEvent();
  }
}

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
      submenu = parent->addMenu(QString::fromLatin1(row.caption));
      item = submenu->menuAction();
    } else {
      item = parent->addAction(QString::fromLatin1(row.caption));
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

// ---- Creation and destruction ----------------------------------------------------------

void TForm1::FormCreate(TObject*) {
  if (!Services.mci || !Services.aux) throw Exception("The CD device is not available.");
  Application->OnActivate = TNotifyEvent(this, &TForm1::FormActivate);
  Application->OnDeactivate = TNotifyEvent(this, &TForm1::FormDeactivate);

  // The ten bitmaps are the SkinBitmapSet base, created empty in slot order.
  playIcon = std::make_unique<TIcon>();
  pauseIcon = std::make_unique<TIcon>();
  stopIcon = std::make_unique<TIcon>();
  playIcon->LoadFromResourceName(QStringLiteral("PLAYICON"));
  pauseIcon->LoadFromResourceName(QStringLiteral("PAUSICON"));
  stopIcon->LoadFromResourceName(QStringLiteral("STOPICON"));

  TaskbarIcon1->SetIcon(*stopIcon);
  TaskbarIcon1->SetVisible(true);

  audioCD = std::make_unique<TAudioCD>(*Services.mci, *Services.aux);
  audioCD->OnChange = TNotifyEvent(this, &TForm1::AudioCDChange);

  LoadBuiltInSkin();
  SkinLayout::LayoutBuiltInSkin(*this, *this, Canvas(), [this] { SyncToggles(); });

  for (std::string argument : Services.arguments) {
    AnsiText::UpperAsciiInPlace(argument);
    if (argument.find("PLAY") != std::string::npos) PlayFromStart();
  }
}

void TForm1::FormDestroy(TObject*) {
  audioCD.reset();  // stops the disc and closes the drive
  TaskbarIcon1->SetVisible(false);
}

void TForm1::FormActivate(TObject*) {
  lightTitleBar(true);
}

void TForm1::FormDeactivate(TObject*) {
  lightTitleBar(false);
}

void TForm1::lightTitleBar(bool lit) {
  if (!titleBar) return;
  if (lit)
    titleBar->DrawPressed(Canvas());
  else
    titleBar->DrawNormal(Canvas());
  // The strip covers the close, shade and minimize buttons; put them back on top in their
  // current looks, or they would vanish until the next full paint.
  closeButton->Draw(Canvas());
  shadeButton->Draw(Canvas());
  minimizeButton->Draw(Canvas());
}

// ---- Display ---------------------------------------------------------------------------

void TForm1::FormPaint() {
  TCanvas* c = Canvas();
  c->CopyRect(TRect(0, 0, kClientWidth, kClientHeight), main.Canvas(),
              TRect(0, 0, main.Width(), main.Height()));
  titleBar->Draw(c);
  closeButton->Draw(c);
  shadeButton->Draw(c);
  minimizeButton->Draw(c);
  prevButton->Draw(c);
  playButton->Draw(c);
  pauseButton->Draw(c);
  stopButton->Draw(c);
  nextButton->Draw(c);
  ejectButton->Draw(c);
  shuffleButton->Draw(c);
  repeatButton->Draw(c);
  stereoIndicator->Draw(c);
  monoIndicator->Draw(c);
  playStatusIndicator->Draw(c);
  volumeKnob->Draw(c);
  playListButton->Draw(c);
  khzText->SetText("44.1", c);
  kbpsText->SetText("172", c);
  UpdateTitle();
  UpdateTime();
}

void TForm1::RepaintNow() {
  FormPaint();
  repaint();
}

void TForm1::UpdateTitle() {
  const int index = audioCD->currentTrack - 1;
  if (!audioCD->mediaPresent) {
    trackTitleText->SetText("NO MEDIA PRESENT", Canvas());
    return;
  }
  std::string title;
  if (index >= 0 && index < static_cast<int>(audioCD->tracks.size()))
    title = audioCD->tracks[index]->title;
  title.resize(kTitleLength, ' ');
  AnsiText::UpperInPlace(title);
  trackTitleText->SetText(title.c_str(), Canvas());
}

void TForm1::UpdateTime() {
  int position = 0;
  if (!audioCD->mediaPresent) {
    minutesDisplay->SetText("  ", Canvas());
    secondsDisplay->SetText("  ", Canvas());
  } else {
    char minutesText[16] = {};
    char secondsText[16] = {};
    audioCD->GetPosition(minutesText, secondsText, position);
    const int index = audioCD->currentTrack - 1;
    if (!audioCD->playing && index >= 0 && index < static_cast<int>(audioCD->tracks.size())) {
      const TTrack& track = *audioCD->tracks[index];
      std::snprintf(minutesText, sizeof minutesText, "%02d", track.minutes);
      std::snprintf(secondsText, sizeof secondsText, "%02d", track.seconds);
    }
    minutesDisplay->SetText(minutesText, Canvas());
    secondsDisplay->SetText(secondsText, Canvas());
  }
  if (positionBar->state != 1) {  // the user is holding the thumb: leave it there
    positionBar->value = position;
    positionBar->Draw(Canvas());
  }
}

void TForm1::UpdateTray() {
  struct Row {
    const char* format;
    TIcon* icon;
  };
  const Row row = audioCD->paused    ? Row{"Velmora TRK %d: PAUSED", pauseIcon.get()}
                  : audioCD->playing ? Row{"Velmora TRK %d: PLAYING", playIcon.get()}
                                     : Row{"Velmora TRK %d: STOPPED", stopIcon.get()};
  char tip[64];
  std::snprintf(tip, sizeof tip, row.format, audioCD->currentTrack);
  TaskbarIcon1->SetTip(tip);
  TaskbarIcon1->SetIcon(*row.icon);
}

void TForm1::AudioCDChange(TObject*) {
  if (audioCD->mediaPresent) {
    stereoIndicator->DrawPressed(Canvas());
  } else {
    stereoIndicator->DrawNormal(Canvas());
    playStatusIndicator->DrawOff(Canvas());
  }
  UpdateTitle();
  UpdateTime();
  UpdateTray();
  volumeKnob->SetValue(audioCD->GetVolume(), Canvas());
  StateDump::Write(*this);
  if (OnMediaChange) OnMediaChange();
  if (access_) access_->Changed();
}

void TForm1::SyncToggles() {
  if (audioCD->shuffle)
    shuffleButton->DrawOn(Canvas());
  else
    shuffleButton->DrawOff(Canvas());
  if (audioCD->repeat)
    repeatButton->DrawOn(Canvas());
  else
    repeatButton->DrawOff(Canvas());
  volumeKnob->value = audioCD->GetVolume();
}

void TForm1::showStatus(int symbol) {
  switch (symbol) {
    case kPlaying:
      playStatusIndicator->DrawOnPressed(Canvas());
      break;
    case kPaused:
      playStatusIndicator->DrawOn(Canvas());
      break;
    case kStopped:
      playStatusIndicator->DrawOffPressed(Canvas());
      break;
    default:
      playStatusIndicator->DrawOff(Canvas());
      break;
  }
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

// ---- Pointer ---------------------------------------------------------------------------

int TForm1::cascade(int x, int y) {
  for (std::size_t i = 0; i < std::size(kHitOrder); ++i)
    if (kHitOrder[i].test(*this, x, y, Canvas())) return static_cast<int>(i);
  return -1;
}

void TForm1::FormMouseDown(TObject*, TMouseButton, TShiftState Shift, int X, int Y) {
  lightTitleBar(true);
  if (!(Shift & ssLeft)) return;
  if (cascade(X, Y) >= 0) return;
  dragging = titleBar->Contains(X, Y) ? true : Easymove1->isChecked();
  dragOriginX = X;
  dragOriginY = Y;
}

void TForm1::FormMouseMove(TObject*, TShiftState Shift, int X, int Y) {
  if (!(Shift & ssLeft)) return;
  if (dragging) {
    if (NativeWindow::IsWayland()) {
      // Wayland clients cannot place their windows: the compositor takes the drag over and
      // keeps the pointer until the button is released.
      NativeWindow::StartMove(this);
      dragging = false;
      return;
    }
    moveByFacePixels(X - dragOriginX, Y - dragOriginY);
    return;
  }
  const int hit = cascade(X, Y);
  if (hit >= 0 && kHitOrder[hit].volume)
    audioCD->SetVolume(static_cast<std::uint16_t>(volumeKnob->value));
}

void TForm1::FormMouseUp(TObject*, TMouseButton, TShiftState, int X, int Y) {
  shadeButton->DrawNormal(Canvas());
  for (const ReleaseRow& row : kReleaseOrder) {
    if (!row.contains(*this, X, Y)) continue;
    (this->*row.action)();
    break;
  }
  dragging = false;
}

void TForm1::closeReleased() {
  closeButton->DrawNormal(Canvas());
  Application->Terminate();
}

void TForm1::minimizeReleased() {
  minimizeButton->DrawNormal(Canvas());
  SetWindowState(wsMinimized);
  if (trayAvailable_) {
    Hide();
  } else {
    // Without a notification area nothing could bring a hidden window back: minimize it
    // to the taskbar instead (the window kept its taskbar button for this).
    showMinimized();
  }
}

void TForm1::ejectReleased() {
  audioCD->ToggleDoor();
  ejectButton->DrawNormal(Canvas());
}

void TForm1::positionBarReleased() {
  if (audioCD->playing) audioCD->SeekTo(positionBar->value);
  positionBar->DrawReleased(Canvas());
}

void TForm1::volumeKnobReleased() {
  audioCD->SetVolume(static_cast<std::uint16_t>(volumeKnob->value));
  volumeKnob->DrawReleased(Canvas());
}

void TForm1::playListReleased() {
  if (PlayListForm) PlayListForm->Show();
  playListButton->DrawNormal(Canvas());
}

// ---- Qt events -------------------------------------------------------------------------

void TForm1::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  if (scale_.K() == 1 && scale_.Ratio() == 1) {
    p.drawImage(event->rect(), surface_, event->rect());
  } else {
    // The device-size image lands 1:1 on device pixels: no smoothing, no fractional blend.
    if (!scale_.Exact()) p.fillRect(rect(), Qt::black);
    p.drawImage(scale_.LogicalTarget(), scale_.K() == 1 ? surface_ : device_);
  }
  if (access_) access_->PaintFrame(p);
  StateDump::MarkFirstPaint();
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!screenWatched_ && windowHandle()) {
    screenWatched_ = true;
    connect(windowHandle(), &QWindow::screenChanged, this, [this] { ApplyScale(); });
    windowHandle()->installEventFilter(this);
  }
  ApplyScale();
  if (!scale_.Exact()) NativeWindow::SetDeviceSize(this, scale_.DeviceSize());
  NativeWindow::SayWaylandLimits();
  NativeWindow::TrackPointer();
  HandlerGuard([&] {
    if (trayAvailable_) NativeWindow::SetSkipTaskbar(this);
    FormPaint();
  });
}

void TForm1::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::ActivationChange) return;
  HandlerGuard([&] {
    if (isActiveWindow())
      FormActivate(this);
    else
      FormDeactivate(this);
  });
}

void TForm1::closeEvent(QCloseEvent* event) {
  // Closing the main form by any means ends the program.
  event->accept();
  HandlerGuard([] { Application->Terminate(); });
}

void TForm1::mousePressEvent(QMouseEvent* event) {
  const QPoint p = facePoint(event);
  const TMouseButton button = event->button() == Qt::RightButton    ? mbRight
                              : event->button() == Qt::MiddleButton ? mbMiddle
                                                                    : mbLeft;
  const TShiftState shift = KeyMap::Shift(event->modifiers(), event->buttons());
  HandlerGuard([&] { FormMouseDown(this, button, shift, p.x(), p.y()); });
}

void TForm1::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double click is a press like any other here.
  mousePressEvent(event);
}

void TForm1::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = facePoint(event);
  const TShiftState shift = KeyMap::Shift(event->modifiers(), event->buttons());
  HandlerGuard([&] { FormMouseMove(this, shift, p.x(), p.y()); });
}

void TForm1::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = facePoint(event);
  const TMouseButton button = event->button() == Qt::RightButton    ? mbRight
                              : event->button() == Qt::MiddleButton ? mbMiddle
                                                                    : mbLeft;
  const TShiftState shift = KeyMap::Shift(event->modifiers(), event->buttons());
  HandlerGuard([&] { FormMouseUp(this, button, shift, p.x(), p.y()); });
  if (access_) access_->Changed();
  // The window's pop-up menu opens on the right release, after the release's own action.
  if (button == mbRight && !Application->Terminated())
    PopupMenu1->popup(event->globalPosition().toPoint());
}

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

// ---- Secondary windows -----------------------------------------------------------------

bool TForm1::PlaySelectedTracks() const {
  return PlaySelectedTracksT1->isChecked();
}

void TForm1::SetPlaySelectedTracks(bool checked) {
  PlaySelectedTracksT1->setChecked(checked);
}

void TForm1::ApplyBuiltInSkin() {
  LoadBuiltInSkin();
  SkinLayout::ReleaseSkinWidgets(*this);
  SkinLayout::LayoutBuiltInSkin(*this, *this, Canvas(), [this] { SyncToggles(); });
  RepaintNow();
}

void TForm1::ApplySkinDirectory(const QString& folder) {
  LoadSkinDirectory(folder);  // a file it cannot read raises here, so the old widgets stay
  SkinLayout::ReleaseSkinWidgets(*this);
  SkinLayout::LayoutSkinDirectory(*this, *this, Canvas(), [this] { SyncToggles(); });
  RepaintNow();
}

// ---- Media control and later launches ----------------------------------------------------

namespace {

struct MediaCommandRow {
  MediaControlLink::Command command;
  void (TForm1::*run)();
};
const MediaCommandRow kMediaCommands[] = {
    {MediaControlLink::Command::Play, &TForm1::PlayCD},
    {MediaControlLink::Command::Pause, &TForm1::PauseCD},
    {MediaControlLink::Command::Stop, &TForm1::StopCD},
    {MediaControlLink::Command::Next, &TForm1::NextTrack},
    {MediaControlLink::Command::Previous, &TForm1::PreviousTrack},
    {MediaControlLink::Command::ToggleRepeat, &TForm1::ToggleRepeat},
    {MediaControlLink::Command::ToggleShuffle, &TForm1::ToggleShuffle},
};

}  // namespace

MediaControlLink::Status TForm1::MediaStatus() {
  MediaControlLink::Status s;
  s.mediaPresent = audioCD->mediaPresent;
  s.playing = audioCD->playing;
  s.paused = audioCD->paused;
  s.repeat = audioCD->repeat;
  s.shuffle = audioCD->shuffle;
  s.currentTrack = audioCD->currentTrack;
  if (s.mediaPresent && s.playing) {
    char minutesText[16] = {};
    char secondsText[16] = {};
    int percent = 0;
    audioCD->GetPosition(minutesText, secondsText, percent);
    s.positionSeconds = std::atoi(minutesText) * 60 + std::atoi(secondsText);
  }
  s.volume = audioCD->GetVolume();
  return s;
}

std::vector<MediaControlLink::Track> TForm1::MediaTracks() {
  std::vector<MediaControlLink::Track> list;
  // CD-Text names run longer than the CD object's 64-byte replies; a failed query is no name.
  const auto discName = [](const std::string& what) {
    char reply[1024] = "";
    if (!Services.mci) return std::string();
    const std::string command = "info cdaudio " + what;
    if (Services.mci->sendString(command.c_str(), reply, sizeof reply) != 0) return std::string();
    return std::string(reply);
  };
  const std::string album = discName("title");
  const std::string albumArtist = discName("performer");
  for (std::size_t i = 0; i < audioCD->tracks.size(); ++i) {
    MediaControlLink::Track t;
    t.number = static_cast<int>(i) + 1;
    t.lengthSeconds = audioCD->tracks[i]->totalSeconds;
    // The disc's own names (CD-Text, or a cue sheet's TITLE and PERFORMER); what the disc
    // does not name stays empty and the media control says "Track N" instead.
    const std::string track = " track " + std::to_string(t.number);
    t.title = discName("title" + track);
    t.artist = discName("performer" + track);
    if (t.artist.empty()) t.artist = albumArtist;
    t.album = album;
    list.push_back(std::move(t));
  }
  return list;
}

void TForm1::RunMediaCommand(MediaControlLink::Command command) {
  for (const MediaCommandRow& row : kMediaCommands)
    if (row.command == command) HandlerGuard([&] { (this->*row.run)(); });
}

void TForm1::PlayMediaTrack(int n) {
  if (!audioCD->mediaPresent || n < 1 || n > audioCD->trackCount) return;
  HandlerGuard([&] {
    audioCD->currentTrack = n;
    PlayCD();
    UpdateTitle();
  });
}

void TForm1::SeekMedia(int seconds) {
  if (!audioCD->mediaPresent || !audioCD->playing || !Services.mci) return;
  // The command the position bar's seek sends, to the second: the device plays on from there,
  // so a paused disc is paused again at once.
  char command[64];
  std::snprintf(command, sizeof command, "play cdaudio from %d:%d:%d", audioCD->currentTrack,
                seconds / 60, seconds % 60);
  Services.mci->sendString(command, nullptr, 0);
  if (audioCD->paused) Services.mci->sendString("pause cdaudio", nullptr, 0);
  UpdateTime();
}

void TForm1::SetMediaVolume(int volume) {
  audioCD->SetVolume(static_cast<std::uint16_t>(volume < 0 ? 0 : (volume > 100 ? 100 : volume)));
  volumeKnob->SetValue(audioCD->GetVolume(), Canvas());
}

void TForm1::RaiseWindow() {
  HandlerGuard([&] { TaskbarIcon1RButtonDown(this); });
}

void TForm1::QuitPlayer() {
  Application->Terminate();
}

bool TForm1::SwitchDisc(const std::string& disc, const std::string& device, std::string& error) {
  if (!Services.switchDrive) {
    error = "this player cannot switch drives";
    return false;
  }
  if (audioCD->mediaPresent) StopCD();
  if (!Services.switchDrive(disc, device, error)) return false;
  // The disc in use is gone; the poll reads the new one now rather than in a second.
  audioCD->tracks.clear();
  audioCD->trackCount = -1;
  audioCD->currentTrack = -1;
  audioCD->mediaPresent = false;
  audioCD->playing = false;
  audioCD->paused = false;
  audioCD->Poll(nullptr);
  return true;
}

void TForm1::PlayFromStart() {
  // Playing, the window shows the playing symbol (as PlayCD does), not a blank one.
  if (audioCD->PlayFrom(1)) showStatus(kPlaying);
}

// ---- Skins from anywhere: archives, drops, a path given on the command line -------------

void TForm1::ApplySkinArchive(const QString& path) {
  LoadSkinArchive(path);  // an archive it cannot use raises here, before any slot changes
  SkinLayout::ReleaseSkinWidgets(*this);
  SkinLayout::LayoutSkinDirectory(*this, *this, Canvas(), [this] { SyncToggles(); });
  RepaintNow();
}

void TForm1::ApplySkinPath(const QString& path) {
  if (QFileInfo(path).isDir()) {
    QString folder = path;
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    ApplySkinDirectory(folder);
  } else {
    ApplySkinArchive(path);
  }
}

QString TForm1::SkinFromDrop(const QList<QUrl>& urls) {
  if (urls.size() != 1 || !urls.front().isLocalFile()) return QString();
  const QString path = QDir::cleanPath(urls.front().toLocalFile());
  const QFileInfo info(path);
  if (info.isDir()) return path;
  if (info.isFile() && SkinFolders::IsArchiveName(info.fileName())) return path;
  return QString();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls() && !SkinFromDrop(event->mimeData()->urls()).isEmpty())
    event->acceptProposedAction();
  else
    event->ignore();
}

void TForm1::dropEvent(QDropEvent* event) {
  const QString skin =
      event->mimeData()->hasUrls() ? SkinFromDrop(event->mimeData()->urls()) : QString();
  if (skin.isEmpty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  HandlerGuard([&] { ApplySkinPath(skin); });
}

// ---- Face scale --------------------------------------------------------------------------

void TForm1::ApplyScale() {
  const qreal ratio = devicePixelRatioF();
  const int k = Services.scale >= 1 && Services.scale <= FaceScale::kMaxScale
                    ? Services.scale
                    : FaceScale::ForRatio(ratio);
  const bool set = !scale_.Face().isEmpty();
  if (set && scale_.K() == k && scale_.Ratio() == ratio) return;
  scale_ = FaceScale(QSize(kClientWidth, kClientHeight), k, ratio);
  device_ = k > 1 ? QImage(scale_.DeviceSize(), QImage::Format_RGB32) : QImage();
  if (k > 1) scale_.Enlarge(surface_, surface_.rect(), device_);
  if (scale_.Exact()) {
    setFixedSize(scale_.LogicalSize());
  } else {
    // Qt's logical sizes cannot say this device size: the window is sized natively (on X11)
    // and must not carry size hints that forbid it.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(scale_.LogicalSize());
    NativeWindow::SetDeviceSize(this, scale_.DeviceSize());
  }
  update();
}

QPoint TForm1::facePoint(const QMouseEvent* event) {
  // Qt hands widgets positions rounded to whole logical pixels, which at any ratio but 1 are
  // not whole device pixels. On X11 the device pixel comes from the X server (made relative
  // to the window with its own moves in mind, see moveByFacePixels); elsewhere from the
  // window's own event, which Qt still gives unrounded.
  QPoint device;
  const bool precise =
      windowPointerValid_ && (windowPointer_ - event->position()).manhattanLength() < 2.0;
  windowPointerValid_ = false;
  if (scale_.Ratio() == 1) return scale_.ToFace(event->position());
  if (NativeWindow::PointerInDevicePixels(this, device)) return scale_.DeviceToFace(device);
  return scale_.ToFace(precise ? windowPointer_ : event->position());
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      if (watched == windowHandle()) {
        windowPointer_ = static_cast<QMouseEvent*>(event)->position();
        windowPointerValid_ = true;
      }
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void TForm1::surfaceChanged(const TRect& r) {
  const QRect face(r.left, r.top, r.right - r.left, r.bottom - r.top);
  if (scale_.K() == 1 && scale_.Ratio() == 1) {
    update(face);
    return;
  }
  if (scale_.K() > 1) scale_.Enlarge(surface_, face, device_);
  update(scale_.LogicalRect(face));
}

void TForm1::moveByFacePixels(int dx, int dy) {
  // One face pixel is k device pixels. Where that is a whole number of logical pixels Qt
  // moves the window; otherwise X11 moves it in device pixels, and elsewhere the nearest
  // logical step is taken.
  const QPoint device(dx * scale_.K(), dy * scale_.K());
  const qreal lx = device.x() / scale_.Ratio(), ly = device.y() / scale_.Ratio();
  const bool whole = lx == std::floor(lx) && ly == std::floor(ly);
  // A window sized natively must be moved natively too (Qt's move would size it again), and
  // so must one whose pointer positions come from the window system (see facePoint).
  if ((!whole || !scale_.Exact() || scale_.Ratio() != 1) &&
      NativeWindow::MoveByDevicePixels(this, device))
    return;
  move(x() + qRound(lx), y() + qRound(ly));
}
