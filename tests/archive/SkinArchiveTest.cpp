// SPDX-License-Identifier: GPL-3.0-or-later
// The archive reader over archives written byte by byte, and over the real ones.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "archive/SkinArchive.h"
#include "tests/archive/ZipBuilder.h"

namespace {

// The tests build archives in memory with ZipBuilder, open them with OpenBytes, ask
// SkinFolderFiles for the skin's folder and its files, and fetch those with Read. One table fixes
// which folder is chosen, and another fixes which archives are refused and with what words. Either
// step may refuse, and the caller then gets a reason and no data. A separate process checks the
// memory a zip bomb can claim, and the last test goes through real archives when an environment
// variable names their directory. These ten names are what marks a folder as a skin's.
const QStringList kTen = {"cbuttons.bmp", "main.bmp",   "monoster.bmp", "numbers.bmp",
                          "playpaus.bmp", "posbar.bmp", "shufrep.bmp",  "text.bmp",
                          "titlebar.bmp", "volume.bmp"};

// Gives an entry whose size and checksum are true. A test that wants a refusal then changes a
// single field, so that no other rule can be the cause.
ZipEntry entry(const QByteArray& name, const QByteArray& bytes) {
  ZipEntry e;
  e.name = name;
  e.data = bytes;
  e.size = static_cast<quint32>(bytes.size());
  e.crc = ZipBuilder::Crc(bytes);
  return e;
}

// ---- Which folder is the skin's -------------------------------------------------------

struct FolderCase {
  // Labels the case and, with other characters turned into underscores, names the test; two labels
  // must still differ after that.
  const char* what;
  std::function<void(ZipBuilder&)> fill;
  // An empty text means the root and is compared; null leaves the folder out of the check.
  const char* folder;  // the folder chosen; null: no skin file at all
  // Names without their folder, in any order, since the test sorts both sides.
  QStringList files;   // what the chosen folder lists
};

class SkinFolderChoice : public testing::TestWithParam<FolderCase> {};

TEST_P(SkinFolderChoice, PicksTheShallowestFolderWithASkinFile) {
  const FolderCase& c = GetParam();
  ZipBuilder zip;
  c.fill(zip);
  SkinArchive archive;
  QString reason;
  // Choosing a folder comes after opening, so a failed opening ends the test here and prints the
  // reason.
  ASSERT_TRUE(archive.OpenBytes(zip.Build(), reason)) << reason.toStdString();
  QStringList files = archive.SkinFolderFiles(kTen);
  files.sort();
  // A copy, because the parameter is const and cannot be sorted in place.
  QStringList expected = c.files;
  expected.sort();
  EXPECT_EQ(files, expected);
  if (c.folder) {
    EXPECT_EQ(archive.SkinFolder(), QString::fromUtf8(c.folder));
  }
}

ZipEntry link(const QByteArray& name, const QByteArray& target) {
  ZipEntry e = entry(name, target);
  // Zip keeps the Unix mode in the upper 16 bits of the external attributes; 0120777 is a symbolic
  // link with full permissions. The entry's data is the path the link points to.
  e.external = 0120777u << 16;
  return e;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, SkinFolderChoice,
    testing::Values(
        FolderCase{"root",
                   [](ZipBuilder& z) {
                     // TEXT.BMP counts in capitals and keeps its spelling in the list. The readme
                     // is listed too: the ten names choose the folder but do not filter its files.
                     z.Store("main.bmp", "m").Store("TEXT.BMP", "t").Store("readme.txt", "r");
                   },
                   "",
                   {"main.bmp", "TEXT.BMP", "readme.txt"}},
        FolderCase{"one top folder, with its folder entry",
                   [](ZipBuilder& z) {
                     // The entry "Skin/" stands for the folder itself and must not show up among
                     // the files.
                     z.Store("Skin/", "").Store("Skin/Main.BMP", "m").Store("Skin/pledit.txt", "p");
                   },
                   "Skin/",
                   {"Main.BMP", "pledit.txt"}},
        FolderCase{"backslashes",
                   [](ZipBuilder& z) { z.Store("Skin\\Sub\\main.bmp", "m"); },
                   "Skin/Sub/",
                   {"main.bmp"}},
        FolderCase{"the shallowest folder wins",
                   [](ZipBuilder& z) {
                     // z/ is one level deep and a/b/ two, so z/ wins although a sorts first. The
                     // root is shallower still, but notes.txt is not one of the ten.
                     z.Store("a/b/main.bmp", "m").Store("z/text.bmp", "t").Store("notes.txt", "n");
                   },
                   "z/",
                   {"text.bmp"}},
        FolderCase{"equally deep: the first by bytes",
                   [](ZipBuilder& z) {
                     // By bytes "B" (66) comes before "a" (97), yet B/ holds none of the ten and
                     // is out of the running. Between a/ and b/ the smaller byte decides, not the
                     // order in the archive.
                     z.Store("b/main.bmp", "m").Store("a/text.bmp", "t").Store("B/x.bmp", "x");
                   },
                   "a/",
                   {"text.bmp"}},
        FolderCase{"paths with .. are ignored",
                   [](ZipBuilder& z) {
                     // The second path goes into x and then climbs out past the root, so looking
                     // at the start of a path would not be enough to catch it.
                     z.Store("../main.bmp", "m")
                         .Store("x/../../text.bmp", "t")
                         .Store("good/cbuttons.bmp", "c");
                   },
                   "good/",
                   {"cbuttons.bmp"}},
        FolderCase{"links are ignored",
                   [](ZipBuilder& z) {
                     // Were the link counted as a file, the root would be the shallowest folder
                     // and would win over real/.
                     z.Add(link("main.bmp", "/etc/passwd")).Store("real/main.bmp", "m");
                   },
                   "real/",
                   {"main.bmp"}},
        FolderCase{"folder entries named as files are no files",
                   [](ZipBuilder& z) { z.Store("main.bmp/", "").Store("d/main.bmp", "m"); },
                   "d/",
                   {"main.bmp"}},
        FolderCase{"empty and dot components",
                   [](ZipBuilder& z) { z.Store("./skin//main.bmp", "m"); },
                   "skin/",
                   {"main.bmp"}},
        FolderCase{"no skin file at all",
                   [](ZipBuilder& z) { z.Store("readme.txt", "r").Store("eqmain.bmp", "e"); },
                   nullptr,
                   {}}),
    [](const testing::TestParamInfo<FolderCase>& info) {
      std::string n;
      // GoogleTest accepts letters, digits and underscores in a name, so "equally deep: the first
      // by bytes" becomes equally_deep__the_first_by_bytes. The cast is needed because isalnum is
      // undefined for negative char values.
      for (const char* p = info.param.what; *p; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return n;
    });

TEST(SkinArchive, ReadsDeflatedAndStoredFilesIntoMemory) {
  QByteArray big;
  // The pattern repeats after 251 bytes, so it compresses well, while a lost or shifted byte would
  // still show in the comparison.
  for (int i = 0; i < 100000; ++i) big.append(char((i * 7919) % 251));
  ZipBuilder zip;
  zip.Deflate("Skin/MAIN.BMP", big).Store("Skin/text.bmp", "plain");
  SkinArchive archive;
  QString reason;
  ASSERT_TRUE(archive.OpenBytes(zip.Build(), reason));
  ASSERT_EQ(archive.SkinFolderFiles(kTen).size(), 2);
  // Asked for in the opposite order to the archive's: the results must follow the request, not the
  // directory.
  QList<QByteArray> out;
  ASSERT_TRUE(archive.Read({"text.bmp", "MAIN.BMP"}, out, reason)) << reason.toStdString();
  ASSERT_EQ(out.size(), 2);
  EXPECT_EQ(out[0], QByteArray("plain"));
  EXPECT_EQ(out[1], big);
}

// ---- What is refused, and why ---------------------------------------------------------

struct RefusalCase {
  const char* what;
  // A function, so that the bytes are made when the case runs and not while the table is being
  // built.
  std::function<QByteArray()> archive;
  // Only a part is compared, which leaves the wording around it free to change.
  const char* reason;  // a part of the reason given
};

class Refusals : public testing::TestWithParam<RefusalCase> {};

// Adds nothing itself: the archive holds just what the callback puts in.
QByteArray withTen(const std::function<void(ZipBuilder&)>& more) {
  ZipBuilder zip;
  more(zip);
  return zip.Build();
}

// Makes an entry whose declared size has nothing to do with its filler bytes. It serves the limits
// that are checked on the directory's figures, before anything is inflated.
ZipEntry declared(const QByteArray& name, quint32 size, int storedBytes) {
  ZipEntry e;
  e.name = name;
  // Method 8 is deflate in the zip format.
  e.method = 8;
  e.size = size;
  e.data = QByteArray(storedBytes, '\x55');
  return e;
}

TEST_P(Refusals, GiveTheirReasonAndHandOutNothing) {
  const RefusalCase& c = GetParam();
  SkinArchive archive;
  QString reason;
  QList<QByteArray> out;
  bool ok = archive.OpenBytes(c.archive(), reason);
  // Some archives fail while opening and others not before reading. Both ways leave their text in
  // the same reason, so the table need not say which step refused.
  if (ok) {
    QStringList files = archive.SkinFolderFiles(kTen);
    ok = archive.Read(files, out, reason);
  }
  EXPECT_FALSE(ok);
  // A failed read must not hand out the files it had managed before the failure.
  EXPECT_TRUE(out.isEmpty());
  EXPECT_NE(reason.indexOf(QLatin1String(c.reason)), -1) << "reason: " << reason.toStdString();
}

QByteArray damagedDirectory() {
  ZipBuilder zip;
  zip.Store("main.bmp", QByteArray(300, 'm')).Store("text.bmp", "t");
  QByteArray bytes = zip.Build();
  // The second directory record's signature.
  const qsizetype second = bytes.lastIndexOf(QByteArray("PK\x01\x02", 4));
  // Searching from the end finds the last record, here that of text.bmp. The first record stays
  // whole, so the damage shows up only on the way through the directory.
  bytes[second + 2] = '\x07';
  return bytes;
}

QByteArray directoryPastTheEnd() {
  ZipBuilder zip;
  zip.Store("main.bmp", "m");
  QByteArray bytes = zip.Build();
  // The end record closes with the 4-byte directory offset and a 2-byte comment length, so the
  // offset starts 6 bytes before the end. It is little-endian, so byte 3 is the highest, and 0x7f
  // there points about 2 GiB into a tiny archive.
  bytes[bytes.size() - 6 + 3] = '\x7f';  // the directory's offset, high byte
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Archives, Refusals,
    testing::Values(
        RefusalCase{"an HTML page",
                    [] {
                      return QByteArray(
                          "<!DOCTYPE html>\n<html><head><title>zelda</title>"
                          "</head><body>Not found</body></html>\n");
                    },
                    "not a zip archive"},
        RefusalCase{"fifteen bytes of text", [] { return QByteArray("Invalid item id"); },
                    "not a zip archive"},
        RefusalCase{"an empty file", [] { return QByteArray(); }, "not a zip archive"},
        RefusalCase{"a cut-off archive",
                    [] {
                      // The cut at 300 falls inside the 500 stored bytes, so the directory and the
                      // end record are gone. The local header at the front remains, and the reason
                      // therefore differs from that for plain text.
                      ZipBuilder z;
                      z.Store("main.bmp", QByteArray(500, 'm'));
                      return z.Build().left(300);
                    },
                    "central directory is damaged"},
        RefusalCase{"a damaged central directory", damagedDirectory, "central directory"},
        RefusalCase{"a directory offset past the end", directoryPastTheEnd, "central directory"},
        RefusalCase{"an encrypted bitmap",
                    [] {
                      return withTen([](ZipBuilder& z) {
                        ZipEntry e = entry("main.bmp", "secret");
                        // Bit 0 of the flags marks an entry as encrypted.
                        e.flags = 1;
                        z.Store("readme.txt", "r").Add(e);
                      });
                    },
                    "main.bmp is encrypted"},
        RefusalCase{"a bitmap over 16 MiB",
                    [] {
                      // 17 MiB from 100000 bytes is about 178 to 1, under the ratio limit of 200,
                      // so the size limit alone can refuse it.
                      return withTen(
                          [](ZipBuilder& z) { z.Add(declared("s/main.bmp", 17u << 20, 100000)); });
                    },
                    "s/main.bmp is too large"},
        RefusalCase{"a ratio over 200",
                    [] {
                      return withTen([](ZipBuilder& z) {
                        ZipEntry e;
                        e.name = "text.bmp";
                        e.method = 8;
                        e.data = ZipBuilder::ZeroStream(2);
                        e.size = 2u << 20;
                        // Size and checksum are both true for 2 MiB of zeros, which leaves the
                        // ratio as the one thing to object to.
                        e.crc = ZipBuilder::Crc(QByteArray(2 << 20, '\0'));
                        z.Add(e);
                      });
                    },
                    "compressed more than 200 to 1"},
        RefusalCase{"more than 4096 entries",
                    [] {
                      return withTen([](ZipBuilder& z) {
                        z.Store("main.bmp", "m");
                        // With main.bmp this makes 4097 entries, one over the limit.
                        for (int i = 0; i < 4096; ++i) z.Store("f" + QByteArray::number(i), "");
                      });
                    },
                    "4097 entries, more than 4096"},
        RefusalCase{"ten bitmaps over 64 MiB together",
                    [] {
                      // Ten times 7 MiB is 70 MiB. Each file by itself stays under 16 MiB, and at
                      // about 184 to 1 also under the ratio limit, so the sum is what counts.
                      return withTen([](ZipBuilder& z) {
                        for (const QString& n : kTen)
                          z.Add(declared(n.toLatin1(), 7u << 20, 40000));
                      });
                    },
                    "more than 64 MiB"},
        RefusalCase{"a file longer than it says",
                    [] {
                      return withTen([](ZipBuilder& z) {
                        ZipEntry e;
                        e.name = "main.bmp";
                        e.method = 8;
                        // The stream gives 1 MiB but declares 1000 bytes. Deflate cannot pack it
                        // below about that many bytes, so the declared ratio looks harmless and
                        // the lie comes out during inflating.
                        e.data = ZipBuilder::ZeroStream(1);
                        e.size = 1000;
                        z.Add(e);
                      });
                    },
                    "main.bmp cannot be read"},
        RefusalCase{"a wrong checksum",
                    [] {
                      return withTen([](ZipBuilder& z) {
                        ZipEntry e = entry("main.bmp", "some bytes");
                        // One flipped bit in the checksum; the data itself is intact.
                        e.crc ^= 1;
                        z.Add(e);
                      });
                    },
                    "checksum"},
        RefusalCase{"an unknown compression method",
                    [] {
                      return withTen([](ZipBuilder& z) {
                        ZipEntry e = entry("main.bmp", "some bytes");
                        e.method = 97;  // WavPack
                        z.Add(e);
                      });
                    },
                    "compression method"}),
    [](const testing::TestParamInfo<RefusalCase>& info) {
      std::string n;
      for (const char* p = info.param.what; *p; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return n;
    });

// The largest resident size so far, in bytes.
long peakResident() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  // Linux reports ru_maxrss in KiB. It is a high-water mark that never falls, so a difference of
  // two readings shows growth even if the memory has been given back since.
  return u.ru_maxrss * 1024L;
}

// A stream that inflates to 1 GiB, once declared as what it is and once as 4 MiB: both are
// refused, and the process never comes near holding what the stream would make. Run in a
// child of its own so that the peak resident size measures this alone.
TEST(SkinArchiveDeathTest, AZipBombIsRefusedWithinABoundedAllocation) {
  // In this style the child starts the test program afresh instead of going on from a fork, so
  // memory used by earlier tests is not in its figures.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // 1 GiB is over the size limit as declared. 4 MiB passes it, and since the stream takes about 1
  // MiB packed, it passes the ratio limit too, so it has to be stopped while inflating. The child
  // exits with 0 only if the archive was refused, nothing was handed out and the peak grew by less
  // than 48 MiB. The first reading is taken after the archive is built, so the archive's own bytes
  // do not count.
  for (quint32 declaredSize : {1u << 30, 4u << 20}) {
    EXPECT_EXIT(
        {
          ZipEntry e;
          e.name = "Bomb/main.bmp";
          e.method = 8;
          e.data = ZipBuilder::ZeroStream(1024);
          e.size = declaredSize;
          ZipBuilder zip;
          zip.Add(e);
          const QByteArray bytes = zip.Build();
          const long before = peakResident();
          SkinArchive archive;
          QString reason;
          QList<QByteArray> out;
          bool ok = archive.OpenBytes(bytes, reason);
          if (ok) ok = archive.Read(archive.SkinFolderFiles(kTen), out, reason);
          const long grown = peakResident() - before;
          std::_Exit(!ok && out.isEmpty() && grown < (48L << 20) ? 0 : 1);
        },
        testing::ExitedWithCode(0), "")
        << "declared " << declaredSize;
  }
}

TEST(SkinArchive, AFileThatIsNotThereOrNoFileIsRefused) {
  QTemporaryDir dir;
  SkinArchive archive;
  QString reason;
  EXPECT_FALSE(archive.Open(dir.filePath("missing.wsz"), reason));
  EXPECT_EQ(reason, QStringLiteral("it does not exist"));
  // A directory exists but cannot be read as an archive, so it gets a reason of its own.
  EXPECT_FALSE(archive.Open(dir.path(), reason));
  EXPECT_EQ(reason, QStringLiteral("it is not a file"));
}

// ---- The real archives ----------------------------------------------------------------

QString sharedDir() {
  // Empty when the variable is not set, which the test below takes as a sign to skip.
  return qEnvironmentVariable("VELMORA_SHARED_DIR");
}

// Every real archive opens, and its skin folder is the one the manifest says it was unpacked
// from (the first one named, "-" for the root); the two that are not zip files are refused.
TEST(RealArchives, EachOpensAtTheFolderItWasUnpackedFrom) {
  const QString root = sharedDir() + QStringLiteral("/realskins/");
  QFile manifest(root + QStringLiteral("MANIFEST.tsv"));
  if (sharedDir().isEmpty() || !manifest.open(QIODevice::ReadOnly))
    GTEST_SKIP() << "no real skins at " << root.toStdString();
  int archives = 0;
  // Skips the line with the column headings.
  manifest.readLine();
  while (!manifest.atEnd()) {
    const QStringList f = QString::fromUtf8(manifest.readLine()).trimmed().split(QLatin1Char('\t'));
    // Rows marked "folder" have no archive to open, and shorter rows lack the columns read below.
    if (f.size() < 6 || f[4] == QLatin1String("folder")) continue;
    // Keeps what follows the last slash or colon, so "a:b/c.wsz" gives "c.wsz". With neither in
    // the name both searches give -1, and the text is taken from 0, that is, whole.
    QString file = f[1].mid(
        std::max(f[1].lastIndexOf(QLatin1Char('/')), f[1].lastIndexOf(QLatin1Char(':'))) + 1);
    if (file.startsWith(QLatin1Char('.'))) file.prepend(QStringLiteral("(empty-stem)"));
    const QString path = root + QStringLiteral("wsz/") + file;
    // Once the manifest is there, a file it names must be there too; a gap fails the test instead
    // of being skipped.
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    ++archives;
    SkinArchive archive;
    QString reason;
    if (f[4].startsWith(QLatin1String("NOT-ZIP"))) {
      EXPECT_FALSE(archive.Open(path, reason)) << file.toStdString();
      EXPECT_EQ(reason, QStringLiteral("it is not a zip archive"));
      continue;
    }
    ASSERT_TRUE(archive.Open(path, reason)) << file.toStdString() << ": " << reason.toStdString();
    const QStringList files = archive.SkinFolderFiles(kTen);
    const QString first = f[5].split(QLatin1Char(';')).front();
    // SkinFolder is empty for the root and otherwise ends in a slash, while the manifest writes
    // "-" and leaves the slash off.
    EXPECT_EQ(archive.SkinFolder(), first == QLatin1String("-") ? QString() : first + '/')
        << file.toStdString();
    QList<QByteArray> out;
    // Reads whatever the folder lists, not just the ten bitmaps, so the limits are tried on real
    // contents as well.
    EXPECT_TRUE(archive.Read(files, out, reason))
        << file.toStdString() << ": " << reason.toStdString();
  }
  // Keeps the test from passing on a manifest whose rows were nearly all skipped; the refused
  // files are counted too.
  EXPECT_GE(archives, 20);
}

}  // namespace
