// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/vcl/Exception.h"
#include "skin/SkinBitmapSet.h"
#include "skin/SkinLayout.h"
#include "skin/SkinWidgets.h"
#include "tests/skin/SkinTestSupport.h"

namespace {

QString RealSkinsDir() {
  const char* shared = std::getenv("VELMORA_SHARED_DIR");
  if (!shared || !*shared) return {};
  const QString dir = QString::fromLocal8Bit(shared) + "/realskins/skins";
  return QDir(dir).exists() ? dir : QString();
}

// Width and height a BMP header declares, read on its own here so that a wrong size in the
// slot cannot hide behind the decoder under test. False when the header is not one we know.
bool DeclaredSize(const QString& path, int& w, int& h) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray b = f.read(26);
  if (b.size() < 26 || b[0] != 'B' || b[1] != 'M') return false;
  const auto* p = reinterpret_cast<const uchar*>(b.constData());
  const quint32 headerSize = qFromLittleEndian<quint32>(p + 14);
  if (headerSize == 12) {
    w = qFromLittleEndian<quint16>(p + 18);
    h = qFromLittleEndian<quint16>(p + 20);
  } else {
    w = qFromLittleEndian<qint32>(p + 18);
    h = std::abs(qFromLittleEndian<qint32>(p + 22));
  }
  return true;
}

TBitmap& SlotAt(SkinBitmapSet& s, int i) {
  TBitmap* const bySlot[] = {&s.cbuttons, &s.main,    &s.monoster, &s.numbers,  &s.playpaus,
                             &s.posbar,   &s.shufrep, &s.text,     &s.titlebar, &s.volume};
  return *bySlot[i];
}

// Paints everything the main window paints with the skin-directory layout, including every
// character code, so that an out-of-image read would show under the sanitizers.
void PaintAll(SkinWidgets& w, TCanvas* canvas) {
  std::string all;
  for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
  for (size_t from = 0; from < all.size(); from += 30)
    w.trackTitleText->SetText(all.c_str() + from, canvas);
  w.minutesDisplay->SetText("05", canvas);
  w.secondsDisplay->SetText("9 ", canvas);
  for (TArea* a : {w.closeButton.get(), w.shadeButton.get(), w.minimizeButton.get(),
                   w.prevButton.get(), w.playButton.get(), w.pauseButton.get(), w.stopButton.get(),
                   w.nextButton.get(), w.ejectButton.get(), w.stereoIndicator.get(),
                   w.monoIndicator.get(), w.playListButton.get(), w.titleBar.get()}) {
    a->DrawPressed(canvas);
    a->DrawNormal(canvas);
  }
  for (TAreaX* a : {w.shuffleButton.get(), w.repeatButton.get(), w.playStatusIndicator.get()}) {
    a->DrawOff(canvas);
    a->DrawOffPressed(canvas);
    a->DrawOn(canvas);
    a->DrawOnPressed(canvas);
  }
  for (TSlideArea* s : {w.positionBar.get(), w.volumeKnob.get()})
    for (int v : {0, 33, 100}) {
      s->SetValue(v, canvas);
      s->PressAt(s->left + 3, s->top + 1, canvas);
    }
}

TEST(RealSkinsTest, EveryFolderLoadsOrFailsClearly) {
  const QString root = RealSkinsDir();
  if (root.isEmpty()) GTEST_SKIP() << "VELMORA_SHARED_DIR/realskins absent";
  const QStringList skins = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  ASSERT_FALSE(skins.isEmpty());
  int failed = 0;
  for (const QString& name : skins) {
    SCOPED_TRACE(name.toStdString());
    const QString folder = root + "/" + name + "/";
    SkinBitmapSet set;
    FillCodedBuiltInSizes(set);
    std::string outcome = "loaded";
    int failedSlot = 10;
    try {
      set.LoadSkinDirectory(folder);
    } catch (const Exception& e) {
      ++failed;
      outcome = std::string("Exception: ") + e.what();
      EXPECT_FALSE(std::string(e.what()).empty());
      // The message names the file; find which slot stopped the load.
      for (int i = 0; i < 10; ++i) {
        const QString file = SkinBitmapSet::FindFile(QDir(folder).entryList(QDir::Files),
                                                     SkinBitmapSet::FileNames()[i]);
        if (!file.isNull() && std::string(e.what()).find(file.toStdString()) != std::string::npos) {
          failedSlot = i;
          break;
        }
      }
      EXPECT_LT(failedSlot, 10) << "the message names no skin file: " << e.what();
    }
    // Slots before the failure hold their file at its declared size; missing files and the
    // slots from the failure on keep the stand-in images.
    const QStringList entries = QDir(folder).entryList(QDir::Files);
    for (int i = 0; i < 10; ++i) {
      const QString file = SkinBitmapSet::FindFile(entries, SkinBitmapSet::FileNames()[i]);
      TBitmap& slot = SlotAt(set, i);
      if (file.isNull() || i >= failedSlot) {
        EXPECT_EQ(Decode(slot.Canvas()->Pixel(0, 0)).tag, i + 1) << "slot " << i;
        continue;
      }
      int w = 0, h = 0;
      if (DeclaredSize(folder + file, w, h)) {
        EXPECT_EQ(slot.Width(), w) << file.toStdString();
        EXPECT_EQ(slot.Height(), h) << file.toStdString();
      }
    }
    Window window;
    SkinWidgets widgets;
    SkinLayout::LayoutSkinDirectory(widgets, set, &window.canvas, {});
    PaintAll(widgets, &window.canvas);
    std::cout << "[ skin     ] " << name.toStdString() << ": " << outcome << "\n";
  }
  std::cout << "[ skin     ] " << failed << " of " << skins.size() << " folders fail\n";
}

}  // namespace
