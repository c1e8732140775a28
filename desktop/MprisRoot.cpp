// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/MprisRoot.h"

#include "desktop/MprisHost.h"

// Passes the root interface's calls on to the host; Raise and Quit go through Command, which
// refuses them while a dialog is open.
MprisRoot::MprisRoot(QObject* parent, MprisHost& host)
    : QDBusAbstractAdaptor(parent), host_(host) {}

QString MprisRoot::DesktopEntry() const {
  return host_.DesktopEntry();
}

void MprisRoot::Raise() {
  host_.Command([&] { host_.Link().RaiseWindow(); });
}

void MprisRoot::Quit() {
  host_.Command([&] { host_.Link().QuitPlayer(); });
}
