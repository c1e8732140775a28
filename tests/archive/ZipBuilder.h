// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Writes zip archives byte by byte for tests, so that every field can be what a test needs:
// honest archives, and archives that lie about sizes, claim encryption, hold links or odd
// names, or carry a damaged directory.
struct ZipEntry {
  QByteArray name;
  QByteArray data;  // as stored in the archive (deflated when method is 8)
  quint16 method = 0;
  quint32 size = 0;  // declared uncompressed size
  quint32 crc = 0;
  quint16 flags = 0;                  // bit 0: encrypted
  quint16 madeBy = (3 << 8) | 20;     // Unix, version 2.0
  quint32 external = 0100644u << 16;  // a plain file, rw-r--r--
};

class ZipBuilder {
 public:
  // A stored (uncompressed) entry with its true size and checksum.
  ZipBuilder& Store(const QByteArray& name, const QByteArray& bytes);
  // A deflated entry with its true size and checksum.
  ZipBuilder& Deflate(const QByteArray& name, const QByteArray& bytes);
  ZipBuilder& Add(const ZipEntry& entry);
  QList<ZipEntry>& Entries() { return entries_; }

  QByteArray Build() const;
  // Writes Build() to path; false when the file cannot be written.
  bool Write(const QString& path) const;

  static quint32 Crc(const QByteArray& bytes);
  static QByteArray RawDeflate(const QByteArray& bytes);
  // A raw deflate stream that inflates to mib MiB of zero bytes, built from one flushed block
  // repeated, so it costs little to make: the shape of a zip bomb.
  static QByteArray ZeroStream(int mib);

 private:
  QList<ZipEntry> entries_;
};
