// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

class AudioSink;
class Clock;

// The sound output named by preference: "pulse" (the sound server), "alsa" (the "default"
// device), "null" (silent, real-time), or "auto", which tries them in that order (a named one
// goes first, the others follow). Returns at once and never fails: the connection is made in
// the background (ResilientSink), playback keeps real time silently until sound is there and
// whenever it goes away again, and it is retried about once a second. What went wrong on the
// first attempt is said once on stderr (AwaitFirstAttempt gives that line to tools and
// tests); warning is kept for callers and is always empty now. Time while silent comes from
// clock (the two-argument form uses the steady system clock). With connectLater the background
// connection starts only when the sink's Connect is called: a program that is starting calls
// it once its window is up, so that loading the sound libraries and the server's round trips
// do not compete with the start.
std::unique_ptr<AudioSink> OpenAudioSink(const std::string& preference, std::string& warning,
                                         Clock& clock, bool connectLater = false);
std::unique_ptr<AudioSink> OpenAudioSink(const std::string& preference, std::string& warning);
