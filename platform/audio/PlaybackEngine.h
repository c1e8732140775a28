// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>

class AudioSink;
class CdDrive;
class Clock;
struct CdToc;

// Plays a range of sectors of a CdDrive through an AudioSink with no gap at track boundaries.
// Contract: all public methods are called from the UI thread and return at once; reading ahead
// runs on the engine's own thread, which is the only caller of the sink's Write, Flush,
// SetPaused and EndOfData, and does all its waiting in the clock's SleepUntil (so a
// ManualClock can tell when it is idle). The engine does not own the drive or the clock; both
// must outlive it. Destruction stops playback and joins the thread (after a read in progress).
//
// Timing: the position is the range's start plus the frames the sink reports as heard since
// its last flush, so it is exact to the frame on a clock-paced sink and as exact as the
// server's timing on a real one. Commands take effect at once for the UI thread (state and
// position change before the method returns); the thread then flushes the sink.
//
// De-emphasis: the tracks the table of contents flags for pre-emphasis are played through
// DeemphasisFilter before the sink, from the first frame of every start, seek and resume, and
// across a boundary with an unflagged track without a gap or a step (at a flagged track's start
// the filter is primed with the audio before it); every other frame reaches the sink exactly
// as the drive read it. Positions are the same either way.
//
// Read errors: a short read (scratched beyond repair, truncated image, disc removed) ends
// playback where the good audio ends. Everything read before the error is still played; then
// the state turns Stopped with the position at the first unreadable sector and ReadFailed()
// true. A sink that stops accepting data stops playback at once without ReadFailed; the sinks
// the player uses never do (a sound server that goes away is ResilientSink's business: it
// keeps real time).
class PlaybackEngine {
 public:
  enum class State { Stopped, Playing, Paused };

  PlaybackEngine(CdDrive& drive, std::unique_ptr<AudioSink> sink, Clock& clock);
  ~PlaybackEngine();
  PlaybackEngine(const PlaybackEngine&) = delete;
  PlaybackEngine& operator=(const PlaybackEngine&) = delete;

  // Plays sectors [from, to). False (and nothing changes) for an empty range or a negative
  // start. Called while playing or paused, starts the new range at once.
  bool Play(int fromSector, int toSector);
  // Playing only; the position stays where the pause came.
  void Pause();
  // Paused only: plays on from the paused position to the end of the range.
  void Resume();
  // Stops; the position stays where playback was.
  void Stop();
  // Moves to sector (negative counts as 0); playing goes on from there, paused or stopped stays
  // so. Seeking a playing engine to or past the end of its range stops it at the end.
  void Seek(int sector);

  // Reaching the end of the range turns Playing into Stopped, with Position() at the end.
  State GetState() const;
  // The sector being heard now (sink latency taken off).
  int Position() const;
  // The same to the audio frame: sector * 588 + frame within the sector.
  std::int64_t PositionFrame() const;
  // Playback stopped at a sector that could not be read; cleared by Play and Seek.
  bool ReadFailed() const;

  // The disc's table (its flagged tracks); an empty one de-emphasises nothing. Takes effect
  // from the next read; the device sets it whenever it takes a disc.
  void SetTrackTable(const CdToc& toc);
  // Off plays flagged tracks as they are (for discs flagged wrongly). On by default.
  void SetDeemphasis(bool on);

  AudioSink& Sink();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
