// SPDX-License-Identifier: GPL-3.0-or-later
// skingen: draws the built-in skin, the icons and the about-box logo.
//
//   skingen OUTDIR [--preview FILE.png] [--preview-states FILE.png] [--sheets FILE.png]
//   skingen --hicolor DIR NAME
//
// Writes OUTDIR/bitmaps/NAME.bmp (8-bit BMP) and OUTDIR/icons/NAME[-SIZE].png; --hicolor writes
// the program's icon for the desktop as DIR/SIZExSIZE/apps/NAME.png.
#include <QDir>
#include <QImage>
#include <QString>
#include <cstdio>

#include "tools/skingen/BmpWriter.h"
#include "tools/skingen/EmblemArt.h"
#include "tools/skingen/Palette.h"
#include "tools/skingen/Preview.h"
#include "tools/skingen/SkinArt.h"

namespace {

// Draws the artwork in memory and saves it along one of two paths: writeHicolor for the desktop
// icon sizes, or an argument loop followed by the skin folders and the preview pages. Both save
// through writeBmp and writePng, which report trouble through fail and hand back its false. An
// image that cannot be saved does not stop the ones after it, but a folder that cannot be made
// does. The exit code is 0 when everything asked for was written, 1 when something failed and 2
// for a bad command line.
bool fail(const QString& what) {
  std::fprintf(stderr, "skingen: %s\n", qPrintable(what));
  return false;
}

bool writeBmp(const QImage& image, const QString& path) {
  QString reason;
  if (!BmpWriter::Save(BmpWriter::Encode(image, Palette::Shared()), path, reason))
    return fail(QStringLiteral("cannot write %1: %2").arg(path, reason));
  return true;
}

bool writePng(const QImage& image, const QString& path) {
  if (!image.save(path, "PNG")) return fail(QStringLiteral("cannot write %1").arg(path));
  return true;
}

}  // namespace

// The sizes the desktop's icon theme asks for.
constexpr int kHicolorSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

int writeHicolor(const QString& dir, const QString& name) {
  bool ok = true;
  for (int size : kHicolorSizes) {
    // arg() replaces both %1 marks, so size 16 gives "16x16/apps".
    const QString folder = QStringLiteral("%1x%1/apps").arg(size);
    // The comma drops the false from fail, so the function returns exit code 1.
    if (!QDir(dir).mkpath(folder)) return fail("cannot create " + folder + " in " + dir), 1;
    // The write stands left of && so that it still runs once ok is false; the other way round, the
    // first failure would skip the remaining sizes.
    ok = writePng(EmblemArt::Icon("MAINICON", size),
                  QDir(dir).filePath(folder + "/" + name + ".png")) &&
         ok;
  }
  return ok ? 0 : 1;
}

int main(int argc, char** argv) {
  // Needs exactly two values after --hicolor; with another count the loop below rejects it as an
  // unknown argument.
  if (argc == 4 && QString::fromLatin1(argv[1]) == "--hicolor")
    return writeHicolor(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
  QString outDir, preview, states, sheetsPage;
  for (int i = 1; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    QString* option = arg == "--preview"          ? &preview
                      : arg == "--preview-states" ? &states
                      : arg == "--sheets"         ? &sheetsPage
                                                  : nullptr;
    if (option) {
      // Stepping i here consumes the value, so the loop does not meet it again as an argument of
      // its own.
      if (++i >= argc) return fail(arg + " needs a file name"), 2;
      *option = QString::fromLocal8Bit(argv[i]);
    } else if (outDir.isEmpty() && !arg.startsWith("--")) {
      outDir = arg;
    } else {
      // Reached by an unknown option and also by a second plain argument, because outDir is
      // already filled then.
      return fail("unknown argument " + arg), 2;
    }
  }
  // A preview page alone is enough to go on; without OUTDIR no folders, bitmaps or icons are
  // written.
  if (outDir.isEmpty() && preview.isEmpty() && states.isEmpty() && sheetsPage.isEmpty()) {
    std::fprintf(stderr,
                 "usage: skingen OUTDIR [--preview FILE.png] [--preview-states FILE.png] "
                 "[--sheets FILE.png]\n");
    return 2;
  }

  // Drawn once, so the bitmaps and the preview pages show the same images.
  const std::vector<SkinArt::Sheet> sheets = SkinArt::BuiltInSheets();
  bool ok = true;
  if (!outDir.isEmpty()) {
    const QDir dir(outDir);
    if (!dir.mkpath("bitmaps") || !dir.mkpath("icons"))
      return fail("cannot create folders in " + outDir), 1;
    for (const SkinArt::Sheet& s : sheets)
      ok = writeBmp(s.image, dir.filePath("bitmaps/" + s.name + ".bmp")) && ok;
    ok = writeBmp(EmblemArt::AboutLogo(), dir.filePath("bitmaps/ABOUTLOGO.bmp")) && ok;
    for (const QString& name : EmblemArt::IconNames()) {
      ok = writePng(EmblemArt::Icon(name, 32), dir.filePath("icons/" + name + ".png")) && ok;
      for (int size : {16, 22, 48})
        ok = writePng(EmblemArt::Icon(name, size),
                      dir.filePath(QStringLiteral("icons/%1-%2.png").arg(name).arg(size))) &&
             ok;
    }
  }
  if (!preview.isEmpty()) ok = writePng(Preview::MainWindow(sheets), preview) && ok;
  if (!states.isEmpty()) ok = writePng(Preview::OtherStates(sheets), states) && ok;
  if (!sheetsPage.isEmpty()) ok = writePng(Preview::Sheets(sheets), sheetsPage) && ok;
  return ok ? 0 : 1;
}
