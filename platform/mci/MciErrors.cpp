// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mci/MciErrors.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// Maps result codes to fixed English texts through one table. Text does the search and hands out a
// pointer to a string literal, which stays valid for the whole run and must not be freed; Copy
// builds on it to fill a caller's buffer.
struct ErrorEntry {
  unsigned code;
  const char* text;
};

// Rows are found by code, not by place, so their order is free, but a code without a row counts as
// unknown. The 512 below is typed out and has to follow kMaxCommandLength by hand.
constexpr ErrorEntry kErrors[] = {
    {kMciOk, "The command succeeded."},
    {kMciEmptyCommand, "The command is empty."},
    {kMciCommandTooLong, "The command is longer than 512 characters."},
    {kMciUnknownCommand,
     "Unknown command; the commands are open, close, play, pause, resume, stop, seek, set, "
     "status and info."},
    {kMciMissingDevice, "The command names no device."},
    {kMciUnknownDevice, "Unknown device; the only device is \"cdaudio\"."},
    {kMciNotOpen, "The device is not open; send \"open cdaudio\" first."},
    {kMciAlreadyOpen, "The device is already open; open it \"shareable\" to open it again."},
    {kMciUnknownKeyword, "The command has a word that is not one of its keywords."},
    {kMciMissingParameter, "The command is incomplete: a keyword or a value is missing."},
    {kMciTrailingWords, "The command has unexpected words at its end."},
    {kMciDuplicateKeyword, "The command gives the same keyword twice."},
    {kMciBadNumber, "A number or position is malformed."},
    {kMciOutOfRange, "A number or position is out of range."},
    {kMciNoSuchTrack, "The disc has no track of that number."},
    {kMciDoorOpen, "The drive door is open."},
    {kMciNoDisc, "There is no disc in the drive."},
    {kMciUnreadableDisc, "The disc's table of contents cannot be read."},
    {kMciDataTrack, "The range to play starts on or runs into a data track."},
    {kMciNotPaused, "The device is not paused."},
    {kMciDoorFailed, "The drive door did not move."},
    {kMciPlayFailed, "Playback could not be started."},
};

}  // namespace

const char* MciErrors::Text(unsigned code) {
  const auto* it = std::find_if(std::begin(kErrors), std::end(kErrors),
                                [code](const ErrorEntry& e) { return e.code == code; });
  return it == std::end(kErrors) ? nullptr : it->text;
}

bool MciErrors::Copy(unsigned code, char* text, std::size_t size) {
  const char* found = Text(code);
  // Without a usable buffer the call still tells whether the code is known.
  if (text == nullptr || size == 0) return found != nullptr;
  const char* source = found ? found : "";
  // One byte is kept for the terminator: size 8 turns the kMciOk text into "The com", and size 1
  // leaves just the terminator. The check above keeps size - 1 from wrapping at 0.
  const std::size_t n = std::min(std::strlen(source), size - 1);
  std::memcpy(text, source, n);
  text[n] = '\0';
  return found != nullptr;
}
