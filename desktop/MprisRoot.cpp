#include "desktop/MprisRoot.h"

#include "desktop/MprisService.h"

MprisRoot::MprisRoot(MprisService* service) : QDBusAbstractAdaptor(service), service_(service) {}

QString MprisRoot::DesktopEntry() const {
  return service_->DesktopEntry();
}

void MprisRoot::Raise() {
  service_->Link().RaiseWindow();
}

void MprisRoot::Quit() {
  service_->Link().QuitPlayer();
}
