// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mci/MciPosition.h"

#include <cstdio>

#include "platform/drive/CdDrive.h"
#include "platform/mci/MciDisc.h"

namespace {

// Turns typed positions into sector numbers and sectors back into text. Parse checks syntax alone
// and needs no disc; Resolve then places the fields on one and relies on Parse having passed.
// Sectors count from 0, so the two-second lead-in is added or taken off here for msf and
// milliseconds positions, but not for tmsf ones or for lengths.
constexpr int kFramesPerSecond = CdDrive::kSectorsPerSecond;  // MSF frames are sectors
constexpr int kLeadInSectors = 2 * kFramesPerSecond;
// Nine digits top out at 999999999, which fits the int of ParseNumber and, taken as minutes, stays
// far within 64 bits in Sectors. Leading zeros count too.
constexpr std::size_t kMaxDigits = 9;  // keeps every field far from overflow

struct FormatRule {
  int minFields;
  int maxFields;
  int secondsField;  // index of the seconds field, -1 for none
};

FormatRule RuleFor(MciTimeFormat format) {
  switch (format) {
    case MciTimeFormat::Tmsf:
      return {1, 4, 2};
    case MciTimeFormat::Msf:
      return {1, 3, 1};
    case MciTimeFormat::Milliseconds:
      break;
  }
  return {1, 1, -1};
}

std::int64_t Sectors(std::int64_t m, std::int64_t s, std::int64_t f) {
  return (m * 60 + s) * kFramesPerSecond + f;
}

// Minutes do not roll over into hours. 10000 sectors give 10000 / 4500 = 2, 133 % 60 = 13 and
// 10000 % 75 = 25, written 02:13:25.
void AppendMsf(std::string& out, std::int64_t sectors) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld",
                static_cast<long long>(sectors / (60 * kFramesPerSecond)),
                static_cast<long long>(sectors / kFramesPerSecond % 60),
                static_cast<long long>(sectors % kFramesPerSecond));
  out += buf;
}

void AppendDecimal(std::string& out, std::int64_t value) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(value));
  out += buf;
}

}  // namespace

MciErrorCode MciPosition::Parse(MciTimeFormat format, std::string_view token, Fields& fields) {
  const FormatRule rule = RuleFor(format);
  fields = Fields{};
  std::size_t at = 0;
  while (true) {
    // Tested before each field is read, so a colon after the last permitted field is refused
    // whatever follows it. A colon ending the token earlier fails on digits == 0, as an empty
    // token does.
    if (fields.count == rule.maxFields) return kMciBadNumber;
    std::size_t digits = 0;
    std::int64_t value = 0;
    while (at < token.size() && token[at] >= '0' && token[at] <= '9') {
      if (++digits > kMaxDigits) return kMciOutOfRange;
      value = value * 10 + (token[at] - '0');
      ++at;
    }
    if (digits == 0) return kMciBadNumber;
    fields.value[fields.count++] = value;
    if (at == token.size()) break;
    if (token[at] != ':') return kMciBadNumber;
    ++at;
  }
  if (fields.count < rule.minFields) return kMciBadNumber;
  if (rule.secondsField >= 0) {
    if (fields.count > rule.secondsField && fields.value[rule.secondsField] > 59)
      return kMciOutOfRange;
    if (fields.count > rule.secondsField + 1 &&
        fields.value[rule.secondsField + 1] >= kFramesPerSecond)
      return kMciOutOfRange;
  }
  return kMciOk;
}

// Fields not written are zero, so tmsf "3" is the start of track 3. An empty disc gives
// kMciNoSuchTrack in tmsf, but the other formats read the first track and need a disc that has
// one. sector is set only on success.
MciErrorCode MciPosition::Resolve(MciTimeFormat format, const Fields& fields, const MciDisc& disc,
                                  int& sector) {
  const std::int64_t* v = fields.value;
  std::int64_t absolute = 0;
  switch (format) {
    case MciTimeFormat::Tmsf: {
      const int index = disc.IndexOf(static_cast<int>(v[0]));
      if (v[0] > 99 || index < 0) return kMciNoSuchTrack;
      const std::int64_t s = disc.Track(index).startSector + Sectors(v[1], v[2], v[3]);
      if (s > disc.TrackEnd(index)) return kMciOutOfRange;
      sector = static_cast<int>(s);
      return kMciOk;
    }
    case MciTimeFormat::Msf:
      absolute = Sectors(v[0], v[1], v[2]);
      break;
    case MciTimeFormat::Milliseconds:
      // Nearest sector, so that every position this device writes reads back as itself.
      absolute = (v[0] * kFramesPerSecond + 500) / 1000;
      break;
  }
  const std::int64_t s = absolute - kLeadInSectors;
  if (s < disc.FirstSector() || s > disc.LeadOut()) return kMciOutOfRange;
  sector = static_cast<int>(s);
  return kMciOk;
}

MciErrorCode MciPosition::ParseNumber(std::string_view token, int& value) {
  if (token.empty()) return kMciBadNumber;
  // A long token is still scanned, to tell a malformed one from one too large: "12345678x0" is
  // kMciBadNumber, "1234567890" is kMciOutOfRange.
  if (token.size() > kMaxDigits) {
    for (char c : token) {
      if (c < '0' || c > '9') return kMciBadNumber;
    }
    return kMciOutOfRange;
  }
  int v = 0;
  for (char c : token) {
    if (c < '0' || c > '9') return kMciBadNumber;
    v = v * 10 + (c - '0');
  }
  value = v;
  return kMciOk;
}

void MciPosition::AppendPosition(std::string& out, MciTimeFormat format, int sector, int trackIndex,
                                 const MciDisc& disc) {
  switch (format) {
    case MciTimeFormat::Tmsf: {
      const int start = disc.Track(trackIndex).startSector;
      // A sector ahead of the track's start is written as offset 0, not as a negative time.
      const int offset = sector > start ? sector - start : 0;
      char buf[16];
      std::snprintf(buf, sizeof buf, "%02d:", MciDisc::NumberOf(trackIndex));
      out += buf;
      AppendMsf(out, offset);
      return;
    }
    case MciTimeFormat::Msf:
      AppendMsf(out, static_cast<std::int64_t>(sector) + kLeadInSectors);
      return;
    case MciTimeFormat::Milliseconds:
      // The division cuts off: sector 1 becomes 151 * 1000 / 75 = 2013. The + 500 in Resolve
      // brings it back, (2013 * 75 + 500) / 1000 = 151, where cutting off again would give 150.
      AppendDecimal(out,
                    (static_cast<std::int64_t>(sector) + kLeadInSectors) * 1000 / kFramesPerSecond);
      return;
  }
}

// No lead-in is added: 75 sectors are 1000 ms as a length, while sector 75 as a position is 3000.
void MciPosition::AppendLength(std::string& out, MciTimeFormat format, int sectors) {
  if (format == MciTimeFormat::Milliseconds) {
    AppendDecimal(out, static_cast<std::int64_t>(sectors) * 1000 / kFramesPerSecond);
  } else {
    AppendMsf(out, sectors);
  }
}

const char* MciPosition::Name(MciTimeFormat format) {
  switch (format) {
    case MciTimeFormat::Tmsf:
      return "tmsf";
    case MciTimeFormat::Msf:
      return "msf";
    case MciTimeFormat::Milliseconds:
      break;
  }
  return "milliseconds";
}
