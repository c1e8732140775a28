#pragma once

#include <cstdint>
#include <memory>

class AudioSink;
class CdDrive;
class Clock;

// Plays a range of sectors of a CdDrive through an AudioSink with no gap at track boundaries.
// Contract: all public methods are called from the UI thread and return at once; reading ahead
// runs on the engine's own thread, which is the only caller of the sink's Write. The engine
// does not own the drive or the clock.
class PlaybackEngine {
 public:
  enum class State { Stopped, Playing, Paused };

  PlaybackEngine(CdDrive& drive, std::unique_ptr<AudioSink> sink, Clock& clock);
  ~PlaybackEngine();
  PlaybackEngine(const PlaybackEngine&) = delete;
  PlaybackEngine& operator=(const PlaybackEngine&) = delete;

  // Plays sectors [from, to). False (and nothing changes) for an empty range.
  bool Play(int fromSector, int toSector);
  void Pause();
  void Resume();
  // Stops; the position stays where playback was.
  void Stop();
  // Moves to sector; playing goes on from there, paused or stopped stays so.
  void Seek(int sector);

  // Reaching the end of the range turns Playing into Stopped, with Position() at the end.
  State GetState() const;
  // The sector being heard now (sink latency taken off).
  int Position() const;
  // A read failed (scratched disc, truncated file, disc removed); cleared by Play and Seek.
  bool ReadFailed() const;

  AudioSink& Sink();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
