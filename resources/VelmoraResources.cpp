// SPDX-License-Identifier: GPL-3.0-or-later
#include "resources/VelmoraResources.h"

#include <QtCore/qglobal.h>

// Q_INIT_RESOURCE cannot be used inside a namespace.
static void initArt() {
  Q_INIT_RESOURCE(velmora_art);
}

void VelmoraInitResources() {
  initArt();
}
