// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/FakePlayerServices.h"

#include "app/PlayerServices.h"
#include "platform/vcl/MessageBox.h"

// Points the global Services at this object's own fakes and logs message box texts, so Uninstall
// must run before the object is destroyed.
void FakePlayerServices::Install() {
  SetMessageBoxHook([this](const std::string& text, const std::string&, unsigned) {
    boxes.push_back(text);
    return 1;
  });
  Services = PlayerServices{};
  Services.mci = &mci;
  Services.aux = &aux;
  Services.shell = &shell;
}

void FakePlayerServices::Uninstall() {
  SetMessageBoxHook({});
  Services = PlayerServices{};
}
