// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Whether a sound output could open now, found without the sound libraries, so that retrying
// one that is not there costs a few system calls instead of a client library's main loop,
// thread, context and configuration each time. The server: the socket this session's server
// would listen on (PULSE_SERVER, else the runtime folder's pulse/native) is tried with a bare
// connect. ALSA: a playback device node exists.
// Contract: any thread; returns at once. False only when the output certainly cannot open.
class OutputProbe {
 public:
  // False when the socket is not there or refuses; true when it answers, when the address is
  // not a local socket, or when a client.conf names a server (the library decides then).
  static bool ServerMayAnswer();
  // False when /dev/snd holds no playback device.
  static bool AlsaDeviceExists();
  // The local socket the server of this session listens on, or empty when not known here.
  static std::string SocketPath();
};
