// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/SkinArchive.h"

#include <libdeflate.h>
#include <sys/stat.h>
#include <zip.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>

namespace {

// Reads the files of one folder of a zip archive into memory through libzip. Opening lists the
// usable file entries with their folder and depth; SkinFolderFiles then chooses the folder in
// which Read looks names up, and until it is called that folder is the root. Read checks every
// requested file against the central directory and builds a plan, and only then unpacks: deflated
// entries through libdeflate, the rest through libzip's stream. Opening again closes the previous
// archive and forgets the chosen folder.
struct ZipErrorText {
  int code;
  const char* text;
};

// Our own words for the errors a user can meet; the rest keep libzip's.
constexpr std::array<ZipErrorText, 9> kZipErrors{{
    {ZIP_ER_NOZIP, "it is not a zip archive"},
    {ZIP_ER_INCONS, "its central directory is damaged"},
    {ZIP_ER_OPEN, "it cannot be opened"},
    {ZIP_ER_READ, "it cannot be read"},
    {ZIP_ER_SEEK, "it cannot be read"},
    {ZIP_ER_CRC, "a file in it is damaged (checksum error)"},
    {ZIP_ER_COMPNOTSUPP, "a file in it uses a compression method that cannot be read"},
    {ZIP_ER_ENCRNOTSUPP, "a file in it is encrypted"},
    {ZIP_ER_MEMORY, "there is not enough memory to read it"},
}};

// The result is a copy, so it outlives the error object that owns libzip's text; callers finalise
// that object or close the file right afterwards.
QString zipReason(zip_error_t* error) {
  const int code = zip_error_code_zip(error);
  for (const ZipErrorText& e : kZipErrors)
    if (e.code == code) return QString::fromLatin1(e.text);
  return QString::fromUtf8(zip_error_strerror(error));
}

// Letters outside A to Z come back unchanged, so the comparison does not depend on the locale: 'A'
// (65) becomes 'a' (97), while an accented capital stays as it is.
char16_t asciiLower(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

bool sameIgnoringAsciiCase(const QString& a, const QString& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (asciiLower(a[i].unicode()) != asciiLower(b[i].unicode())) return false;
  return true;
}

// Unix mode bits live in the high half of the external attributes of archives made there.
bool isSymbolicLink(zip_t* zip, zip_uint64_t index) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(zip, index, 0, &system, &attributes) != 0) return false;
  // The file type is the top four bits of the mode: attributes of 0xA1FF0000 give mode 0xA1FF, and
  // masked with S_IFMT that is 0xA000, a link.
  return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// Whole mebibytes, rounded down: 16777216 gives "16 MiB".
QString mib(qint64 bytes) {
  return QStringLiteral("%1 MiB").arg(bytes >> 20);
}

}  // namespace

struct SkinArchive::Impl {
  // One file entry that can belong to a skin folder.
  struct Entry {
    // libzip's number for the entry, meaningful only while this archive stays open.
    zip_uint64_t index;
    QString folder;  // "" or "a/b/"
    QString name;    // last component
    // The number of folders above the file, 0 at the root.
    int depth;
  };

  zip_t* zip = nullptr;
  // libzip reads straight from these bytes without owning them, so they must stay unchanged until
  // zip is closed. The destructor closes it in its body, before the members are destroyed.
  QByteArray buffer;  // the archive's bytes when opened from memory
  std::vector<Entry> entries;
  QString folder;

  ~Impl() { close(); }
  void close() {
    // Discarding writes nothing back and also frees the source that zip took over when it was
    // opened.
    if (zip) zip_discard(zip);
    zip = nullptr;
    entries.clear();
    folder.clear();
  }

