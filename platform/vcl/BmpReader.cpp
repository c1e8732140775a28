// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/BmpReader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

namespace {

constexpr qint64 kFileHeaderBytes = 14;
constexpr QRgb kBlack = 0xFF000000u;

// Only the first four codes are ever decoded; the rest let compressionName put a name into the
// refusal.
enum Compression : quint32 {
  kRgb = 0,
  kRle8 = 1,
  kRle4 = 2,
  kBitFields = 3,
  kJpeg = 4,
  kPng = 5,
  kAlphaBitFields = 6,
};

// Little-endian reads over the file; every caller proves the range with Has first.
class Bytes {
 public:
  // Keeps a bare pointer into the array, so the QByteArray must outlive this object and stay
  // unmodified.
  explicit Bytes(const QByteArray& b)
      : data_(reinterpret_cast<const uchar*>(b.constData())), size_(b.size()) {}
  qint64 Size() const { return size_; }
  bool Has(qint64 offset, qint64 count) const {
    // The subtraction runs only once offset <= size_ is known, and offset + count is never formed,
    // so huge values cannot overflow.
    return offset >= 0 && count >= 0 && offset <= size_ && count <= size_ - offset;
  }
  const uchar* At(qint64 offset) const { return data_ + offset; }
  quint8 U8(qint64 o) const { return data_[o]; }
  quint16 U16(qint64 o) const { return static_cast<quint16>(data_[o] | (data_[o + 1] << 8)); }
  quint32 U32(qint64 o) const {
    return static_cast<quint32>(data_[o]) | (static_cast<quint32>(data_[o + 1]) << 8) |
           (static_cast<quint32>(data_[o + 2]) << 16) | (static_cast<quint32>(data_[o + 3]) << 24);
  }

 private:
  const uchar* data_;
  qint64 size_;
};

// OS/2 2.x headers give codes 3 and 4 meanings of their own, so these are tested before the
// switch. An unknown code yields a null string, and parse then prints the number alone.
QString compressionName(quint32 c, bool os2) {
  if (os2 && c == 3) return QStringLiteral("Huffman 1D");
  if (os2 && c == 4) return QStringLiteral("RLE24");
  switch (c) {
    case kRgb:
      return QStringLiteral("none");
    case kRle8:
      return QStringLiteral("RLE8");
    case kRle4:
      return QStringLiteral("RLE4");
    case kBitFields:
      return QStringLiteral("BITFIELDS");
    case kJpeg:
      return QStringLiteral("JPEG");
    case kPng:
      return QStringLiteral("PNG");
    case kAlphaBitFields:
      return QStringLiteral("ALPHABITFIELDS");
    case 11:
      return QStringLiteral("CMYK");
    case 12:
      return QStringLiteral("CMYK RLE8");
    case 13:
      return QStringLiteral("CMYK RLE4");
    default:
      return {};
  }
}

// One colour channel of a 16- or 32-bit pixel.
struct Channel {
  quint32 mask = 0;
  int shift = 0;
  quint32 max = 0;

