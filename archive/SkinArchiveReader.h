// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// What the skin engine asks of a skin archive (SkinArchive, through ArchiveModule).
// Contract: one thread at a time per object; Open (or OpenBytes) first. Every failure is a
// false result with a reason in plain English; nothing throws, and a failed Read hands out
// nothing.
class SkinArchiveReader {
 public:
  virtual ~SkinArchiveReader() = default;

  // Opens the archive file at path, or an archive held in memory (the bytes are copied).
  // Reads the central directory only.
  virtual bool Open(const QString& path, QString& reason) = 0;
  virtual bool OpenBytes(const QByteArray& bytes, QString& reason) = 0;

  // Chooses the skin folder for the file names wanted (ASCII letter case ignored) and returns
  // the names of the files in it, as spelt in the archive. Empty when no entry matches.
  virtual QStringList SkinFolderFiles(const QStringList& wanted) = 0;
  // The chosen folder, "" for the root, else ending with '/'.
  virtual QString SkinFolder() const = 0;

  // Reads files (names as SkinFolderFiles returned them) of the chosen folder. The bounds of
  // all of them are checked before the first is inflated; out[i] is the content of files[i].
  virtual bool Read(const QStringList& files, QList<QByteArray>& out, QString& reason) = 0;
};
