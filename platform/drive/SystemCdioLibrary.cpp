// SPDX-License-Identifier: GPL-3.0-or-later
// The real libcdio and libcdio-paranoia behind CdioLibrary and CdioHandle: the drive module
// (CdioModule).
#include <cdio/cdio.h>
#include <cdio/cdtext.h>
#include <cdio/logging.h>
#include <cdio/mmc.h>
#include <cdio/mmc_ll_cmds.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include "platform/drive/CdioLibrary.h"
#include "platform/module/ModuleEntry.h"

namespace {

// Paranoia's callback has no user pointer; reads run one at a time per thread.
thread_local bool tParanoiaTroubled = false;

void NoteParanoiaEvent(long, paranoia_cb_mode_t mode) {
  if (mode == PARANOIA_CB_READERR || mode == PARANOIA_CB_SKIP) tParanoiaTroubled = true;
}

std::string Text(cdtext_t* text, cdtext_field_t field, track_t track) {
  const char* value = cdtext_get_const(text, field, track);
  return value != nullptr ? std::string(value) : std::string();
}

class SystemCdioHandle : public CdioHandle {
 public:
  SystemCdioHandle(CdIo_t* cdio, bool device) : cdio_(cdio), device_(device) {}
  ~SystemCdioHandle() override {
    CloseParanoia();
    if (cdio_ != nullptr) cdio_destroy(cdio_);
  }
  SystemCdioHandle(const SystemCdioHandle&) = delete;
  SystemCdioHandle& operator=(const SystemCdioHandle&) = delete;

  bool IsDevice() const override { return device_; }

  int FirstTrack() override { return cdio_get_first_track_num(cdio_); }
  int TrackCount() override { return cdio_get_num_tracks(cdio_); }
  int TrackStart(int track) override {
    return cdio_get_track_lsn(cdio_, static_cast<track_t>(track));
  }
  bool TrackIsAudio(int track) override {
    return cdio_get_track_format(cdio_, static_cast<track_t>(track)) == TRACK_FORMAT_AUDIO;
  }
  bool TrackPreEmphasis(int track) override {
    return cdio_get_track_preemphasis(cdio_, static_cast<track_t>(track)) == CDIO_TRACK_FLAG_TRUE;
  }
  CdText ReadCdText(int first, int count) override {
    CdText result;
    cdtext_t* text = cdio_get_cdtext(cdio_);  // belongs to the handle
    if (text == nullptr) return result;
    result.title = Text(text, CDTEXT_FIELD_TITLE, 0);
    result.performer = Text(text, CDTEXT_FIELD_PERFORMER, 0);
    for (int n = first; n < first + count; ++n) {
      const auto track = static_cast<track_t>(n);
      result.tracks.push_back(
          {Text(text, CDTEXT_FIELD_TITLE, track), Text(text, CDTEXT_FIELD_PERFORMER, track)});
    }
    return result;
  }

  int TrayStatus() override { return device_ ? mmc_get_tray_status(cdio_) : DRIVER_OP_UNSUPPORTED; }
  int MediaChanged() override { return cdio_get_media_changed(cdio_); }
  int SetSpeed(int speed) override {
    return device_ ? cdio_set_speed(cdio_, speed) : DRIVER_OP_UNSUPPORTED;
  }
  int Eject() override {
    // libcdio 2.1 frees an image handle in its eject and then uses it: never on images.
    if (!device_) return DRIVER_OP_UNSUPPORTED;
    CloseParanoia();  // Linux refuses to eject while paranoia's reader holds the drive
    const driver_return_code_t result = cdio_eject_media(&cdio_);  // frees it on success
    return result;
  }

