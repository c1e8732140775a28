// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/MainWindowLink.h"

// Defines the one shared pointer, null until start-up code sets it.
MainWindowLink* MainWindow = nullptr;
