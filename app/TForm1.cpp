// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: its life (creation, activation, destruction), its display refresh after every
// poll, the Qt events that carry them, and what the secondary windows and a later launch reach.
// Commands, menu, keys and tray: TForm1Commands.cpp. Pointer: TForm1Pointer.cpp. Face scale:
// TForm1Scale.cpp.
#include "app/TForm1.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <cstdio>

#include "app/AnsiText.h"
#include "app/PlayerServices.h"
#include "app/SkinPaths.h"
#include "cd/TAudioCD.h"
#include "platform/shell/ShellNotify.h"
#include "platform/vcl/AnsiCodePage.h"
#include "platform/vcl/Exception.h"
#include "platform/vcl/NativeWindow.h"
#include "platform/vcl/TApplication.h"
#include "skin/SkinLayout.h"
#include "tray/TTaskbarIcon.h"

TForm1* Form1 = nullptr;

namespace {

constexpr int kTitleLength = 30;

}  // namespace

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
}

TForm1::~TForm1() {
  if (created_) FormDestroy(this);
  if (Application && Application->OnActivate.Object() == this) {
    Application->OnActivate = TNotifyEvent();
    Application->OnDeactivate = TNotifyEvent();
  }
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
    // Drawn in the skin's font like a name: in its code page, upper case.
    std::string text = AnsiCodePage::FromUnicode(tr("NO MEDIA PRESENT"));
    AnsiText::UpperInPlace(text);
    trackTitleText->SetText(text.c_str(), Canvas());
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
  const Row row = audioCD->paused    ? Row{QT_TR_NOOP("Velmora TRK %d: PAUSED"), pauseIcon.get()}
                  : audioCD->playing ? Row{QT_TR_NOOP("Velmora TRK %d: PLAYING"), playIcon.get()}
                                     : Row{QT_TR_NOOP("Velmora TRK %d: STOPPED"), stopIcon.get()};
  // The number goes in by replacing %d, never through printf: the format is the catalogue's.
  // The notification record holds the tip in the window's code page.
  QString tip = tr(row.format);
  tip.replace(QLatin1String("%d"), QString::number(audioCD->currentTrack));
  TaskbarIcon1->SetTip(AnsiCodePage::FromUnicode(tip));
  TaskbarIcon1->SetIcon(*row.icon);
}

void TForm1::AudioCDChange(TObject*) {
  if (BeforeRefresh) BeforeRefresh();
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
  emit Refreshed();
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

// ---- Qt events -------------------------------------------------------------------------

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

void TForm1::ApplySkinArchive(const QString& path) {
  LoadSkinArchive(path);  // an archive it cannot use raises here, before any slot changes
  SkinLayout::ReleaseSkinWidgets(*this);
  SkinLayout::LayoutSkinDirectory(*this, *this, Canvas(), [this] { SyncToggles(); });
  RepaintNow();
}

// Drops of a skin folder or archive: what they stand for is SkinPaths' business.
void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  SkinPaths::DragEnter(event);
}

void TForm1::dropEvent(QDropEvent* event) {
  SkinPaths::Drop(*this, event);
}

// ---- A later launch ----------------------------------------------------------------------

bool TForm1::SwitchDisc(const std::string& disc, const std::string& device, std::string& error) {
  if (!Services.switchDrive) {
    error = "this player cannot switch drives";
    return false;
  }
  // A disc that cannot be used leaves the one in use playing: stop only once the new one opens.
  if (!Services.switchDrive(disc, device, error, [this] {
        if (audioCD->mediaPresent) StopCD();
      }))
    return false;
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