  // head: the first bytes of the archive, to tell a zip with a damaged directory from a file
  // that is no zip at all.
  bool open(zip_source_t* source, const QByteArray& head, zip_error_t* error, QString& reason) {
    close();
    if (!source) {
      reason = zipReason(error);
      return false;
    }
    // libzip takes an empty file for an empty archive; as a skin it is no zip.
    if (head.isEmpty()) {
      // No zip_t has taken the source over yet, so it must be freed here; the same holds below
      // when opening fails.
      zip_source_free(source);
      // Relies on the ZIP_ER_NOZIP entry staying first in kZipErrors.
      reason = QString::fromLatin1(kZipErrors[0].text);
      return false;
    }
    zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, error);
    if (!zip) {
      zip_source_free(source);
      // A file that begins with a local file header was meant as a zip, so "no zip" from libzip
      // then means that its directory could not be found.
      const bool looksLikeZip = head.startsWith(QByteArray("PK\x03\x04", 4));
      reason = looksLikeZip && zip_error_code_zip(error) == ZIP_ER_NOZIP
                   ? QStringLiteral("its central directory is damaged")
                   : zipReason(error);
      return false;
    }
    return list(reason);
  }

  bool list(QString& reason) {
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    if (count < 0) {
      reason = QStringLiteral("its central directory is damaged");
      return false;
    }
    if (count > kMaxEntries) {
      reason = QStringLiteral("it holds %1 entries, more than %2").arg(count).arg(kMaxEntries);
      // Leaves the object closed, so a later Read reports that the archive is not open.
      close();
      return false;
    }
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
      const char* raw = zip_get_name(zip, i, ZIP_FL_ENC_GUESS);
      if (!raw || isSymbolicLink(zip, i)) continue;
      QString path = QString::fromUtf8(raw);
      // Folder entries must go before the split: it drops empty parts, and "a/b/" would otherwise
      // pass for a file named "b".
      if (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))) continue;
      path.replace(QLatin1Char('\\'), QLatin1Char('/'));
      QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
      // With "." and empty parts gone, "./main.bmp" and "/main.bmp" both count as files at the
      // root.
      parts.removeAll(QStringLiteral("."));
      if (parts.isEmpty() || parts.contains(QStringLiteral(".."))) continue;
      Entry e;
      e.index = i;
      // Taking the name off first leaves only the folders in parts: "a/b/c.bmp" gives name
      // "c.bmp", depth 2 and folder "a/b/".
      e.name = parts.takeLast();
      e.depth = static_cast<int>(parts.size());
      for (const QString& p : parts) e.folder += p + QLatin1Char('/');
      entries.push_back(std::move(e));
    }
    return true;
  }

  // Matches the exact spelling, unlike the choice of the folder. If the archive holds the same
  // path twice, the first entry is used.
  const Entry* find(const QString& name) const {
    for (const Entry& e : entries)
      if (e.folder == folder && e.name == name) return &e;
    return nullptr;
  }
};

// One file to read, with what the central directory says of it.
struct SkinArchive::Plan {
  // Points into Impl::entries, so a plan must not outlive the next close().
  const Impl::Entry* entry;
  qint64 size;
  qint64 compressed;
  // -1 when the directory does not record it, which sends the file to readStream.
  zip_int32_t method;
  zip_uint32_t crc;
  bool crcKnown;
};

// Deflated entries are inflated in one call into a buffer of their declared size (libdeflate
// does that several times faster than a stream), then checked against their checksum; other
// methods go through libzip's stream.
QString SkinArchive::inflateWhole(const Plan& p, QByteArray& bytes) {
  // Deflate never grows data by more than a few bytes per 16 KiB block.
  if (p.compressed > p.size + p.size / 1000 + 1024) return QStringLiteral("it is damaged");
  // Asks for the packed bytes as stored. libzip then neither inflates nor verifies them, which is
  // why the checks on length and checksum follow here.
  zip_file_t* f = zip_fopen_index(d_->zip, p.entry->index, ZIP_FL_COMPRESSED);
  if (!f) return zipReason(zip_get_error(d_->zip));
  QByteArray packed(p.compressed, Qt::Uninitialized);
  const zip_int64_t got = zip_fread(f, packed.data(), static_cast<zip_uint64_t>(p.compressed));
  zip_fclose(f);
  if (got != p.compressed) return QStringLiteral("it is cut short");
  bytes = QByteArray(p.size, Qt::Uninitialized);
  // A decompressor must not be used by two threads at once, so each thread keeps its own and
  // reuses it for later files.
  static thread_local libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
  if (!inflater) return QStringLiteral("there is not enough memory to read it");
  // Because the produced length is asked for, libdeflate reports success even when the output
  // falls short of the buffer; the comparison with p.size catches that case.
  std::size_t produced = 0;
  const libdeflate_result r = libdeflate_deflate_decompress(
      inflater, packed.constData(), static_cast<std::size_t>(packed.size()), bytes.data(),
      static_cast<std::size_t>(bytes.size()), &produced);
  if (r == LIBDEFLATE_INSUFFICIENT_SPACE)
    return QStringLiteral("it is longer than its declared size");
  if (r != LIBDEFLATE_SUCCESS) return QStringLiteral("its compressed data is damaged");
  if (static_cast<qint64>(produced) != p.size)
    return QStringLiteral("it is shorter than its declared size");
  if (p.crcKnown &&
      libdeflate_crc32(0, bytes.constData(), static_cast<std::size_t>(bytes.size())) != p.crc)
    return QStringLiteral("its checksum does not match");
  return QString();
}

