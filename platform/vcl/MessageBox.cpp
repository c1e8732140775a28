#include "platform/vcl/MessageBox.h"

#include <QMessageBox>

namespace {
MessageBoxHook& hook() {
  static MessageBoxHook h;
  return h;
}
}  // namespace

void SetMessageBoxHook(MessageBoxHook h) { hook() = std::move(h); }

int ShowMessageBox(const std::string& text, const std::string& caption, unsigned buttons) {
  if (hook()) return hook()(text, caption, buttons);
  QMessageBox box(QMessageBox::NoIcon, QString::fromLocal8Bit(caption.c_str()),
                  QString::fromLocal8Bit(text.c_str()));
  if (buttons & MB_ICONERROR) box.setIcon(QMessageBox::Critical);
  if ((buttons & 0xF) == MB_OKCANCEL) {
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
  } else {
    box.setStandardButtons(QMessageBox::Ok);
  }
  return box.exec() == QMessageBox::Cancel ? IDCANCEL : IDOK;
}