  // Scales the channel to 0..255, rounding to nearest: a five-bit 16 gives (16 * 255 + 15) / 31 =
  // 132. The product is taken in 64 bits because a mask may be up to 32 bits wide. An empty
  // channel reads as 0, which also avoids dividing by a max of 0.
  quint32 Expand(quint32 pixel) const {
    if (!mask) return 0;
    const quint64 v = (pixel & mask) >> shift;
    return static_cast<quint32>((v * 255 + max / 2) / max);
  }
};

// Splits a mask into shift and max: 0x03E0 has five trailing zeros, so shift is 5 and max is 0x1F.
// A zero mask is accepted and leaves the channel empty.
bool makeChannel(quint32 mask, int bpp, Channel& c, QString& reason) {
  c = Channel{};
  if (!mask) return true;
  if (bpp == 16 && (mask & 0xFFFF0000u)) {
    reason = QStringLiteral("bit-field mask 0x%1 does not fit in 16 bits per pixel")
                 .arg(mask, 8, 16, QLatin1Char('0'));
    return false;
  }
  const int shift = std::countr_zero(mask);
  const quint32 bits = mask >> shift;
  // One run of bits, shifted down, has the form 2^n - 1 and shares no bit with its successor: 0x1F
  // & 0x20 is 0, while 0x5 & 0x6 is 4 and is refused.
  if ((bits & (bits + 1)) != 0) {
    reason = QStringLiteral("bit-field mask 0x%1 is not one run of bits")
                 .arg(mask, 8, 16, QLatin1Char('0'));
    return false;
  }
  c.mask = mask;
  c.shift = shift;
  c.max = bits;
  return true;
}

// What the headers say, checked.
struct Layout {
  int width = 0;
  int height = 0;
  bool topDown = false;
  int bpp = 0;
  quint32 compression = kRgb;
  std::array<quint32, 3> masks{};  // red, green, blue
  // Filled by checkUncompressed from the masks, for 16 and 32 bits per pixel only.
  std::array<Channel, 3> channels{};
  std::array<QRgb, 256> palette{};
  qint64 dataOffset = 0;
};

// Places an RLE-decoded index, or drops it when it falls outside the image.
class RleCanvas {
 public:
  RleCanvas(QImage& image, const std::array<QRgb, 256>& palette)
      : image_(image), palette_(palette) {}
  // Row 0 is the bottom line of the image. The cast needs a 32-bit pixel format, which Decode
  // creates.
  void Put(int x, int row, int index) {
    if (x < 0 || x >= image_.width() || row < 0 || row >= image_.height()) return;
    reinterpret_cast<QRgb*>(image_.scanLine(image_.height() - 1 - row))[x] =
        palette_[static_cast<size_t>(index)];
  }

