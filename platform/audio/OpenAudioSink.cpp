// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/OpenAudioSink.h"

#include <vector>

#include "platform/audio/AudioSink.h"
#include "platform/audio/NullSink.h"
#include "platform/audio/OutputProbe.h"
#include "platform/audio/ResilientSink.h"
#include "platform/audio/SoundModule.h"
#include "platform/audio/SystemClock.h"

namespace {

// The order "auto" tries them in; silent real time comes after all of these.
const ResilientSink::Output kBackends[] = {
    {"pulse", [](std::string& error) { return SoundModule::Make("pulse", error); },
     &OutputProbe::ServerMayAnswer},
    {"alsa", [](std::string& error) { return SoundModule::Make("alsa", error); },
     &OutputProbe::AlsaDeviceExists},
};

}  // namespace

std::unique_ptr<AudioSink> OpenAudioSink(const std::string& preference, std::string& warning,
                                         Clock& clock, bool connectLater) {
  warning.clear();
  if (preference == "null") return std::make_unique<NullSink>(clock);

  // A named back end goes first; the others follow in the usual order, in case it fails.
  std::vector<ResilientSink::Output> order;
  for (const ResilientSink::Output& b : kBackends) {
    if (preference == b.name) order.push_back(b);
  }
  const bool named = !order.empty();
  for (const ResilientSink::Output& b : kBackends) {
    if (preference != b.name) order.push_back(b);
  }
  std::string trouble;
  if (!named && preference != "auto") trouble = "unknown sound output \"" + preference + "\"";
  return std::make_unique<ResilientSink>(std::move(order), clock, named, std::move(trouble),
                                         connectLater);
}

std::unique_ptr<AudioSink> OpenAudioSink(const std::string& preference, std::string& warning) {
  static SystemClock clock;
  return OpenAudioSink(preference, warning, clock);
}
