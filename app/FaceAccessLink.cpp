// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FaceAccessLink.h"

#include <QCoreApplication>
#include <algorithm>

#include "access/FaceAccessibility.h"
#include "app/TForm1.h"
#include "cd/TAudioCD.h"
#include "platform/vcl/AnsiCodePage.h"
#include "platform/vcl/TApplication.h"

namespace {

// A text the screen reader speaks, in the user's language.
std::string text(const char* english) {
  // The context must be the one in the QT_TRANSLATE_NOOP marks below; a lookup under another
  // context finds no translation and returns the English text. The result is UTF-8.
  return QCoreApplication::translate("FaceAccessLink", english).toStdString();
}

// The face rectangle of a widget, right and bottom exclusive as the widget keeps them.
template <auto Member>
QRect rectOf(const SkinWidgets& w) {
  // The member is a template argument, so each widget gets a plain function whose address fits the
  // kRects table. QRect wants a width and height: left 10 and right 34 give a width of 24.
  const auto& x = *(w.*Member);
  return QRect(x.left, x.top, x.right - x.left, x.bottom - x.top);
}

// The union is the bounding rectangle of both displays, so it also covers the gap between them.
QRect timeRect(const SkinWidgets& w) {
  return rectOf<&SkinWidgets::minutesDisplay>(w) | rectOf<&SkinWidgets::secondsDisplay>(w);
}

// Where each control sits: the widget that shows it, in FaceControl order.
QRect (*const kRects[FaceControls::kCount])(const SkinWidgets&) = {
    &rectOf<&SkinWidgets::prevButton>,
    &rectOf<&SkinWidgets::playButton>,
    &rectOf<&SkinWidgets::pauseButton>,
    &rectOf<&SkinWidgets::stopButton>,
    &rectOf<&SkinWidgets::nextButton>,
    &rectOf<&SkinWidgets::ejectButton>,
    &rectOf<&SkinWidgets::playListButton>,
    &rectOf<&SkinWidgets::minimizeButton>,
    &rectOf<&SkinWidgets::closeButton>,
    &rectOf<&SkinWidgets::shuffleButton>,
    &rectOf<&SkinWidgets::repeatButton>,
    &rectOf<&SkinWidgets::positionBar>,
    &rectOf<&SkinWidgets::volumeKnob>,
    &rectOf<&SkinWidgets::trackTitleText>,
    &timeRect,
    &rectOf<&SkinWidgets::playStatusIndicator>,
};

// Drops trailing spaces only. base() points just past the last other character, so "AB  " is
// erased from index 2; a text of spaces alone becomes empty.
std::string trimmed(std::string s) {
  s.erase(std::find_if(s.rbegin(), s.rend(), [](char c) { return c != ' '; }).base(), s.end());
  return s;
}

}  // namespace

FaceAccessLink::FaceAccessLink(TForm1& form)
    : form_(form), access_(std::make_unique<FaceAccessibility>(*this, &form)) {
  // The lambda holds this while the connection's context is the window, so the connection would
  // outlast the link if the destructor did not cut it.
  refreshed_ = QObject::connect(&form, &TForm1::Refreshed, &form, [this] { Changed(); });
  // Done last, when access_ already exists, because the hooks forward to it without a check.
  form.SetFaceHooks(this);
}

FaceAccessLink::~FaceAccessLink() {
  // The hooks and the signal are both cut in the body, before the members are destroyed, so the
  // window cannot reach access_ while it goes away.
  form_.SetFaceHooks(nullptr);
  QObject::disconnect(refreshed_);
}

void FaceAccessLink::TabPressed(bool forward) {
  access_->TabPressed(forward);
}

bool FaceAccessLink::KeyPressed(int key, bool autoRepeat) {
  return access_->KeyPressed(key, autoRepeat);
}

void FaceAccessLink::PaintFrame(QPainter& painter) const {
  access_->PaintFrame(painter);
}

// Reached in two ways: as the window's hook after a command, and from its Refreshed signal.
void FaceAccessLink::Changed() {
  access_->Changed();
}