// The counterpart of inflateWhole for stored entries and other methods; libzip unpacks while
// reading. Returns an empty string on success.
QString SkinArchive::readStream(const Plan& p, QByteArray& bytes) {
  zip_file_t* f = zip_fopen_index(d_->zip, p.entry->index, 0);
  if (!f) return zipReason(zip_get_error(d_->zip));
  bytes = QByteArray(p.size, Qt::Uninitialized);
  qint64 got = 0;
  while (got < p.size) {
    // One call may deliver less than was asked for, so reading goes on from got until the declared
    // size is reached, the data ends or an error occurs.
    const zip_int64_t n = zip_fread(f, bytes.data() + got, static_cast<zip_uint64_t>(p.size - got));
    if (n <= 0) break;
    got += n;
  }
  // One byte more must not come: an entry is never allowed past its declared size.
  char probe = 0;
  const zip_int64_t extra = got == p.size ? zip_fread(f, &probe, 1) : 0;
  QString failure;
  // The error belongs to f, so its text has to be fetched before zip_fclose.
  zip_error_t* error = zip_file_get_error(f);
  if (got < p.size || extra < 0)
    failure = zip_error_code_zip(error) == ZIP_ER_OK
                  ? QStringLiteral("it is shorter than its declared size")
                  : zipReason(error);
  else if (extra > 0)
    failure = QStringLiteral("it is longer than its declared size");
  zip_fclose(f);
  return failure;
}

SkinArchive::SkinArchive() : d_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because the unique_ptr has to delete it.
SkinArchive::~SkinArchive() = default;

bool SkinArchive::Open(const QString& path, QString& reason) {
  // Only a plain file: a FIFO would block the open, a folder is no archive.
  if (!QFileInfo(path).isFile()) {
    // A failed Open also closes the archive that was open before, so no stale entries remain.
    d_->close();
    reason = QFileInfo::exists(path) ? QStringLiteral("it is not a file")
                                     : QStringLiteral("it does not exist");
    return false;
  }
  zip_error_t error;
  zip_error_init(&error);
  const QByteArray name = QFileInfo(path).absoluteFilePath().toLocal8Bit();
  // Opened separately from libzip to get the system's error text and the first four bytes; libzip
  // opens the file again by name.
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    d_->close();
    reason = QStringLiteral("it cannot be read (%1)").arg(file.errorString());
    return false;
  }
  const QByteArray head = file.read(4);
  zip_source_t* source = zip_source_file_create(name.constData(), 0, -1, &error);
  const bool ok = d_->open(source, head, &error, reason);
  zip_error_fini(&error);
  return ok;
}

bool SkinArchive::OpenBytes(const QByteArray& bytes, QString& reason) {
  // Must come before the buffer is replaced, since the previous archive may still be reading from
  // it.
  d_->close();
  d_->buffer = bytes;
  // The assignment only shares the caller's data; detaching makes the private copy that libzip
  // will point to.
  d_->buffer.detach();
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(
      d_->buffer.constData(), static_cast<zip_uint64_t>(d_->buffer.size()), 0, &error);
  const bool ok = d_->open(source, d_->buffer.left(4), &error, reason);
  zip_error_fini(&error);
  return ok;
}

