#include "tests/app/FormFixture.h"

#include <QApplication>
#include <ostream>

#include "app/PlayerServices.h"
#include "app/Startup.h"
#include "cd/TAudioCD.h"
#include "platform/vcl/MessageBox.h"
#include "windows/TForm2.h"
#include "windows/THelpAbout.h"
#include "windows/TPlayListForm.h"

std::ostream& operator<<(std::ostream& os, const Source& s) {
  return os << "slot " << s.slot << " (" << s.x << ", " << s.y << ")";
}

QImage CellCoded(int slot, int width, int height) {
  QImage img(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      img.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, (slot << 2) | ((x >> 8) << 1) | (y >> 8)));
  return img;
}

void FormTest::SetUp() {
  app = std::make_unique<TApplication>();
  Application = app.get();
  SetMessageBoxHook([this](const std::string& text, const std::string&, unsigned) {
    boxes.push_back(text);
    return 1;
  });
  Services = PlayerServices{};
  Services.mci = &mci;
  Services.aux = &aux;
  Services.shell = &shell;
  aux.volume = 0;
}

void FormTest::TearDown() {
  Startup::DestroyForms();
  form = nullptr;
  SetMessageBoxHook({});
  Services = PlayerServices{};
  app.reset();
}

void FormTest::Create(std::vector<std::string> arguments) {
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
  for (const SlotImage& s : images) (form->*s.bitmap).SetImage(CellCoded(s.slot, s.w, s.h));
  form->FormPaint();
}

void FormTest::Poll() {
  form->audioCD->Poll(nullptr);
}

Source FormTest::At(int x, int y) const {
  const QRgb c = form->Surface().pixel(x, y);
  const int b = qBlue(c);
  return Source{b >> 2, qRed(c) | (((b >> 1) & 1) << 8), qGreen(c) | ((b & 1) << 8)};
}

namespace {
void sendMouse(QWidget* w, QEvent::Type t, QPoint p, Qt::MouseButton b, Qt::MouseButtons held) {
  QMouseEvent e(t, QPointF(p), QPointF(w->mapToGlobal(p)), b, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}
}  // namespace

void FormTest::Press(int x, int y, Qt::MouseButton b) {
  sendMouse(form, QEvent::MouseButtonPress, {x, y}, b, b);
}
void FormTest::MoveTo(int x, int y, Qt::MouseButtons held) {
  sendMouse(form, QEvent::MouseMove, {x, y}, Qt::NoButton, held);
}
void FormTest::Release(int x, int y, Qt::MouseButton b) {
  sendMouse(form, QEvent::MouseButtonRelease, {x, y}, b, Qt::NoButton);
}
void FormTest::KeyUp(TWord key, TShiftState shift) {
  form->FormKeyUp(form, key, shift);
}