QRect FaceAccessLink::FaceRect(FaceControl control) const {
  // The rectangle is read from the widgets on each call and not cached, so it follows their
  // current bounds. The table must stay in IndexOf's order.
  return kRects[FaceControls::IndexOf(control)](form_);
}

QRect FaceAccessLink::WindowRect(const QRect& faceRect) const {
  return form_.Scale().LogicalRect(faceRect);
}

bool FaceAccessLink::Checked(FaceControl control) const {
  if (control == FaceControl::Shuffle) return form_.audioCD->shuffle;
  if (control == FaceControl::Repeat) return form_.audioCD->repeat;
  return false;
}

int FaceAccessLink::Value(FaceControl control) const {
  if (control == FaceControl::Position) return form_.positionBar->value;
  if (control == FaceControl::Volume) return form_.volumeKnob->value;
  return 0;
}

std::string FaceAccessLink::Text(FaceControl control) const {
  const TAudioCD& cd = *form_.audioCD;
  switch (control) {
    case FaceControl::Title: {
      if (!cd.mediaPresent) return text(QT_TRANSLATE_NOOP("FaceAccessLink", "No media present"));
      // currentTrack counts from 1 and the vector from 0. A track number outside the list gives an
      // empty text instead of a read past the vector.
      const int index = cd.currentTrack - 1;
      if (index < 0 || index >= static_cast<int>(cd.tracks.size())) return std::string();
      // The title is kept in the skin font's code page; a screen reader gets Unicode.
      const std::string& title = cd.tracks[static_cast<std::size_t>(index)]->title;
      return AnsiCodePage::ToUnicode(trimmed(title)).toStdString();
    }
    case FaceControl::Time: {
      const std::string minutes = trimmed(form_.minutesDisplay->text);
      const std::string seconds = trimmed(form_.secondsDisplay->text);
      // Empty only when both displays are blank; with just one blank the colon stays, as in ":05".
      if (minutes.empty() && seconds.empty()) return std::string();
      return minutes + ":" + seconds;
    }
    case FaceControl::State:
      if (!cd.mediaPresent) return text(QT_TRANSLATE_NOOP("FaceAccessLink", "No disc"));
      // Paused counts only together with playing; a paused flag without it is reported as stopped.
      if (cd.playing && cd.paused) return text(QT_TRANSLATE_NOOP("FaceAccessLink", "Paused"));
      return cd.playing ? text(QT_TRANSLATE_NOOP("FaceAccessLink", "Playing"))
                        : text(QT_TRANSLATE_NOOP("FaceAccessLink", "Stopped"));
    default:
      return std::string();
  }
}

void FaceAccessLink::releaseAt(FaceControl control) {
  // The centre is in face coordinates, without the window's scale, and is taken from the control's
  // current rectangle.
  const QPoint c = FaceRect(control).center();
  HandlerGuard([&] { form_.FormMouseUp(&form_, mbLeft, ssLeft, c.x(), c.y()); });
}

void FaceAccessLink::Press(FaceControl control) {
  // Sliders and texts are ignored here; the position bar and the volume knob are operated through
  // SetValue.
  const FaceControlKind kind = FaceControls::Row(control).kind;
  if (kind != FaceControlKind::Button && kind != FaceControlKind::Toggle) return;
  releaseAt(control);
}

void FaceAccessLink::SetValue(FaceControl control, int value) {
  // Only these two controls have a slider; a value for another control is dropped. Values outside
  // the range are clamped, so 130 becomes 100.
  TSlideArea* slider = control == FaceControl::Position ? form_.positionBar.get()
                       : control == FaceControl::Volume ? form_.volumeKnob.get()
                                                        : nullptr;
  if (!slider) return;
  // The thumb or knob put at the value, as a press there does; then released there.
  slider->SetValue(std::clamp(value, 0, 100), form_.Canvas());
  releaseAt(control);
}

void FaceAccessLink::RepaintFace(const QRect& faceRect) {
  // Converts from face to logical pixels, then queues a repaint of that area.
  form_.update(form_.Scale().LogicalRect(faceRect));
}
