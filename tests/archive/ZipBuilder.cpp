// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/archive/ZipBuilder.h"

#include <zlib.h>

#include <QFile>

namespace {

// Builds a zip archive in memory from a list of entries, writing each number low byte first.
// Entries made from real bytes and entries given ready-made end up in the same list; Build walks
// it once, growing the local records and the central directory side by side, then appends the
// directory and its end record. The declared size, checksum and flags are copied as they stand, so
// an entry can be altered after it was added and before Build is called.
void put16(QByteArray& out, quint32 v) {
  out.append(char(v & 0xFF));
  out.append(char((v >> 8) & 0xFF));
}
void put32(QByteArray& out, quint32 v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// With shared set, this continues the caller's stream, which must be initialised already and stays
// open; with null it opens and ends its own. Window bits of -15 ask zlib for raw deflate without
// header or trailer, the form a zip entry holds.
QByteArray deflateRaw(const QByteArray& bytes, int flush, z_stream* shared) {
  z_stream local{};
  z_stream* z = shared ? shared : &local;
  if (!shared) deflateInit2(z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  // deflate is called just once, so all its output must fit here. The spare 64 bytes leave space
  // for the marker that a full flush adds.
  QByteArray out(static_cast<qsizetype>(deflateBound(z, bytes.size())) + 64, '\0');
  z->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
  z->avail_in = static_cast<uInt>(bytes.size());
  z->next_out = reinterpret_cast<Bytef*>(out.data());
  z->avail_out = static_cast<uInt>(out.size());
  deflate(z, flush);
  out.truncate(out.size() - z->avail_out);
  if (!shared) deflateEnd(z);
  return out;
}

}  // namespace

quint32 ZipBuilder::Crc(const QByteArray& bytes) {
  return static_cast<quint32>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), static_cast<uInt>(bytes.size())));
}

QByteArray ZipBuilder::RawDeflate(const QByteArray& bytes) {
  return deflateRaw(bytes, Z_FINISH, nullptr);
}

QByteArray ZipBuilder::ZeroStream(int mib) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  // After a full flush nothing refers back past it, so the block may be repeated as is.
  const QByteArray block = deflateRaw(QByteArray(1 << 20, '\0'), Z_FULL_FLUSH, &z);
  // Finishing with no input writes only the closing part, which a decoder needs to see the end.
  // With mib 3 the result is block, block, block, end.
  const QByteArray end = deflateRaw(QByteArray(), Z_FINISH, &z);
  deflateEnd(&z);
  QByteArray out;
  out.reserve(block.size() * mib + end.size());
  for (int i = 0; i < mib; ++i) out += block;
  return out + end;
}

ZipBuilder& ZipBuilder::Store(const QByteArray& name, const QByteArray& bytes) {
  ZipEntry e;
  e.name = name;
  e.data = bytes;
  e.size = static_cast<quint32>(bytes.size());
  e.crc = Crc(bytes);
  return Add(e);
}

ZipBuilder& ZipBuilder::Deflate(const QByteArray& name, const QByteArray& bytes) {
  ZipEntry e;
  e.name = name;
  e.data = RawDeflate(bytes);
  e.method = 8;
  e.size = static_cast<quint32>(bytes.size());
  e.crc = Crc(bytes);
  return Add(e);
}

ZipBuilder& ZipBuilder::Add(const ZipEntry& entry) {
  entries_.append(entry);
  return *this;
}

QByteArray ZipBuilder::Build() const {
  QByteArray out, directory;
  for (const ZipEntry& e : entries_) {
    // Taken before the local header is written, because the directory must point at that header.
    // An entry with a 1-byte name and 5 data bytes takes 30 + 1 + 5, so the next one starts at 36.
    const quint32 offset = static_cast<quint32>(out.size());
    put32(out, 0x04034b50);
    put16(out, 20);
    put16(out, e.flags);
    put16(out, e.method);
    put16(out, 0);
    // Month 1 in bits 5 to 8 and day 1 in the low bits; zero would mean month 0 and day 0.
    put16(out, 0x21);  // time and date: any valid value
    put32(out, e.crc);
    put32(out, static_cast<quint32>(e.data.size()));
    put32(out, e.size);
    put16(out, static_cast<quint32>(e.name.size()));
    put16(out, 0);
    out += e.name;
    out += e.data;

    put32(directory, 0x02014b50);
    put16(directory, e.madeBy);
    put16(directory, 20);
    put16(directory, e.flags);
    put16(directory, e.method);
    put16(directory, 0);
    put16(directory, 0x21);
    put32(directory, e.crc);
    put32(directory, static_cast<quint32>(e.data.size()));
    put32(directory, e.size);
    put16(directory, static_cast<quint32>(e.name.size()));
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    put32(directory, e.external);
    put32(directory, offset);
    directory += e.name;
  }
  // Must be read before the directory is appended, as the end record gives the place where the
  // directory begins.
  const quint32 start = static_cast<quint32>(out.size());
  out += directory;
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<quint32>(entries_.size()));
  put16(out, static_cast<quint32>(entries_.size()));
  put32(out, static_cast<quint32>(directory.size()));
  put32(out, start);
  put16(out, 0);
  return out;
}

bool ZipBuilder::Write(const QString& path) const {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(Build()) >= 0;
}
