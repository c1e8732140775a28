// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AnsiText.h"

#include <array>

namespace {

// Upper-cases single-byte text through a table built at compile time, which starts as the identity
// so that bytes without a rule stay unchanged.
constexpr std::array<unsigned char, 256> makeUpperTable() {
  std::array<unsigned char, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i);
  for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<unsigned char>(c - 0x20);
  for (int c = 0xE0; c <= 0xFE; ++c)
    if (c != 0xF7) t[c] = static_cast<unsigned char>(c - 0x20);
  t[0x9A] = 0x8A;
  t[0x9C] = 0x8C;
  t[0x9E] = 0x8E;
  t[0xFF] = 0x9F;
  return t;
}
constexpr std::array<unsigned char, 256> kUpper = makeUpperTable();

}  // namespace

unsigned char AnsiText::Upper(unsigned char c) {
  return kUpper[c];
}

void AnsiText::UpperInPlace(std::string& text) {
  // The cast keeps the index within 0..255: where char is signed, byte 0xE9 would otherwise be
  // -23.
  for (char& c : text) c = static_cast<char>(kUpper[static_cast<unsigned char>(c)]);
}

void AnsiText::UpperAsciiInPlace(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
}
