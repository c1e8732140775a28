// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's pointer: press, move and release turned into press feedback, commands,
// slider drags and window drags, on the 275 x 116 face grid at any scale.
#include <QMenu>
#include <QMouseEvent>
#include <QWindow>
#include <cmath>

#include "app/TForm1.h"
#include "cd/TAudioCD.h"
#include "platform/vcl/NativeWindow.h"
#include "platform/vcl/TApplication.h"
#include "windows/TPlayListForm.h"

namespace {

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

}  // namespace

struct TForm1::HitRow {
  bool (*test)(SkinWidgets&, int, int, TCanvas*);
  bool volume;  // the row of volumeKnob: a move that hits it sets the volume at once
};

struct TForm1::ReleaseRow {
  bool (*contains)(const SkinWidgets&, int, int);
  void (TForm1::*action)();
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

// ---- Qt events -------------------------------------------------------------------------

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
