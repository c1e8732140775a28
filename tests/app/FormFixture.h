#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QMouseEvent>
#include <memory>
#include <string>

#include "app/TForm1.h"
#include "platform/shell/FakeShellNotify.h"
#include "platform/vcl/TApplication.h"
#include "tests/app/FakeAux.h"
#include "tests/app/FakeMci.h"

// Where a pixel of the window came from, for a cell-coded skin: every pixel of every slot has
// its own colour, so one read names the slot and the source pixel.
struct Source {
  int slot;  // 1 cbuttons ... 10 volume; 0 for a pixel no skin image produced
  int x, y;
  friend bool operator==(const Source&, const Source&) = default;
};
std::ostream& operator<<(std::ostream& os, const Source& s);

// Slots by number, in slot order.
enum Slot {
  kCbuttons = 1,
  kMain,
  kMonoster,
  kNumbers,
  kPlaypaus,
  kPosbar,
  kShufrep,
  kText,
  kTitlebar,
  kVolume
};

QImage CellCoded(int slot, int width, int height);

// A main window over fakes: a scripted CD device, one CD aux line and a recording tray.
class FormTest : public testing::Test {
 public:  // the key table's cases read the fixture
  void SetUp() override;
  void TearDown() override;

  // Builds Form1 (FormCreate runs inside) with the given arguments, then swaps every slot's
  // image for a cell-coded one and repaints.
  void Create(std::vector<std::string> arguments = {});
  void CodeSkin();
  Source At(int x, int y) const;

  void Poll();
  void Press(int x, int y, Qt::MouseButton b = Qt::LeftButton);
  void MoveTo(int x, int y, Qt::MouseButtons held = Qt::LeftButton);
  void Release(int x, int y, Qt::MouseButton b = Qt::LeftButton);
  void KeyUp(TWord key, TShiftState shift = 0);

  std::unique_ptr<TApplication> app;
  FakeMci mci;
  FakeAux aux;
  FakeShellNotify shell;
  TForm1* form = nullptr;
  std::vector<std::string> boxes;  // texts of message boxes shown
};
