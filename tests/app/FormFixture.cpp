// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/app/FormFixture.h"

#include <QApplication>
#include <ostream>

#include "app/PlayerServices.h"
#include "app/Startup.h"
#include "cd/TAudioCD.h"
#include "windows/TForm2.h"
#include "windows/THelpAbout.h"
#include "windows/TPlayListForm.h"

void FormTest::SetUp() {
  // The application object exists before any form, and the global points at it for code that
  // reaches it through Application.
  app = std::make_unique<TApplication>();
  Application = app.get();
  Install();
}

void FormTest::TearDown() {
  // The forms go first, while the fakes are still installed: destroying the main window still
  // sends "close cdaudio" to the device. The application object outlives them all.
  Startup::DestroyForms();
  form = nullptr;
  Uninstall();
  app.reset();
}

void FormTest::Create(std::vector<std::string> arguments) {
  // Must precede CreateForm, because the arguments are scanned for "play" while Form1 is being
  // built.
  Services.arguments = std::move(arguments);
  Startup::CreateForm(Form1, "TForm1");
  form = Form1;
  CodeSkin();
}

void FormTest::CodeSkin() {
  struct SlotImage {
    TBitmap TForm1::*bitmap;
    int slot, w, h;
  };
  // A pointer to a member of a base is a pointer to a member of the derived class.
  const SlotImage images[] = {
      {&TForm1::cbuttons, kCbuttons, 136, 36}, {&TForm1::main, kMain, 275, 116},
      {&TForm1::monoster, kMonoster, 58, 24},  {&TForm1::numbers, kNumbers, 99, 13},
      {&TForm1::playpaus, kPlaypaus, 42, 9},   {&TForm1::posbar, kPosbar, 307, 10},
      {&TForm1::shufrep, kShufrep, 92, 85},    {&TForm1::text, kText, 155, 18},
      {&TForm1::titlebar, kTitlebar, 344, 87}, {&TForm1::volume, kVolume, 68, 433},
  };
  // The slot number becomes the tag in every pixel, which is what lets At tell which image a
  // window pixel was copied from.
  for (const SlotImage& s : images) (form->*s.bitmap).SetImage(CodedImage(s.w, s.h, s.slot));
  form->FormPaint();
}

void FormTest::Poll() {
  form->audioCD->Poll(nullptr);
}

CodedPixel FormTest::At(int x, int y) const {
  return Decode(FromQRgb(form->Surface().pixel(x, y)));
}

namespace {
void sendMouse(QWidget* w, QEvent::Type t, QPoint p, Qt::MouseButton b, Qt::MouseButtons held) {
  QMouseEvent e(t, QPointF(p), QPointF(w->mapToGlobal(p)), b, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}
}  // namespace

void FormTest::Press(int x, int y, Qt::MouseButton b) {
  // Qt's held set describes the state after the event, so a press includes its own button and a
  // release passes none.
  sendMouse(form, QEvent::MouseButtonPress, {x, y}, b, b);
}
void FormTest::MoveTo(int x, int y, Qt::MouseButtons held) {
  sendMouse(form, QEvent::MouseMove, {x, y}, Qt::NoButton, held);
}
void FormTest::Release(int x, int y, Qt::MouseButton b) {
  sendMouse(form, QEvent::MouseButtonRelease, {x, y}, b, Qt::NoButton);
}
void FormTest::KeyUp(TWord key, TShiftState shift) {
  // Calls the handler directly, without a Qt key event, so focus and Qt's key translation play no
  // part.
  form->FormKeyUp(form, key, shift);
}
