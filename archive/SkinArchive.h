// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "archive/SkinArchiveReader.h"

// A skin packed as a zip archive (.wsz, .zip), read in place: the bitmaps are inflated into
// memory, nothing is written to disk. The skin's files are those of one folder of the archive:
// the shallowest folder (the root counts) that holds at least one of the names asked for;
// among folders equally deep, the one whose path sorts first byte by byte. Separators may be
// '/' or '\'; entries with a ".." component, symbolic links and folder entries are ignored.
//
// Bounds, all checked on the central directory before anything is inflated, so a zip bomb is
// refused without allocating for it: at most kMaxEntries entries; each file read at most
// kMaxEntryBytes uncompressed and at most kMaxRatio times its compressed size; all files read
// together at most kMaxTotalBytes. An encrypted file is refused. A file that inflates to other
// than its declared size, or fails its checksum, is refused.
// Programs reach it through the archive module (ArchiveModule), so that libzip is loaded only
// when a skin archive is used. Contract as SkinArchiveReader.
class SkinArchive : public SkinArchiveReader {
 public:
  static constexpr int kMaxEntries = 4096;
  static constexpr qint64 kMaxEntryBytes = qint64{16} << 20;
  static constexpr qint64 kMaxTotalBytes = qint64{64} << 20;
  static constexpr qint64 kMaxRatio = 200;

  SkinArchive();
  ~SkinArchive() override;
  SkinArchive(const SkinArchive&) = delete;
  SkinArchive& operator=(const SkinArchive&) = delete;

  bool Open(const QString& path, QString& reason) override;
  bool OpenBytes(const QByteArray& bytes, QString& reason) override;
  QStringList SkinFolderFiles(const QStringList& wanted) override;
  QString SkinFolder() const override;
  bool Read(const QStringList& files, QList<QByteArray>& out, QString& reason) override;

 private:
  struct Impl;
  struct Plan;
  QString inflateWhole(const Plan& p, QByteArray& bytes);
  QString readStream(const Plan& p, QByteArray& bytes);
  std::unique_ptr<Impl> d_;
};