  bool ReadSubchannelQ(int sector, std::uint8_t (&q)[16]) override {
    if (!device_) return false;
    // CD-DA, user data and the formatted Q (selection 2) after it.
    std::uint8_t block[CDIO_CD_FRAMESIZE_RAW + 16];
    if (mmc_read_cd(cdio_, block, sector, CDIO_MMC_READ_TYPE_CDDA, false, false, 0, true, false, 0,
                    2, sizeof block, 1) != DRIVER_OP_SUCCESS)
      return false;
    std::memcpy(q, block + CDIO_CD_FRAMESIZE_RAW, sizeof q);
    return true;
  }
  bool ReadSector(int sector, std::int16_t* out) override {
    return cdio_read_audio_sectors(cdio_, out, sector, 1) == DRIVER_OP_SUCCESS;
  }
  bool OpenParanoia() override {
    if (paranoia_ != nullptr) return true;
    cdda_ = cdio_cddap_identify_cdio(cdio_, CDDA_MESSAGE_FORGETIT, nullptr);
    if (cdda_ == nullptr) return false;
    if (cdio_cddap_open(cdda_) != 0) {
      cdio_cddap_close_no_free_cdio(cdda_);
      cdda_ = nullptr;
      return false;
    }
    paranoia_ = cdio_paranoia_init(cdda_);
    if (paranoia_ == nullptr) {
      cdio_cddap_close_no_free_cdio(cdda_);
      cdda_ = nullptr;
      return false;
    }
    cdio_paranoia_modeset(paranoia_, PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
    return true;
  }
  void CloseParanoia() override {
    if (paranoia_ != nullptr) cdio_paranoia_free(paranoia_);
    if (cdda_ != nullptr) cdio_cddap_close_no_free_cdio(cdda_);
    paranoia_ = nullptr;
    cdda_ = nullptr;
  }
  bool ParanoiaSeek(int sector) override {
    return paranoia_ != nullptr && cdio_paranoia_seek(paranoia_, sector, SEEK_SET) >= 0;
  }
  const std::int16_t* ParanoiaRead(int retries, bool& troubled) override {
    if (paranoia_ == nullptr) return nullptr;
    tParanoiaTroubled = false;
    const std::int16_t* samples = cdio_paranoia_read_limited(paranoia_, NoteParanoiaEvent, retries);
    troubled = tParanoiaTroubled;
    return samples;
  }

 private:
  CdIo_t* cdio_;
  const bool device_;
  cdrom_drive_t* cdda_ = nullptr;
  cdrom_paranoia_t* paranoia_ = nullptr;
};

bool IsImageDriver(driver_id_t driver) {
  return driver == DRIVER_CDRDAO || driver == DRIVER_BINCUE || driver == DRIVER_NRG;
}

// Why a drive cannot be opened: open it the way libcdio does and look at errno.
CdioLibrary::OpenError ProbeNode(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd >= 0) {
    ::close(fd);
    return CdioLibrary::OpenError::None;
  }
  switch (errno) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTDIR:
      return CdioLibrary::OpenError::NotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return CdioLibrary::OpenError::PermissionDenied;
    case EBUSY:
      return CdioLibrary::OpenError::Busy;
    default:
      return CdioLibrary::OpenError::Unreadable;
  }
}

// libcdio's cdrdao driver opens the files a .toc names from the working directory, not from
// the sheet's folder. A sheet that names them relative to itself is handed over as a copy in
// which they are absolute; empty when the sheet needs none (or cannot be read).
std::string TocWithAbsolutePaths(const std::string& tocPath) {
  // A sheet is text of a few kilobytes; an image's data is not looked through.
  std::error_code ec;
  if (std::filesystem::file_size(tocPath, ec) > (1u << 20) || ec) return {};
  std::ifstream in(tocPath, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) return {};
  const std::filesystem::path folder = std::filesystem::absolute(tocPath).parent_path();
  std::string out;
  bool changed = false;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t file = text.find("FILE", at);
    if (file == std::string::npos) break;
    // The keyword FILE or DATAFILE, blanks, then the quoted name.
    const std::size_t word = file >= 4 && text.compare(file - 4, 4, "DATA") == 0 ? file - 4 : file;
    const bool alone = word == 0 || std::isspace(static_cast<unsigned char>(text[word - 1]));
    std::size_t quote = file + 4;
    while (quote < text.size() && (text[quote] == ' ' || text[quote] == '\t')) ++quote;
    const std::size_t end = alone && quote > file + 4 && quote < text.size() && text[quote] == '"'
                                ? text.find('"', quote + 1)
                                : std::string::npos;
    if (end == std::string::npos) {
      out.append(text, at, file + 4 - at);
      at = file + 4;
      continue;
    }
    const std::string name = text.substr(quote + 1, end - quote - 1);
    out.append(text, at, quote + 1 - at);
    if (!name.empty() && name[0] != '/' && name.find('\\') == std::string::npos) {
      out += (folder / name).string();
      changed = true;
    } else {
      out += name;
    }
    at = end;
  }
  out.append(text, at, std::string::npos);
  return changed ? out : std::string();
}