QStringList SkinArchive::SkinFolderFiles(const QStringList& wanted) {
  const Impl::Entry* best = nullptr;
  for (const Impl::Entry& e : d_->entries) {
    const bool skinFile = std::any_of(wanted.begin(), wanted.end(), [&](const QString& w) {
      return sameIgnoringAsciiCase(e.name, w);
    });
    if (!skinFile) continue;
    // With "main.bmp" wanted, "main.bmp" at depth 0 beats "Skin/main.bmp" at depth 1. Ties compare
    // UTF-8 bytes, because QString's own order goes by UTF-16 units and can differ.
    if (!best || e.depth < best->depth ||
        (e.depth == best->depth && e.folder.toUtf8() < best->folder.toUtf8()))
      best = &e;
  }
  // Without a match the folder becomes "", the same as for the root, so only the empty list tells
  // the two apart.
  d_->folder = best ? best->folder : QString();
  QStringList files;
  if (!best) return files;
  // Returns everything directly in the folder, not just the wanted names; files in its subfolders
  // have another folder string and are left out.
  for (const Impl::Entry& e : d_->entries)
    if (e.folder == d_->folder) files << e.name;
  return files;
}

QString SkinArchive::SkinFolder() const {
  return d_->folder;
}

// Works in two passes, checking and then unpacking, and fills out only after the last file
// succeeds, so a failure in either pass leaves it empty.
bool SkinArchive::Read(const QStringList& files, QList<QByteArray>& out, QString& reason) {
  out.clear();
  if (!d_->zip) {
    reason = QStringLiteral("the archive is not open");
    return false;
  }
  std::vector<Plan> plan;
  qint64 total = 0;
  for (const QString& file : files) {
    const Impl::Entry* e = d_->find(file);
    const QString shown = d_->folder + file;
    zip_stat_t st;
    zip_stat_init(&st);
    if (!e || zip_stat_index(d_->zip, e->index, 0, &st) != 0) {
      reason = QStringLiteral("%1 cannot be found in it").arg(shown);
      return false;
    }
    const zip_uint64_t needed = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_ENCRYPTION_METHOD;
    if ((st.valid & needed) != needed) {
      reason = QStringLiteral("the size of %1 is not recorded").arg(shown);
      return false;
    }
    if (st.encryption_method != ZIP_EM_NONE) {
      reason = QStringLiteral("%1 is encrypted").arg(shown);
      return false;
    }
    // Checked while the size is still unsigned; past this point it fits the signed types used
    // below.
    if (st.size > static_cast<zip_uint64_t>(kMaxEntryBytes)) {
      reason = QStringLiteral("%1 is too large (%2 bytes uncompressed, more than %3)")
                   .arg(shown)
                   .arg(st.size)
                   .arg(mib(kMaxEntryBytes));
      return false;
    }
    // A ratio of more than kMaxRatio is no bitmap: even a one-colour image packs to about
    // a thousandth, but real skins stay far below; anything above is taken for a bomb.
    if (st.size > st.comp_size * static_cast<zip_uint64_t>(kMaxRatio)) {
      reason = QStringLiteral("%1 is compressed more than %2 to 1 (%3 bytes from %4)")
                   .arg(shown)
                   .arg(kMaxRatio)
                   .arg(st.size)
                   .arg(st.comp_size);
      return false;
    }
    total += static_cast<qint64>(st.size);
    // Four files of 16 MiB reach the limit exactly and pass; one more byte is refused. The check
    // after each addition keeps the sum small.
    if (total > kMaxTotalBytes) {
      reason = QStringLiteral("its skin files come to more than %1 uncompressed")
                   .arg(mib(kMaxTotalBytes));
      return false;
    }
    const bool crcKnown = (st.valid & ZIP_STAT_CRC) != 0;
    plan.push_back({e, static_cast<qint64>(st.size), static_cast<qint64>(st.comp_size),
                    (st.valid & ZIP_STAT_COMP_METHOD) ? zip_int32_t{st.comp_method} : -1,
                    crcKnown ? st.crc : 0u, crcKnown});
  }

  QList<QByteArray> read;
  for (const Plan& p : plan) {
    QByteArray bytes;
    QString failure = p.method == ZIP_CM_DEFLATE ? inflateWhole(p, bytes) : readStream(p, bytes);
    if (!failure.isEmpty()) {
      reason = QStringLiteral("%1 cannot be read: %2").arg(d_->folder + p.entry->name, failure);
      return false;
    }
    read << bytes;
  }
  out = read;
  return true;
}
