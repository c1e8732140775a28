// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QMouseEvent>
#include <memory>
#include <string>

#include "app/TForm1.h"
#include "platform/vcl/TApplication.h"
#include "tests/support/CodedImages.h"
#include "tests/support/FakePlayerServices.h"

// A main window over fakes: a scripted CD device, one CD aux line and a recording tray.
class FormTest : public testing::Test, public FakePlayerServices {
 public:  // the key table's cases read the fixture
  void SetUp() override;
  void TearDown() override;

  // Builds Form1 (FormCreate runs inside) with the given arguments, then swaps every slot's
  // image for a cell-coded one and repaints.
  void Create(std::vector<std::string> arguments = {});
  void CodeSkin();
  // Where a pixel of the window came from: each slot's image is coded with its slot as the
  // tag (kCbuttons ... kVolume), so one read names the slot and the source pixel; tag 0 is a
  // pixel no skin image produced.
  CodedPixel At(int x, int y) const;

  void Poll();
  void Press(int x, int y, Qt::MouseButton b = Qt::LeftButton);
  void MoveTo(int x, int y, Qt::MouseButtons held = Qt::LeftButton);
  void Release(int x, int y, Qt::MouseButton b = Qt::LeftButton);
  void KeyUp(TWord key, TShiftState shift = 0);

  std::unique_ptr<TApplication> app;
  TForm1* form = nullptr;
};
