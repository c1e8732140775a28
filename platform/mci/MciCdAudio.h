// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/mci/Mci.h"
#include "platform/mci/MciDisc.h"
#include "platform/mci/MciErrors.h"
#include "platform/mci/MciPosition.h"

class CdDrive;
class PlaybackEngine;

// The "cdaudio" device: string commands over a CdDrive, played through a PlaybackEngine.
//
// Commands (words separated by white space, any letter case; the device word is "cdaudio"):
//   open cdaudio [shareable]          close cdaudio
//   play cdaudio [from P] [to P]      pause | resume | stop cdaudio
//   seek cdaudio to P|start|end       (stops playback and rests at the place)
//   set cdaudio time format tmsf|msf|milliseconds|ms
//   set cdaudio door open|closed
//   status cdaudio mode | position [track N] | media present | ready | time format |
//                  type track N | current track | number of tracks | length [track N] |
//                  first track
//   info cdaudio title [track N] | performer [track N]
// P is a position in the current time format (see MciTimeFormat); opening sets msf.
// "play" without "from" resumes when paused and otherwise plays from the current position;
// without "to" it plays to the end of the disc, or to the next data track.
//
// Track numbers: the device numbers a disc's tracks 1..N in disc order, data tracks included,
// whatever numbers the disc itself gives them, and uses only these numbers in every command
// and reply (track N, tmsf positions, current track); "number of tracks" is N. So a disc that
// begins at track 4 answers "type track 1" about its track 4 and plays it "from 1", and a
// player that counts from 1 needs to know nothing of it. Only "first track" tells the disc's
// own number of its first track.
//
// "info" gives the disc's names (CD-Text, or a cue sheet's TITLE and PERFORMER lines) in
// UTF-8: "title" and "performer" are the album's, with "track N" the track's; the reply is
// empty where the disc gives no name. DiscText() hands the same to C++ callers.
//
// Contract: UI thread only, like Mci. The drive and the engine are not owned and must outlive
// this object; the engine must have been made over the same drive. Each command (once open)
// asks the drive for its door and disc state and its table of contents, which CdDrive answers
// from what it last noticed: a disc found gone stops playback, a new or changed table is a new
// disc (playback stops; the position rests at its first track). Destruction stops playback
// when open.
class MciCdAudio : public Mci {
 public:
  MciCdAudio(CdDrive& drive, PlaybackEngine& engine);
  ~MciCdAudio() override;
  MciCdAudio(const MciCdAudio&) = delete;
  MciCdAudio& operator=(const MciCdAudio&) = delete;

  unsigned sendString(const char* command, char* reply, std::size_t replySize) override;
  bool errorString(unsigned code, char* text, std::size_t size) override;

  // The names of the disc the device holds, read with its table (tracks[i] is track i + 1 of
  // the device's numbering); empty while there is no disc or the device is closed.
  const CdText& DiscText() const { return text_; }

  // What a status item's or set item's handler gets: the word matched by the "#" of its
  // pattern, and the option of its table row.
  struct ItemArgs {
    std::string_view word;
    int option = 0;
  };
  using Words = std::span<const std::string_view>;
  using VerbHandler = MciErrorCode (MciCdAudio::*)(Words args);
  using ItemHandler = MciErrorCode (MciCdAudio::*)(const ItemArgs& args);

 private:
  enum class Media { DoorOpen, NoDisc, Unreadable, Ready };

  MciErrorCode Run(const char* command);
  // Looks at the drive; forgets a vanished disc (stopping playback) and reads a new one.
  void RefreshMedia();
  MciErrorCode RequireDisc() const;
  int CurrentSector() const;
  int ReportedTrackIndex() const;
  MciErrorCode ParsePosition(std::string_view word, MciPosition::Fields& fields) const;
  MciErrorCode ParseTrack(std::string_view word, int& index) const;
  void StopAndRestAt(int sector);

  MciErrorCode Open(Words args);
  MciErrorCode Close(Words args);
  MciErrorCode Play(Words args);
  MciErrorCode Pause(Words args);
  MciErrorCode Resume(Words args);
  MciErrorCode Stop(Words args);
  MciErrorCode Seek(Words args);
  MciErrorCode Set(Words args);
  MciErrorCode Status(Words args);
  MciErrorCode Info(Words args);

  MciErrorCode SetTimeFormat(const ItemArgs& args);
  MciErrorCode SetDoor(const ItemArgs& args);

  MciErrorCode StatusMode(const ItemArgs& args);
  MciErrorCode StatusPosition(const ItemArgs& args);
  MciErrorCode StatusTrackPosition(const ItemArgs& args);
  MciErrorCode StatusMediaPresent(const ItemArgs& args);
  MciErrorCode StatusReady(const ItemArgs& args);
  MciErrorCode StatusTimeFormat(const ItemArgs& args);
  MciErrorCode StatusTrackType(const ItemArgs& args);
  MciErrorCode StatusCurrentTrack(const ItemArgs& args);
  MciErrorCode StatusTrackCount(const ItemArgs& args);
  MciErrorCode StatusDiscLength(const ItemArgs& args);
  MciErrorCode StatusTrackLength(const ItemArgs& args);
  MciErrorCode StatusFirstTrack(const ItemArgs& args);

  MciErrorCode InfoDiscName(const ItemArgs& args);
  MciErrorCode InfoTrackName(const ItemArgs& args);

  struct VerbRow;
  struct ItemRow;
  // Finds the row of a status or info item and runs it (on a disc, when the row needs one).
  MciErrorCode RunItem(std::span<const ItemRow> rows, Words args);
  static const VerbRow kVerbs[];
  static const ItemRow kSetItems[];
  static const ItemRow kStatusItems[];
  static const ItemRow kInfoItems[];

  CdDrive& drive_;
  PlaybackEngine& engine_;
  bool open_ = false;
  MciTimeFormat timeFormat_ = MciTimeFormat::Msf;
  Media media_ = Media::NoDisc;
  MciDisc disc_;
  CdText text_;
  int playEnd_ = -1;  // end of the range last played, -1 after a seek or a new disc

  // Kept between commands so that a poll allocates nothing.
  std::string lowered_;
  std::vector<std::string_view> words_;
  std::string reply_;
  CdToc toc_;
};
