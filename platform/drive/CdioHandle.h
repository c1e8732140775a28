// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "platform/drive/CdDrive.h"

// One open libcdio source (a drive or an image) with its paranoia reader: the calls the
// physical drive makes on a CdIo_t, one method each, so that tests can script a drive.
//
// Return values are libcdio's own: track numbers and sectors as cdio_get_* gives them (a
// negative sector or CDIO_INVALID_TRACK for none), tray status 1 open / 0 closed / negative
// when the driver cannot tell, media changed 1 / 0 / negative, driver return codes.
// Contract: not thread-safe; the owner serialises every call. Destruction frees the paranoia
// reader first, then the handle (cdio_destroy).
class CdioHandle {
 public:
  virtual ~CdioHandle() = default;

  // Whether the source is a drive (not an image): only drives have a tray, a speed and eject.
  virtual bool IsDevice() const = 0;

  virtual int FirstTrack() = 0;              // cdio_get_first_track_num
  virtual int TrackCount() = 0;              // cdio_get_num_tracks
  virtual int TrackStart(int track) = 0;     // cdio_get_track_lsn; 0xAA for the lead-out
  virtual bool TrackIsAudio(int track) = 0;  // cdio_get_track_format == TRACK_FORMAT_AUDIO
  // cdio_get_track_preemphasis == CDIO_TRACK_FLAG_TRUE: the table's pre-emphasis bit.
  virtual bool TrackPreEmphasis(int track) = 0;
  // cdio_get_cdtext, cdtext_get_const: the disc's names, track by track from first for count.
  virtual CdText ReadCdText(int first, int count) = 0;

  virtual int TrayStatus() = 0;         // mmc_get_tray_status
  virtual int MediaChanged() = 0;       // cdio_get_media_changed
  virtual int SetSpeed(int speed) = 0;  // cdio_set_speed: multiples of 1x, 0 for the fastest
  // cdio_eject_media. The handle is spent afterwards, whatever the result: destroy it.
  virtual int Eject() = 0;

  // mmc_read_cd of one audio sector with its formatted Q sub-channel (16 bytes: control and
  // ADR in the first, then for ADR 1 the track number in BCD). False where the drive refuses
  // it, and for images.
  virtual bool ReadSubchannelQ(int sector, std::uint8_t (&q)[16]) = 0;
  // One raw sector read (cdio_read_audio_sectors) into 1176 samples, without paranoia.
  virtual bool ReadSector(int sector, std::int16_t* out) = 0;
  // cdio_cddap_identify_cdio, cdio_cddap_open, cdio_paranoia_init and modeset (full checks,
  // skipping allowed). False when the source cannot be read as audio.
  virtual bool OpenParanoia() = 0;
  virtual void CloseParanoia() = 0;
  virtual bool ParanoiaSeek(int sector) = 0;  // cdio_paranoia_seek(SEEK_SET)
  // cdio_paranoia_read_limited: the next sector, or null. troubled is set when paranoia
  // reported a read error or a skip while getting it.
  virtual const std::int16_t* ParanoiaRead(int retries, bool& troubled) = 0;
};
