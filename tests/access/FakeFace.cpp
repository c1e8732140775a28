// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/access/FakeFace.h"

namespace {

// Answers the face's questions from plain maps the tests fill, logs what is set, and writes each
// sink event as one line of text that starts with its kind and the control's row name.
std::string nameOf(FaceControl c) {
  return FaceControls::Row(c).name;
}

}  // namespace

QRect FakeFace::FaceRect(FaceControl control) const {
  // Spaced by index so that no two controls overlap: index 3 covers x 30 to 37, and index 4 starts
  // at 40.
  const int i = static_cast<int>(FaceControls::IndexOf(control));
  return QRect(10 * i, 5, 8, 6);
}

int FakeFace::Value(FaceControl control) const {
  // A lookup that adds no entry; an unset control reads as 0.
  const auto it = values.find(control);
  return it == values.end() ? 0 : it->second;
}

std::string FakeFace::Text(FaceControl control) const {
  const auto it = texts.find(control);
  return it == texts.end() ? std::string() : it->second;
}

void FakeFace::SetValue(FaceControl control, int value) {
  // Kept as given, out of range too: what reaches the window is what the caller sent.
  set.emplace_back(control, value);
  // Later reads see the new value, while the list above keeps every setting in order.
  values[control] = value;
}

void RecordingSink::Focus(FaceControl control) {
  events.push_back("focus " + nameOf(control));
}

void RecordingSink::NameChanged(FaceControl control) {
  events.push_back("name " + nameOf(control));
}

void RecordingSink::CheckedChanged(FaceControl control, bool checked) {
  events.push_back("checked " + nameOf(control) + (checked ? " 1" : " 0"));
}

void RecordingSink::ValueChanged(FaceControl control, int value) {
  events.push_back("value " + nameOf(control) + " " + std::to_string(value));
}
