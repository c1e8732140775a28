// SPDX-License-Identifier: GPL-3.0-or-later
#include "skin/SkinBitmapSet.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <array>

#include "archive/ArchiveModule.h"
#include "platform/vcl/Exception.h"

namespace {

using Slot = TBitmap SkinBitmapSet::*;

// The slots in slot order, with the resource and file each is loaded from. The volume slot
// has no resource: its image is cut out of MAIN.
struct SlotSource {
  Slot slot;
  const char* resource;
  const char* file;
};

constexpr std::array<SlotSource, 10> kSlots{{
    {&SkinBitmapSet::cbuttons, "CBUTTONS", "cbuttons.bmp"},
    {&SkinBitmapSet::main, "MAIN", "main.bmp"},
    {&SkinBitmapSet::monoster, "MONOSTER", "monoster.bmp"},
    {&SkinBitmapSet::numbers, "NUMBERS", "numbers.bmp"},
    {&SkinBitmapSet::playpaus, "PLAYPAUS", "playpaus.bmp"},
    {&SkinBitmapSet::posbar, "POSBAR", "posbar.bmp"},
    {&SkinBitmapSet::shufrep, "SHUFREP", "shufrep.bmp"},
    {&SkinBitmapSet::text, "TEXT", "text.bmp"},
    {&SkinBitmapSet::titlebar, "TITLEBAR", "titlebar.bmp"},
    {&SkinBitmapSet::volume, nullptr, "volume.bmp"},
}};

constexpr TRect kKnobInMain{227, 69, 267, 109};

char16_t AsciiLower(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

// Letter case is ignored for the ASCII letters only: the ten names are ASCII, and Unicode
// folding would let look-alikes such as U+017F (long s) or U+212A (Kelvin) stand in for them.
bool SameNameIgnoringCase(const QString& entry, const QString& wanted) {
  if (entry.size() != wanted.size()) return false;
  for (qsizetype i = 0; i < entry.size(); ++i)
    if (AsciiLower(entry[i].unicode()) != AsciiLower(wanted[i].unicode())) return false;
  return true;
}

}  // namespace

const char* const* SkinBitmapSet::FileNames() {
  static const std::array<const char*, 10> names = [] {
    std::array<const char*, 10> n{};
    for (size_t i = 0; i < kSlots.size(); ++i) n[i] = kSlots[i].file;
    return n;
  }();
  return names.data();
}

QString SkinBitmapSet::FindFile(const QStringList& entries, const QString& wanted) {
  QString best;
  for (const QString& entry : entries) {
    if (!SameNameIgnoringCase(entry, wanted)) continue;
    if (entry == wanted) return entry;
    if (best.isNull() || QString::compare(entry, best, Qt::CaseSensitive) < 0) best = entry;
  }
  return best;
}

void SkinBitmapSet::LoadBuiltInSkin() {
  for (const SlotSource& s : kSlots) (this->*s.slot).ReleaseImage();
  for (const SlotSource& s : kSlots)
    if (s.resource) (this->*s.slot).LoadFromResourceName(QString::fromLatin1(s.resource));
  volume.SetWidth(40);
  volume.SetHeight(40);
  volume.Canvas()->CopyRect(TRect(0, 0, 40, 40), main.Canvas(), kKnobInMain);
}

template <typename Source>
void SkinBitmapSet::loadSlots(Source&& source) {
  for (const SlotSource& s : kSlots) source(QLatin1String(s.file), this->*s.slot);
}

void SkinBitmapSet::LoadSkinDirectory(const QString& folder) {
  // The full name is folder + file name with nothing in between, so the folder in which the
  // names are looked up is the part of that text up to its last separator. One listing
  // serves all ten look-ups. Only plain files (and links to them) count: a sub-folder, a
  // dangling link or a FIFO named main.bmp is not a skin file, and opening a FIFO would block.
  const qsizetype cut = folder.lastIndexOf(QLatin1Char('/')) + 1;
  const QString directory = folder.left(cut);
  const QString prefix = folder.mid(cut);
  const QStringList entries =
      QDir(directory.isEmpty() ? QStringLiteral(".") : directory).entryList(QDir::Files);
  loadSlots([&](const QString& file, TBitmap& slot) {
    const QString found = FindFile(entries, prefix + file);
    if (found.isNull()) return false;
    slot.LoadFromFile(directory + found);
    return true;
  });
}

void SkinBitmapSet::LoadSkinArchive(const QString& path) {
  // Everything the archive can refuse is refused here, before the first slot changes; the
  // bitmaps are then decoded in slot order exactly as files of a folder are.
  const auto refuse = [&](const QString& reason) {
    throw Exception(QStringLiteral("Cannot use the skin archive %1: %2")
                        .arg(QFileInfo(path).fileName(), reason)
                        .toStdString());
  };
  QString reason;
  const std::unique_ptr<SkinArchiveReader> opened = ArchiveModule::Make(reason);
  if (!opened) refuse(reason);
  SkinArchiveReader& archive = *opened;
  if (!archive.Open(path, reason)) refuse(reason);
  QStringList wanted;
  for (const SlotSource& s : kSlots) wanted << QLatin1String(s.file);
  const QStringList listing = archive.SkinFolderFiles(wanted);
  QStringList names;
  for (const QString& w : wanted) {
    const QString found = FindFile(listing, w);
    if (!found.isNull()) names << found;
  }
  QList<QByteArray> bytes;
  if (!archive.Read(names, bytes, reason)) refuse(reason);
  loadSlots([&](const QString& file, TBitmap& slot) {
    const QString found = FindFile(names, file);
    if (found.isNull()) return false;
    const QString what = QStringLiteral("%1 in the skin archive %2")
                             .arg(archive.SkinFolder() + found, QFileInfo(path).fileName());
    slot.LoadFromBytes(bytes[names.indexOf(found)], what);
    return true;
  });
}