 private:
  QImage& image_;
  const std::array<QRgb, 256>& palette_;
};

bool parse(const Bytes& f, Layout& l, QString& reason) {
  // The 4 extra bytes are the header's own size field, which decides how everything after it is
  // read.
  if (!f.Has(0, kFileHeaderBytes + 4)) {
    reason = QStringLiteral("file is truncated: the headers need at least %1 bytes, %2 present")
                 .arg(kFileHeaderBytes + 4)
                 .arg(f.Size());
    return false;
  }
  const quint32 offBits = f.U32(10);
  const quint32 headerSize = f.U32(kFileHeaderBytes);
  const bool core = headerSize == 12;
  const bool windows = headerSize == 40 || headerSize == 52 || headerSize == 56 ||
                       headerSize == 108 || headerSize == 124;
  // With at least 16 bytes, the bit depth at offset 14 lies inside the header and can be read
  // without field(). Size 40 is in this range too but counts as Windows.
  const bool os2v2 = !windows && headerSize >= 16 && headerSize <= 64;
  if (!core && !windows && !os2v2) {
    reason = QStringLiteral("unsupported header size %1").arg(headerSize);
    return false;
  }
  const qint64 h0 = kFileHeaderBytes;
  if (!f.Has(h0, headerSize)) {
    reason = QStringLiteral("file is truncated: the headers need %1 bytes, %2 present")
                 .arg(h0 + headerSize)
                 .arg(f.Size());
    return false;
  }
  // A field beyond the end of a short OS/2 2.x header reads as 0.
  auto field = [&](qint64 at) -> quint32 { return at + 4 <= headerSize ? f.U32(h0 + at) : 0; };

  qint64 width = 0, height = 0;
  quint32 clrUsed = 0;
  // The core header has unsigned 16-bit sizes and no compression or colour count, so those keep
  // their defaults: uncompressed, with a full palette.
  if (core) {
    width = f.U16(h0 + 4);
    height = f.U16(h0 + 6);
    l.bpp = f.U16(h0 + 10);
  } else {
    width = static_cast<qint32>(f.U32(h0 + 4));
    height = static_cast<qint32>(f.U32(h0 + 8));
    l.bpp = f.U16(h0 + 14);
    l.compression = field(16);
    clrUsed = field(32);
  }

  if (l.compression != kRgb && l.compression != kRle8 && l.compression != kRle4 &&
      !(l.compression == kBitFields && !os2v2)) {
    const QString name = compressionName(l.compression, os2v2);
    reason = name.isEmpty()
                 ? QStringLiteral("unsupported compression %1").arg(l.compression)
                 : QStringLiteral("unsupported compression %1 (%2)").arg(l.compression).arg(name);
    return false;
  }
  if (l.bpp != 1 && l.bpp != 4 && l.bpp != 8 && l.bpp != 16 && l.bpp != 24 && l.bpp != 32) {
    reason = QStringLiteral("unsupported bit depth %1").arg(l.bpp);
    return false;
  }
  if ((l.compression == kRle8 && l.bpp != 8) || (l.compression == kRle4 && l.bpp != 4) ||
      (l.compression == kBitFields && l.bpp != 16 && l.bpp != 32)) {
    reason = QStringLiteral("compression %1 cannot hold %2 bits per pixel")
                 .arg(compressionName(l.compression, false))
                 .arg(l.bpp);
    return false;
  }

  if (width <= 0 || height == 0) {
    reason = QStringLiteral("invalid image size %1 x %2").arg(width).arg(height);
    return false;
  }
  // A negative height means the top row is stored first. The value is held in 64 bits, so even
  // -2^31 can be negated.
  l.topDown = height < 0;
  height = std::abs(height);
  // Both limits matter: 16384 x 16384 passes the side limit but has 2^28 pixels, four times
  // kMaxPixels.
  if (width > BmpReader::kMaxSide || height > BmpReader::kMaxSide ||
      width * height > BmpReader::kMaxPixels) {
    reason = QStringLiteral("image size %1 x %2 is too large").arg(width).arg(height);
    return false;
  }
  if (l.topDown && (l.compression == kRle8 || l.compression == kRle4)) {
    reason = QStringLiteral("a top-down bitmap cannot be RLE-compressed");
    return false;
  }
  l.width = static_cast<int>(width);
  l.height = static_cast<int>(height);

  // Bit-field masks live in the V2+ header, or in three words after the 40-byte one.
  qint64 afterHeader = h0 + headerSize;
  // Defaults for data without bit fields: 5-5-5 here and 8-8-8 below, with the remaining bits
  // ignored. kBitFields replaces them.
  if (l.bpp == 16) l.masks = {0x7C00u, 0x03E0u, 0x001Fu};
  if (l.bpp == 32) l.masks = {0x00FF0000u, 0x0000FF00u, 0x000000FFu};
  if (l.compression == kBitFields) {
    // A V2 or later header has at least 52 bytes, so the three words at 40..51 lie in the range
    // already proved.
    qint64 at = h0 + 40;
    if (headerSize == 40) {
      if (!f.Has(afterHeader, 12)) {
        reason = QStringLiteral("file is truncated: the bit-field masks need %1 bytes, %2 present")
                     .arg(afterHeader + 12)
                     .arg(f.Size());
        return false;
      }
      at = afterHeader;
      afterHeader += 12;
    }
    l.masks = {f.U32(at), f.U32(at + 4), f.U32(at + 8)};
    if (l.masks == std::array<quint32, 3>{}) {
      reason = QStringLiteral("the bit-field masks are all zero");
      return false;
    }
  }

  // The pixel data offset; 0 is taken to mean "right after the palette".
  const int entrySize = core ? 3 : 4;
  qint64 declared = 0;
  // The number of palette entries the file is taken to have: with 4 bits, clrUsed 0 or 20 gives 16
  // and clrUsed 5 gives 5. Deeper images get none.
  if (l.bpp <= 8) {
    const qint64 full = qint64{1} << l.bpp;
    declared = (clrUsed == 0 || clrUsed > full) ? full : clrUsed;
  }
  // With offBits 0, a 40-byte header, 8 bits per pixel and clrUsed 0 give 54 + 256 * 4 = 1078.
  l.dataOffset = offBits != 0 ? offBits : afterHeader + declared * entrySize;
  if (l.dataOffset < afterHeader) {
    reason = QStringLiteral("pixel data offset %1 lies inside the headers").arg(l.dataOffset);
    return false;
  }

  // Entries the loop does not reach stay black. All 256 slots are set, so the decoders can use any
  // index from 0 to 255 without a check.
  l.palette.fill(kBlack);
  const qint64 paletteEnd = std::min(l.dataOffset, f.Size());
  for (qint64 i = 0; i < declared; ++i) {
    const qint64 at = afterHeader + i * entrySize;
    if (at + entrySize > paletteEnd) break;
    // Entries are stored blue, green, red; the fourth byte of the longer form is ignored.
    l.palette[static_cast<size_t>(i)] = qRgb(f.U8(at + 2), f.U8(at + 1), f.U8(at));
  }
  return true;
}

// Rows are padded to 32 bits: 5 pixels of 24 bits are 120 bits, so the stride is (120 + 31) / 32 *
// 4 = 16 bytes.
qint64 rowStride(const Layout& l) {
  return (qint64{l.width} * l.bpp + 31) / 32 * 4;
}

// Before anything is allocated: the masks make sense and the file holds every row.
bool checkUncompressed(const Bytes& f, Layout& l, QString& reason) {
  if (l.bpp == 16 || l.bpp == 32) {
    for (size_t i = 0; i < 3; ++i)
      if (!makeChannel(l.masks[i], l.bpp, l.channels[i], reason)) return false;
  }
  const qint64 rowBytes = (qint64{l.width} * l.bpp + 7) / 8;
  const qint64 stride = rowStride(l);
  // The last stored row counts without its padding: 5 x 2 pixels of 24 bits need 16 + 15 = 31
  // bytes, not 32.
  const qint64 needed = stride * (l.height - 1) + rowBytes;
  const qint64 present = std::max<qint64>(0, f.Size() - l.dataOffset);
  if (present < needed) {
    reason = QStringLiteral("file is truncated: pixel data needs %1 bytes, %2 present")
                 .arg(stride * l.height)
                 .arg(present);
    return false;
  }
  return true;
}

// Reads without range checks, so checkUncompressed must have accepted the layout first; it also
// fills the channels used here.
void decodeUncompressed(const Bytes& f, const Layout& l, QImage& img) {
  const qint64 stride = rowStride(l);
  const std::array<Channel, 3>& ch = l.channels;
  const std::array<QRgb, 256>& pal = l.palette;
  for (int r = 0; r < l.height; ++r) {
    const uchar* s = f.At(l.dataOffset + stride * r);
    QRgb* d = reinterpret_cast<QRgb*>(img.scanLine(l.topDown ? r : l.height - 1 - r));
    switch (l.bpp) {
      case 1:
        // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
        for (int x = 0; x < l.width; ++x) d[x] = pal[(s[x >> 3] >> (7 - (x & 7))) & 1];
        break;
      case 4:
        // The even pixel is the high nibble, the odd one the low nibble.
        for (int x = 0; x < l.width; ++x) d[x] = pal[(s[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF];
        break;
      case 8:
        for (int x = 0; x < l.width; ++x) d[x] = pal[s[x]];
        break;
      case 24:
        for (int x = 0; x < l.width; ++x, s += 3) d[x] = qRgb(s[2], s[1], s[0]);
        break;
      case 16:
      case 32: {
        const int step = l.bpp / 8;
        for (int x = 0; x < l.width; ++x, s += step) {
          const quint32 p = step == 2 ? static_cast<quint32>(s[0] | (s[1] << 8))
                                      : static_cast<quint32>(s[0]) | (quint32{s[1]} << 8) |
                                            (quint32{s[2]} << 16) | (quint32{s[3]} << 24);
          d[x] = qRgb(static_cast<int>(ch[0].Expand(p)), static_cast<int>(ch[1].Expand(p)),
                      static_cast<int>(ch[2].Expand(p)));
        }
        break;
      }
    }
  }
}

// Rows count from the bottom of the image, as the stream stores them.
bool decodeRle(const Bytes& f, const Layout& l, QImage& img, QString& reason) {
  const bool four = l.compression == kRle4;
  RleCanvas canvas(img, l.palette);
  const qint64 end = f.Size();
  qint64 pos = l.dataOffset;
  int x = 0, row = 0;
  auto truncated = [&] {
    reason = QStringLiteral("file is truncated: RLE data ends inside a command (row %1 of %2)")
                 .arg(row + 1)
                 .arg(l.height);
    return false;
  };
  if (pos >= end) {
    reason = QStringLiteral("file is truncated: no pixel data after the headers");
    return false;
  }
  // Each turn takes one two-byte command plus any data it carries. x is clamped to the width after
  // every run, so overlong runs cannot make it grow.
  while (row < l.height) {
    if (pos >= end) {
      // Stopped at a command boundary without the end-of-bitmap marker.
      if (row == l.height - 1 && x >= l.width) return true;
      reason = QStringLiteral(
                   "file is truncated: RLE data stops at row %1 of %2 without an "
                   "end-of-bitmap marker")
                   .arg(row + 1)
                   .arg(l.height);
      return false;
    }
    if (end - pos < 2) return truncated();
    const int count = f.U8(pos), value = f.U8(pos + 1);
    pos += 2;
    if (count > 0) {
      // Encoded run. In RLE4 the two nibbles of value alternate: count 5 with value 0x3A draws 3,
      // A, 3, A, 3.
      const int n = std::min(count, std::max(0, l.width - x));
      for (int i = 0; i < n; ++i)
        canvas.Put(x + i, row, four ? ((i & 1) ? value & 0xF : value >> 4) : value);
      x = std::min(x + count, l.width);
    } else if (value == 0) {
      x = 0;
      ++row;
    } else if (value == 1) {
      return true;
    } else if (value == 2) {
      // Delta: two unsigned bytes move the position right and up. Reaching l.height ends the loop,
      // and the image then counts as complete.
      if (end - pos < 2) return truncated();
      x = std::min(x + f.U8(pos), l.width);
      row = std::min(row + f.U8(pos + 1), l.height);
      pos += 2;
    } else {
      // Absolute run of 3 or more literal pixels. Five RLE4 pixels take 3 bytes, and the position
      // then advances by 4.
      const qint64 bytes = four ? (value + 1) / 2 : value;
      // The whole run must be present, even the part that clipping will drop.
      if (end - pos < bytes) return truncated();
      const int n = std::min(value, std::max(0, l.width - x));
      for (int i = 0; i < n; ++i) {
        const int b = f.U8(pos + (four ? i / 2 : i));
        canvas.Put(x + i, row, four ? ((i & 1) ? b & 0xF : b >> 4) : b);
      }
      x = std::min(x + value, l.width);
      // Absolute runs are padded to a 16-bit boundary; a pad cut off by the end of the
      // file is of no consequence.
      pos = std::min(end, pos + ((bytes + 1) & ~qint64{1}));
    }
  }
  // An end of line past the last row: the image is complete and nothing more can show.
  return true;
}

// The size is compared first, so a file shorter than the magic is never read past its end.
bool looksLike(const QByteArray& b, const char* magic, qsizetype n) {
  return b.size() >= n && std::equal(magic, magic + n, b.constData());
}

}  // namespace

bool BmpReader::Decode(const QByteArray& bytes, QImage& out, QString& reason) {
  if (bytes.isEmpty()) {
    reason = QStringLiteral("empty file");
    return false;
  }
  if (bytes.size() > kMaxFileBytes) {
    reason = QStringLiteral("file is too large (%1 bytes)").arg(bytes.size());
    return false;
  }
  // The size test comes first so that a one-byte file is not indexed past its end.
  if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M') {
    QString kind;
    if (looksLike(bytes, "\x89PNG", 4)) kind = QStringLiteral("; it is a PNG image");
    if (looksLike(bytes, "\xFF\xD8\xFF", 3)) kind = QStringLiteral("; it is a JPEG image");
    if (looksLike(bytes, "GIF8", 4)) kind = QStringLiteral("; it is a GIF image");
    reason = QStringLiteral("not a BMP file (no BM signature%1)").arg(kind);
    return false;
  }
  const Bytes f(bytes);
  Layout l;
  if (!parse(f, l, reason)) return false;
  const bool rle = l.compression == kRle8 || l.compression == kRle4;
  if (!rle && !checkUncompressed(f, l, reason)) return false;

  // Decoding goes into a local image that reaches out only at the end, so a failure halfway leaves
  // the caller's image alone.
  QImage img(l.width, l.height, QImage::Format_RGB32);
  if (img.isNull()) {
    reason = QStringLiteral("not enough memory for a %1 x %2 image").arg(l.width).arg(l.height);
    return false;
  }
  if (rle) {
    // RLE streams skip pixels with deltas and early ends of line; those show palette entry
    // 0, which is what the paint programs that wrote such files show (the classic base
    // skin's text.bmp relies on it for the background of its highlighted font).
    img.fill(l.palette[0]);
    if (!decodeRle(f, l, img, reason)) return false;
  } else {
    // This path writes every pixel, so it needs no fill beforehand.
    decodeUncompressed(f, l, img);
  }
  out = img;
  return true;
}
