// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRgb>

#include "tools/skingen/Palette.h"

// The colour roles of the built-in artwork, all taken from the shared palette's ramps.
namespace SkinColors {

inline QRgb G(int level) {
  return Palette::Grey(level);
}
inline QRgb A(int level) {
  return Palette::Amber(level);
}

// Body and frame.
inline QRgb Outline() {
  return G(2);
}
inline QRgb Body() {
  return G(14);
}
inline QRgb BodyLight() {
  return G(25);
}
inline QRgb BodyShade() {
  return G(7);
}
inline QRgb Engrave() {
  return G(6);
}
inline QRgb EngraveLight() {
  return G(23);
}

// The recessed trays the buttons sit in.
inline QRgb Tray() {
  return G(5);
}
inline QRgb TrayDark() {
  return G(3);
}
inline QRgb TrayLight() {
  return G(24);
}

// The display: warm amber on near-black glass.
inline QRgb Lcd() {
  return A(3);
}
inline QRgb LcdInk() {
  return A(46);
}
inline QRgb LcdHot() {
  return A(52);
}
inline QRgb LcdDim() {
  return A(12);
}
inline QRgb LcdFaint() {
  return A(8);
}
inline QRgb LcdLabel() {
  return A(22);
}

// Symbols on keycaps.
inline QRgb Symbol() {
  return G(50);
}
inline QRgb SymbolShadow() {
  return G(8);
}
inline QRgb SymbolLit() {
  return A(48);
}

}  // namespace SkinColors
