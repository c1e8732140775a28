// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Registers the embedded artwork (:/bitmaps/..., :/icons/...). Linking velmora_resources
// registers it already at start-up; calling this as well is harmless and keeps a linker
// that drops unreferenced objects from losing it.
void VelmoraInitResources();
