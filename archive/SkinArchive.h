#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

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
//
// Contract: one thread at a time per object. Every failure is a false result with a reason
// in plain English; nothing throws, and a failed Read hands out nothing.
class SkinArchive {
 public:
  static constexpr int kMaxEntries = 4096;
  static constexpr qint64 kMaxEntryBytes = qint64{16} << 20;
  static constexpr qint64 kMaxTotalBytes = qint64{64} << 20;
  static constexpr qint64 kMaxRatio = 200;

  SkinArchive();
  ~SkinArchive();
  SkinArchive(const SkinArchive&) = delete;
  SkinArchive& operator=(const SkinArchive&) = delete;

  // Opens the archive file at path, or an archive held in memory (the bytes are copied).
  // Reads the central directory only.
  bool Open(const QString& path, QString& reason);
  bool OpenBytes(const QByteArray& bytes, QString& reason);

  // Chooses the skin folder for the file names wanted (ASCII letter case ignored) and returns
  // the names of the files in it, as spelt in the archive. Empty when no entry matches.
  QStringList SkinFolderFiles(const QStringList& wanted);
  // The chosen folder, "" for the root, else ending with '/'.
  QString SkinFolder() const;

  // Reads files (names as SkinFolderFiles returned them) of the chosen folder. The bounds of
  // all of them are checked before the first is inflated; out[i] is the content of files[i].
  bool Read(const QStringList& files, QList<QByteArray>& out, QString& reason);

 private:
  struct Impl;
  struct Plan;
  QString inflateWhole(const Plan& p, QByteArray& bytes);
  QString readStream(const Plan& p, QByteArray& bytes);
  std::unique_ptr<Impl> d_;
};
