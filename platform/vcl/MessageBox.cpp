// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/MessageBox.h"

#include <QMessageBox>

#include "platform/vcl/ModalScope.h"

namespace {

// Shows a modal message box and turns the button pressed into an ID answer, or passes the whole
// request to a replacement function when one is set. The replacement sits in a function-local
// static that SetMessageBoxHook writes and ShowMessageBox reads on each call. Masks split
// `buttons`: the low four bits choose the buttons, the next four the icon.
MessageBoxHook& hook() {
  static MessageBoxHook h;
  return h;
}

QMessageBox::Icon iconFor(unsigned buttons) {
  // The icon is a number held in bits 4 to 7, not a set of flags: MB_ICONWARNING (0x30) has the
  // bits of both MB_ICONERROR and MB_ICONQUESTION, so the field must be compared whole.
  switch (buttons & 0xF0) {
    case MB_ICONERROR:
      return QMessageBox::Critical;
    case MB_ICONQUESTION:
      return QMessageBox::Question;
    case MB_ICONWARNING:
      return QMessageBox::Warning;
    case MB_ICONINFORMATION:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

}  // namespace

void SetMessageBoxHook(MessageBoxHook h) {
  hook() = std::move(h);
}

int ShowMessageBox(const std::string& text, const std::string& caption, unsigned buttons) {
  const ModalScope waiting;  // a test's box waits as the real one does
  if (hook()) return hook()(text, caption, buttons);
  // No parent: the box belongs to no window, as the callers ask.
  QMessageBox box(iconFor(buttons), QString::fromStdString(caption), QString::fromStdString(text));
  switch (buttons & 0xF) {
    case MB_OKCANCEL:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      box.setEscapeButton(QMessageBox::Cancel);
      break;
    case MB_YESNO:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setEscapeButton(QMessageBox::No);
      break;
    default:
      box.setStandardButtons(QMessageBox::Ok);
      box.setEscapeButton(QMessageBox::Ok);
      break;
  }
  switch (box.exec()) {
    case QMessageBox::Ok:
      return IDOK;
    case QMessageBox::Yes:
      return IDYES;
    case QMessageBox::No:
      return IDNO;
    default:
      return (buttons & 0xF) == MB_OK ? IDOK : IDCANCEL;
  }
}
