#include "platform/audio/OpenAudioSink.h"

#include <cstdio>
#include <vector>

#include "platform/audio/AlsaSink.h"
#include "platform/audio/AudioSink.h"
#include "platform/audio/NullSink.h"
#include "platform/audio/PulseSink.h"
#include "platform/audio/SystemClock.h"

namespace {

struct Backend {
  const char* name;
  std::unique_ptr<AudioSink> (*make)();
};

// The order "auto" tries them in; the null sink comes after all of these.
const Backend kBackends[] = {
    {"pulse", [] { return std::unique_ptr<AudioSink>(std::make_unique<PulseSink>()); }},
    {"alsa", [] { return std::unique_ptr<AudioSink>(std::make_unique<AlsaSink>()); }},
};

const char kNothingOpened[] = "velmora: no sound device or server; playing silently";

}  // namespace

std::unique_ptr<AudioSink> OpenAudioSink(const std::string& preference, std::string& warning,
                                         Clock& clock) {
  warning.clear();
  if (preference == "null") return std::make_unique<NullSink>(clock);

  // A named back end goes first; the others follow in the usual order, in case it fails.
  std::vector<const Backend*> order;
  for (const Backend& b : kBackends) {
    if (preference == b.name) order.push_back(&b);
  }
  const bool named = !order.empty();
  for (const Backend& b : kBackends) {
    if (preference != b.name) order.push_back(&b);
  }

  // Why the output asked for is not the one used; empty for "auto".
  std::string trouble;
  if (!named && preference != "auto") trouble = "unknown sound output \"" + preference + "\"";
  for (const Backend* b : order) {
    std::unique_ptr<AudioSink> sink = b->make();
    std::string error;
    if (sink->Open(error)) {
      if (!trouble.empty()) {
        warning = "velmora: " + trouble + "; using " + b->name;
        std::fprintf(stderr, "%s\n", warning.c_str());
      }
      return sink;
    }
    if (named && b == order.front())
      trouble = std::string("cannot use ") + b->name + " (" + error + ")";
  }
  warning = kNothingOpened;
  std::fprintf(stderr, "%s\n", warning.c_str());
  return std::make_unique<NullSink>(clock);
}

std::unique_ptr<AudioSink> OpenAudioSink(const std::string& preference, std::string& warning) {
  static SystemClock clock;
  return OpenAudioSink(preference, warning, clock);
}
