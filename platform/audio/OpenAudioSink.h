#pragma once

#include <memory>
#include <string>

class AudioSink;
class Clock;

// Opens the sound output named by preference: "pulse" (the sound server), "alsa" (the
// "default" device), "null" (silent, real-time), or "auto", which tries them in that order.
// Never fails: when nothing opens, the null sink plays silently. Connection attempts give up
// after a short timeout, so this never hangs on a dead server.
// warning is empty, or one line saying what went wrong and what plays instead; it has already
// been written to stderr (callers must not print it again). The null sink is paced by clock
// (the two-argument form uses the steady system clock).
std::unique_ptr<AudioSink> OpenAudioSink(const std::string& preference, std::string& warning,
                                         Clock& clock);
std::unique_ptr<AudioSink> OpenAudioSink(const std::string& preference, std::string& warning);