// Runs read(path) on the sheet at tocPath, or on its copy with absolute names where it needs one.
template <typename Read>
auto ReadToc(const std::string& tocPath, Read read) -> decltype(read(tocPath)) {
  const std::string absolute = TocWithAbsolutePaths(tocPath);
  if (!absolute.empty()) {
    char name[] = "/tmp/velmora-XXXXXX.toc";
    const int fd = ::mkstemps(name, 4);
    if (fd >= 0) {
      const bool written =
          ::write(fd, absolute.data(), absolute.size()) == static_cast<ssize_t>(absolute.size());
      ::close(fd);
      auto result = written ? read(std::string(name)) : decltype(read(tocPath))();
      ::unlink(name);  // libcdio reads the sheet once, as it opens
      if (result) return result;
    }
  }
  return read(tocPath);
}

class SystemCdioLibrary : public CdioLibrary {
 public:
  SystemCdioLibrary() {
    // Probing for drives that are not there is normal here, not worth a warning; what matters
    // reaches the user through the drive's reports.
    if (cdio_loglevel_default < CDIO_LOG_ERROR) cdio_loglevel_default = CDIO_LOG_ERROR;
  }

  std::string DefaultDevice() override {
    char* found = cdio_get_default_device(nullptr);
    if (found == nullptr) return {};
    std::string device = found;
    std::free(found);
    return device;
  }

  std::unique_ptr<CdioHandle> Open(const std::string& source, driver_id_t driver,
                                   OpenError& error) override {
    error = OpenError::None;
    const bool image = IsImageDriver(driver);
    if (!image) {
      error = ProbeNode(source);
      if (error != OpenError::None) return nullptr;
    } else if (::access(source.c_str(), R_OK) != 0) {
      error = errno == EACCES ? OpenError::PermissionDenied : OpenError::NotFound;
      return nullptr;
    }
    CdIo_t* cdio =
        driver == DRIVER_CDRDAO
            ? ReadToc(source, [&](const std::string& path) { return OpenLocked(path, driver); })
            : OpenLocked(source, driver);
    if (cdio == nullptr) {
      error = OpenError::Unreadable;
      return nullptr;
    }
    return std::make_unique<SystemCdioHandle>(cdio, !image);
  }

  int CloseTray(const std::string& source, driver_id_t driver) override {
    if (IsImageDriver(driver)) return DRIVER_OP_UNSUPPORTED;
    return cdio_close_tray(source.c_str(), &driver);
  }

  std::string GroupOf(const std::string& path) override {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};
    group buffer{};
    group* found = nullptr;
    char names[4096];
    if (::getgrgid_r(info.st_gid, &buffer, names, sizeof names, &found) != 0 || found == nullptr)
      return {};
    return found->gr_name;
  }

 private:
  static CdIo_t* OpenLocked(const std::string& source, driver_id_t driver) {
    // libcdio's first open initialises its driver table, which is not thread-safe.
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    return cdio_open(source.c_str(), driver);
  }
};

}  // namespace

VELMORA_MODULE_VERSION

VELMORA_MODULE_ENTRY bool velmora_cdio_driver_for(const std::string& source, driver_id_t& driver) {
  struct stat info {};
  if (::stat(source.c_str(), &info) != 0 || S_ISBLK(info.st_mode) || S_ISCHR(info.st_mode)) {
    driver = DRIVER_DEVICE;
    return true;
  }
  if (!S_ISREG(info.st_mode)) return false;
  if (ReadToc(source, [](const std::string& path) { return cdio_is_tocfile(path.c_str()); })) {
    driver = DRIVER_CDRDAO;
    return true;
  }
  if (cdio_is_nrg(source.c_str())) {
    driver = DRIVER_NRG;
    return true;
  }
  if (char* bin = cdio_is_cuefile(source.c_str()); bin != nullptr) {
    std::free(bin);
    driver = DRIVER_BINCUE;
    return true;
  }
  return false;
}

VELMORA_MODULE_ENTRY CdioLibrary* velmora_cdio_library() {
  static SystemCdioLibrary library;
  return &library;
}
