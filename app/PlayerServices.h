// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <vector>

class AuxDevices;
class Mci;
class ShellNotify;

// What the main window reaches below itself. main fills it from the command line before any
// window exists; tests fill it with fakes. The objects outlive every window.
struct PlayerServices {
  Mci* mci = nullptr;
  AuxDevices* aux = nullptr;
  ShellNotify* shell = nullptr;
  // The arguments that the main window scans for "PLAY": everything on the command line
  // after the program's name except our own options and their values.
  std::vector<std::string> arguments;
  // Replaces the drive in use with the disc image DISC or the drive DEVICE, calling STOP once
  // the new one has opened and before it takes the old one's place (see
  // PlatformStack::SwitchDrive); empty where the player cannot switch.
  std::function<bool(const std::string& disc, const std::string& device, std::string& error,
                     const std::function<void()>& stop)>
      switchDrive;
  // --scale: the main window's face scale, 1 to 4; 0 takes it from the screen.
  int scale = 0;
};

extern PlayerServices Services;
