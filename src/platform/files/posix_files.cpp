#include "platform/files/posix_files.h"

#include "platform/files/beneath.h"
#include "platform/files/dos_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

namespace orvex {

namespace {

constexpr int kFirstHandle = 5;  // 0-4 belong to the standard devices
constexpr int kLastHandle = 254;
constexpr const char* kAttributeXattr = "user.orvex.attr";
constexpr int kKeptAttributes = fileAttr::kHidden | fileAttr::kSystem | fileAttr::kArchive;

// Sharing locks: one byte each, far beyond any data a 32-bit position can reach, so that no
// record lock on the data can ever meet them.
constexpr off_t kShareLockBase = 0x7FFF00000000LL;
enum ShareByte { kHasReader = 0, kHasWriter = 1, kDeniesRead = 2, kDeniesWrite = 3, kShareBytes = 4 };

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

int driveIndex(char letter) {
  char u = upper(letter);
  return (u >= 'A' && u <= 'Z') ? u - 'A' : -1;
}

// errno to DOS error word. `pathError` is what ENOENT means here (2 for the file itself,
// 3 for a folder); `ioError` what EIO means (30 reading, 29 writing).
int dosErrorFor(int err, int pathError = dosError::kFileNotFound,
                int ioError = dosError::kReadFault) {
  switch (err) {
    case 0: return dosError::kOk;
    case ENOENT: return pathError;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return dosError::kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
    case EBADF:
    case ENOTEMPTY:
    case EBUSY: return dosError::kAccessDenied;
    case EMFILE:
    case ENFILE: return dosError::kTooManyOpen;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return dosError::kDiskFull;
    case EROFS: return dosError::kWriteProtected;
    case EIO: return ioError;
    case EPIPE: return dosError::kWriteFault;
    case EEXIST: return dosError::kFileExists;
    case EXDEV: return dosError::kNotSameDevice;
    case EAGAIN: return dosError::kSharingViolation;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
    case ETIMEDOUT:
    case ESTALE:
    case EHOSTDOWN: return dosError::kNotReady;
    default: return dosError::kGeneralFailure;
  }
}

// A name that would lead out of its drive's folder (EXDEV from openBeneath) is refused as
// access denied; other errors as dosErrorFor.
int refusedOr(int err, int pathError = dosError::kFileNotFound, int ioError = dosError::kReadFault) {
  return err == EXDEV ? dosError::kAccessDenied : dosErrorFor(err, pathError, ioError);
}

std::string joinHost(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// Lexically tidied absolute host folder: no trailing "/", no "." or "" parts.
std::string tidyHostFolder(const std::string& path) {
  std::string absolute = path;
  if (absolute.empty() || absolute[0] != '/') {
    char buf[PATH_MAX];
    if (::getcwd(buf, sizeof buf)) absolute = std::string(buf) + "/" + path;
  }
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= absolute.size()) {
    size_t j = absolute.find('/', i);
    if (j == std::string::npos) j = absolute.size();
    std::string part = absolute.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (const auto& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

std::string canonicalFolder(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return tidyHostFolder(path);
  std::string out(real);
  std::free(real);
  return out;
}

// Characters a new name may not hold.
bool validNewName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (unsigned char c : name)
    if (c < 0x20 || std::strchr("\"*?<>|:", c)) return false;
  return true;
}

// A name DOS could show: 1-8 characters, optionally a point and 1-3 more, none of the
// characters DOS forbids.
bool isShortName(const std::string& name) {
  size_t dot = name.find('.');
  std::string base = name.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string::npos && ext.empty()) return false;
  for (unsigned char c : base + ext)
    if (c <= 0x20 || c == 0x7F || std::strchr("\"*+,./:;<=>?[\\]|", c)) return false;
  return true;
}

// The 11-character form DOS compares in a search: name padded to 8, extension to 3; a "*"
// fills the rest of its part with "?".
std::string searchForm(const std::string& text) {
  size_t dot = text.find('.');
  std::string base = text.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : text.substr(dot + 1);
  auto part = [](const std::string& s, size_t width) {
    std::string out;
    for (char c : s) {
      if (out.size() == width) break;
      if (c == '*') {
        out.append(width - out.size(), '?');
        break;
      }
      out += upper(c);
    }
    out.append(width - out.size(), ' ');
    return out;
  };
  return part(base, 8) + part(ext, 3);
}

bool wildcardMatch(const std::string& patternForm, const std::string& name) {
  std::string nameForm = searchForm(name);
  for (size_t i = 0; i < 11; ++i)
    if (patternForm[i] != '?' && patternForm[i] != nameForm[i]) return false;
  return true;
}

std::string joinRel(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (name.empty()) return folder;
  return folder + "/" + name;
}

// A file or folder whose metadata is read or changed: an ordinary descriptor of it where it
// opens, else (no read or write permission) its O_PATH descriptor named through /proc.
class MetaFile {
 public:
  // opener(flags) opens the file (beneath its drive, as the caller resolves it).
  template <typename Opener>
  explicit MetaFile(Opener opener) {
    for (int flags : {O_RDONLY, O_WRONLY}) {
      fd_ = Fd(opener(flags | O_NONBLOCK | O_NOCTTY));
      if (fd_.valid()) return;
    }
    fd_ = Fd(opener(O_PATH));
    if (fd_.valid()) proc_ = "/proc/self/fd/" + std::to_string(fd_.get());
  }
  // An open descriptor of the caller's (not closed here).
  static MetaFile borrowing(int fd) { return MetaFile(fd); }
  MetaFile(MetaFile&&) = default;
  ~MetaFile() {
    if (borrowed_) fd_.release();
  }

  bool valid() const { return fd_.valid(); }
  bool stat(struct stat& st) const { return ::fstat(fd_.get(), &st) == 0; }
  int chmod(mode_t mode) const {
    return proc_.empty() ? ::fchmod(fd_.get(), mode) : ::chmod(proc_.c_str(), mode);
  }
  int chown(uid_t uid, gid_t gid) const {
    return proc_.empty() ? ::fchown(fd_.get(), uid, gid) : ::chown(proc_.c_str(), uid, gid);
  }
  ssize_t list(char* names, size_t size) const {
    return proc_.empty() ? ::flistxattr(fd_.get(), names, size) : ::listxattr(proc_.c_str(), names, size);
  }
  ssize_t get(const char* name, void* value, size_t size) const {
    return proc_.empty() ? ::fgetxattr(fd_.get(), name, value, size)
                         : ::getxattr(proc_.c_str(), name, value, size);
  }
  int set(const char* name, const void* value, size_t size) const {
    return proc_.empty() ? ::fsetxattr(fd_.get(), name, value, size, 0)
                         : ::setxattr(proc_.c_str(), name, value, size, 0);
  }
  int remove(const char* name) const {
    return proc_.empty() ? ::fremovexattr(fd_.get(), name) : ::removexattr(proc_.c_str(), name);
  }
  // Names of all its extended attributes.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    ssize_t size = list(nullptr, 0);
    if (size <= 0) return out;
    std::vector<char> buffer(static_cast<size_t>(size) + 256);
    size = list(buffer.data(), buffer.size());
    for (ssize_t i = 0; i < size;) {
      std::string name(buffer.data() + i);
      i += static_cast<ssize_t>(name.size()) + 1;
      if (!name.empty()) out.push_back(name);
    }
    return out;
  }
  bool value(const std::string& name, std::string& out) const {
    ssize_t size = get(name.c_str(), nullptr, 0);
    if (size < 0) return false;
    out.assign(static_cast<size_t>(size) + 256, '\0');
    size = get(name.c_str(), out.data(), out.size());
    if (size < 0) return false;
    out.resize(static_cast<size_t>(size));
    return true;
  }

 private:
  explicit MetaFile(int borrowedFd) : fd_(borrowedFd), borrowed_(true) {}
  Fd fd_;
  std::string proc_;
  bool borrowed_ = false;
};

int readKeptAttributes(const MetaFile& file) {
  unsigned char value = 0;
  ssize_t n = file.get(kAttributeXattr, &value, 1);
  return n == 1 ? (value & kKeptAttributes) : 0;
}

// The new file `to` takes the metadata of `from`, the file it replaces: owner and group where
// allowed, the extended attributes (the access ACL among them) as from has them, then the
// mode (all of it only when the owner was kept, as chown itself would clear set-id bits).
void copyMetadata(const MetaFile& from, const MetaFile& to) {
  struct stat st;
  if (!from.valid() || !to.valid() || !from.stat(st)) return;
  bool ownerKept = to.chown(st.st_uid, st.st_gid) == 0;
  if (!ownerKept) to.chown(static_cast<uid_t>(-1), st.st_gid);
  std::vector<std::string> kept = from.names();
  for (const auto& name : to.names()) {
    // Security labels are the system's to give.
    if (name.compare(0, 9, "security.") == 0) continue;
    if (std::find(kept.begin(), kept.end(), name) == kept.end()) to.remove(name.c_str());
  }
  for (const auto& name : kept) {
    std::string value;
    if (from.value(name, value)) to.set(name.c_str(), value.data(), value.size());
  }
  to.chmod(st.st_mode & (ownerKept ? 07777 : 0777));
}

struct Resolved {
  int error = dosError::kOk;      // 0, 2 (only the last name is missing), 3, 5, 15, 21
  int drive = -1;
  std::vector<std::string> folders;  // stored names of the folders below the drive's folder
  std::string name;                  // last name: as stored when found, else as written
  bool found = false;                // the last name exists
  bool folderOnly = false;           // the name ends in a folder ("C:", "C:\X\", "..")
  std::string device;                // a device name
  DriveFolder root;                  // the drive's folder
  Fd folder;                         // O_PATH: the folder holding `name` (or named, folderOnly)
  std::string folderRel;             // that folder below the drive's folder ("A/B")
  std::string rel;                   // the whole name below the drive's folder ("A/B/NAME")
  std::string host;                  // host path of the whole name (for a child program)

  // Opens the name itself beneath the drive's folder, following links that stay inside.
  int openName(int flags, mode_t mode = 0) const { return openBeneath(root, rel, flags, mode); }
};

struct OpenFile {
  int fd = -1;
  int access = access::kRead;
  std::string device;    // empty for a file
  int newInFolder = -1;  // folder whose entry for this new file is not yet on the disk
};

// Puts a folder's entries (a new or renamed name) on the disk; folder is any descriptor of it.
void syncFolder(int folder) {
  int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The stat of a name in a folder, links not followed.
bool statName(int folder, const std::string& name, struct stat& st) {
  return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}


class PosixFiles : public Files {
 public:
  PosixFiles(const DriveMap& drives, const std::string& workingFolder, bool& ok)
      : drives_(drives) {
    for (auto& root : drives_.roots)
      if (!root.empty()) root = tidyHostFolder(root);
    ok = startFrom(workingFolder);
  }

  ~PosixFiles() override {
    // Whatever is still open goes at once: a print command is stopped, never waited for.
    for (auto& [handle, file] : open_) closeFile(file, true);
  }

  void setDevices(DeviceOpener opener, DeviceCloser closer) {
    drives_.deviceOpener = std::move(opener);
    drives_.deviceCloser = std::move(closer);
  }

  void setReportingCloser(ReportingDeviceCloser closer) {
    drives_.reportingDeviceCloser = std::move(closer);
  }

  void setWriter(DeviceWriter writer) { drives_.deviceWriter = std::move(writer); }

  bool exists(const std::string& name) override {
    Resolved r = resolve(name);
    if (r.error) return false;
    if (!r.device.empty()) return r.device == "NUL" || static_cast<bool>(drives_.deviceOpener);
    if (r.folderOnly || !r.found) return false;
    int handle = 0;
    if (openResolved(r, access::kRead, sharing::kDenyNone, handle) != dosError::kOk) return false;
    close(handle);
    return true;
  }

  int open(const std::string& name, int accessMode, int sharingMode, int& handle) override {
    if (accessMode < access::kRead || accessMode > access::kReadWrite) return dosError::kAccessDenied;
    Resolved r = resolve(name);
    if (r.error) return r.error;
    return openResolved(r, accessMode, sharingMode, handle);
  }

  int create(const std::string& name, int attributes, int& handle) override {
    Resolved r;
    if (int err = resolveToCreate(name, r)) return err;
    if (!r.device.empty()) return openDevice(r.device, access::kReadWrite, handle);
    if (!r.found) return makeNewFile(r, attributes, handle);
    int slot = freeHandle();
    if (slot < 0) return dosError::kTooManyOpen;
    Fd fd;
    Fd probe(r.openName(O_PATH));
    int openError = errno;
    if (probe.valid()) {
      struct stat st;
      if (::fstat(probe.get(), &st) != 0) return dosErrorFor(errno);
      if (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0) return dosError::kAccessDenied;
      fd = Fd(r.openName(O_RDWR | O_NOCTTY | O_NONBLOCK));
      openError = errno;
    } else if (openError == ENOENT) {
      // A link to a name not there yet, inside the drive: the file is made where it leads.
      fd = Fd(r.openName(O_RDWR | O_CREAT | O_NOCTTY | O_NONBLOCK, newFileMode(attributes)));
      openError = errno;
    }
    if (!fd.valid()) return refusedOr(openError, dosError::kPathNotFound, dosError::kWriteFault);
    if (!isRegular(fd.get())) return dosError::kAccessDenied;
    // Refuse before cutting the file: another holder may deny writing.
    int err = takeShareLocks(fd.get(), access::kReadWrite, sharing::kCompatibility);
    if (err == dosError::kOk && ::ftruncate(fd.get(), 0) != 0)
      err = dosErrorFor(errno, dosError::kFileNotFound, dosError::kWriteFault);
    if (err) return err;
    // An old file takes the new attributes too, as a newly made one.
    applyAttributes(MetaFile::borrowing(fd.get()), attributes);
    return keepOpen(slot, std::move(fd), r, false, handle);
  }

  int createNew(const std::string& name, int attributes, int& handle) override {
    Resolved r;
    if (int err = resolveToCreate(name, r)) return err;
    if (!r.device.empty()) return openDevice(r.device, access::kReadWrite, handle);
    if (r.found) return dosError::kFileExists;
    return makeNewFile(r, attributes, handle);
  }

  void close(int handle) override {
    auto it = open_.find(handle);
    if (it == open_.end()) return;
    closeFile(it->second);
    open_.erase(it);
  }

  int closeReporting(int handle) override {
    auto it = open_.find(handle);
    if (it == open_.end()) return dosError::kInvalidHandle;
    int err = closeFile(it->second);
    open_.erase(it);
    return err;
  }

  void closeStopping(int handle) override {
    auto it = open_.find(handle);
    if (it == open_.end()) return;
    closeFile(it->second, true);
    open_.erase(it);
  }

  int readBlock(int handle, void* data, int count, int& actual) override {
    if (count <= 0) return dosError::kOk;
    OpenFile* f = file(handle);
    if (!f) return dosError::kInvalidHandle;
    if (f->access == access::kWrite) return dosError::kAccessDenied;
    char* out = static_cast<char*>(data);
    int done = 0;
    while (done < count) {
      ssize_t n = ::read(f->fd, out + done, static_cast<size_t>(count - done));
      if (n < 0) {
        if (errno == EINTR) continue;
        actual = done;
        return dosErrorFor(errno, dosError::kReadFault, dosError::kReadFault);
      }
      if (n == 0) break;
      done += static_cast<int>(n);
    }
    actual = done;
    return done < count ? dosError::kShort : dosError::kOk;
  }

  int writeBlock(int handle, const void* data, int count, int& actual) override {
    if (count <= 0) {
      actual = 0;
      return dosError::kOk;
    }
    OpenFile* f = file(handle);
    if (!f) return dosError::kInvalidHandle;
    if (f->access == access::kRead) return dosError::kAccessDenied;
    if (!f->device.empty() && f->device != "NUL" && drives_.deviceWriter)
      return drives_.deviceWriter(f->device, f->fd, data, count, actual);
    const char* in = static_cast<const char*>(data);
    int done = 0;
    while (done < count) {
      size_t rest = static_cast<size_t>(count - done);
      ssize_t n = f->device.empty() ? ::write(f->fd, in + done, rest)
                                    : writeWithoutSigpipe(f->fd, in + done, rest);
      if (n < 0) {
        if (errno == EINTR) continue;
        actual = done;
        // A full disk is a short write, as DOS reports it.
        if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) return dosError::kShort;
        return dosErrorFor(errno, dosError::kWriteFault, dosError::kWriteFault);
      }
      if (n == 0) break;
      done += static_cast<int>(n);
    }
    actual = done;
    return done < count ? dosError::kShort : dosError::kOk;
  }

  void seek(int handle, int32_t position) override {
    OpenFile* f = file(handle);
    if (!f) return;
    ::lseek(f->fd, position > 0 ? position - 1 : 0, SEEK_SET);
  }

  int32_t tell(int handle) override {
    OpenFile* f = file(handle);
    if (!f) return 1;
    off_t at = ::lseek(f->fd, 0, SEEK_CUR);
    return at < 0 ? 1 : clamp32(at + 1);
  }

  int32_t endPosition(int handle) override {
    OpenFile* f = file(handle);
    if (!f) return 0;
    off_t end = ::lseek(f->fd, 0, SEEK_END);
    return end < 0 ? 0 : clamp32(end);
  }

  int32_t fileLength(int handle) override {
    OpenFile* f = file(handle);
    struct stat st;
    if (!f || ::fstat(f->fd, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return clamp32(st.st_size);
  }

  int truncate(int handle, int32_t position) override {
    OpenFile* f = file(handle);
    if (!f) return dosError::kInvalidHandle;
    if (!f->device.empty()) return dosError::kOk;
    if (f->access == access::kRead) return dosError::kAccessDenied;
    if (position < 0) position = 0;
    if (::ftruncate(f->fd, position) != 0)
      return dosErrorFor(errno, dosError::kWriteFault, dosError::kWriteFault);
    ::lseek(f->fd, position, SEEK_SET);
    return dosError::kOk;
  }

  int flush(int handle) override {
    OpenFile* f = file(handle);
    if (!f) return dosError::kInvalidHandle;
    if (::fsync(f->fd) != 0 && errno != EINVAL && errno != EROFS)
      return dosErrorFor(errno, dosError::kWriteFault, dosError::kWriteFault);
    if (f->newInFolder >= 0) {
      ::fsync(f->newInFolder);
      ::close(f->newInFolder);
      f->newInFolder = -1;
    }
    return dosError::kOk;
  }

  int lockRegion(int handle, int64_t offset, int64_t length) override {
    OpenFile* f = file(handle);
    if (!f) return dosError::kInvalidHandle;
    if (!f->device.empty()) return dosError::kOk;
    // The sharing bytes are the services' own.
    if (offset < 0 || length <= 0 || (offset < kShareLockBase + kShareBytes && offset + length > kShareLockBase))
      return dosError::kLockViolation;
    struct flock lock;
    std::memset(&lock, 0, sizeof lock);
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = offset;
    lock.l_len = length;
    while (::fcntl(f->fd, F_OFD_SETLKW, &lock) != 0) {
      if (errno == EINTR) continue;
      // A file system that keeps no locks orders nobody: as with the sharing locks, there is
      // then nothing to wait for.
      if (errno == EINVAL || errno == EOPNOTSUPP || errno == ENOSYS) return dosError::kOk;
      return dosError::kLockViolation;
    }
    return dosError::kOk;
  }

  void unlockRegion(int handle, int64_t offset, int64_t length) override {
    OpenFile* f = file(handle);
    if (!f || !f->device.empty() || offset < 0 || length <= 0) return;
    struct flock lock;
    std::memset(&lock, 0, sizeof lock);
    lock.l_type = F_UNLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = offset;
    lock.l_len = length;
    ::fcntl(f->fd, F_OFD_SETLK, &lock);
  }

  int remove(const std::string& name) override {
    Resolved r = resolve(name);
    if (r.error) return r.error;
    if (!r.device.empty() || r.folderOnly) return dosError::kAccessDenied;
    if (!r.found) return dosError::kFileNotFound;
    struct stat st;
    if (!statName(r.folder.get(), r.name, st)) return dosErrorFor(errno);
    if (S_ISLNK(st.st_mode)) {
      // The link goes, never what it leads to; a link to a folder or a read-only file inside
      // the drive counts as what it names.
      struct stat target;
      Fd probe(r.openName(O_PATH));
      if (probe.valid() && ::fstat(probe.get(), &target) == 0 &&
          (S_ISDIR(target.st_mode) || (target.st_mode & 0222) == 0))
        return dosError::kAccessDenied;
    } else {
      if (S_ISDIR(st.st_mode) || (st.st_mode & 0222) == 0) return dosError::kAccessDenied;
      if (heldByOthers(r.folder.get(), r.name)) return dosError::kSharingViolation;
    }
    if (::unlinkat(r.folder.get(), r.name.c_str(), 0) != 0)
      return dosErrorFor(errno, dosError::kFileNotFound, dosError::kWriteFault);
    return dosError::kOk;
  }

  int rename(const std::string& oldName, const std::string& newName) override {
    Resolved from = resolve(oldName);
    if (from.error) return from.error;
    Resolved to = resolve(newName);
    if (to.error == dosError::kFileNotFound) to.error = dosError::kOk;
    if (to.error) return to.error;
    if (from.drive != to.drive) return dosError::kNotSameDevice;
    if (!from.device.empty() || !to.device.empty() || from.folderOnly || to.folderOnly)
      return dosError::kAccessDenied;
    if (!from.found) return dosError::kFileNotFound;
    struct stat a, b;
    if (!statName(from.folder.get(), from.name, a)) return dosErrorFor(errno);
    std::string target = to.name;
    bool replacing = false;
    if (to.found) {
      if (!statName(to.folder.get(), to.name, b)) return dosErrorFor(errno);
      if (a.st_dev == b.st_dev && a.st_ino == b.st_ino) {
        // The same file under another spelling: take the new spelling.
        target = lastWritten(newName);
        if (!validNewName(target)) return dosError::kPathNotFound;
      } else if (S_ISREG(b.st_mode)) {
        if ((b.st_mode & 0222) == 0) return dosError::kAccessDenied;
        if (heldByOthers(to.folder.get(), to.name)) return dosError::kSharingViolation;
        replacing = true;
      } else if (!S_ISLNK(b.st_mode)) {
        return dosError::kAccessDenied;  // a folder, or what no DOS name stands for
      }
    } else if (!validNewName(to.name)) {
      return dosError::kPathNotFound;
    }
    if (S_ISREG(a.st_mode) && heldByOthers(from.folder.get(), from.name)) return dosError::kSharingViolation;
    if (replacing && S_ISREG(a.st_mode)) {
      auto in = [](const Resolved& r) {
        return [&r](int flags) { return ::openat(r.folder.get(), r.name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC); };
      };
      copyMetadata(MetaFile(in(to)), MetaFile(in(from)));
    }
    if (::renameat(from.folder.get(), from.name.c_str(), to.folder.get(), target.c_str()) != 0)
      return dosErrorFor(errno, dosError::kFileNotFound, dosError::kWriteFault);
    syncFolder(to.folder.get());
    if (from.folderRel != to.folderRel) syncFolder(from.folder.get());
    return dosError::kOk;
  }

  int findFirst(const std::string& pattern, int attributes) override {
    found_.clear();
    matches_.clear();
    next_ = 0;
    Resolved r = resolve(pattern);
    if (r.error && r.error != dosError::kFileNotFound) return r.error;
    if (r.folderOnly || r.name.empty()) return dosError::kNoMoreFiles;
    std::string form = searchForm(r.name);
    std::vector<std::string> entries;
    if (!listFolder(r.folder.get(), entries)) return dosErrorFor(errno, dosError::kPathNotFound);
    for (const auto& entry : entries) {
      if (!isShortName(entry) || !wildcardMatch(form, entry)) continue;
      const std::string rel = joinRel(r.folderRel, entry);
      auto opener = [&](int flags) { return openBeneath(r.root, rel, flags); };
      // Links are seen as what they name, and only while that is inside the drive.
      Fd probe(opener(O_PATH));
      struct stat st;
      if (!probe.valid() || ::fstat(probe.get(), &st) != 0) continue;
      if (S_ISDIR(st.st_mode)) {
        if (!(attributes & fileAttr::kFolder)) continue;
      } else if (!S_ISREG(st.st_mode)) {
        continue;
      }
      int kept = readKeptAttributes(MetaFile(opener));
      if ((kept & fileAttr::kHidden) && !(attributes & fileAttr::kHidden)) continue;
      if ((kept & fileAttr::kSystem) && !(attributes & fileAttr::kSystem)) continue;
      matches_.push_back(entry);
    }
    std::sort(matches_.begin(), matches_.end());
    return findNext();
  }

  int findNext() override {
    if (next_ >= matches_.size()) return dosError::kNoMoreFiles;
    found_ = matches_[next_++];
    return dosError::kOk;
  }

  std::string foundName() override { return found_; }

  void selectDrive(const std::string& text) override {
    if (text.empty()) return;
    int d = driveIndex(text[0]);
    if (d >= 0 && !drives_.roots[static_cast<size_t>(d)].empty()) currentDrive_ = d;
  }

  int changeFolder(const std::string& text) override {
    Resolved r = resolve(text);
    if (r.error == dosError::kFileNotFound) return dosError::kPathNotFound;
    if (r.error) return r.error;
    if (!r.device.empty()) return dosError::kPathNotFound;
    std::vector<std::string> folders = r.folders;
    if (!r.folderOnly) {
      Fd folder(r.openName(O_PATH | O_DIRECTORY));
      if (!folder.valid()) return refusedOr(errno, dosError::kPathNotFound);
      folders.push_back(r.name);
    }
    folders_[static_cast<size_t>(r.drive)] = folders;
    return dosError::kOk;
  }

  int driveTest(const std::string& text) override {
    int d = driveOf(text);
    if (d < 0) return dosError::kInvalidDrive;
    DIR* dir = ::opendir(drives_.roots[static_cast<size_t>(d)].c_str());
    if (!dir) return dosErrorFor(errno, dosError::kNotReady);
    ::closedir(dir);
    return dosError::kOk;
  }

  int64_t freeSpace(const std::string& text) override {
    int d = driveOf(text);
    if (d < 0) return -1;
    struct statvfs vfs;
    if (::statvfs(drives_.roots[static_cast<size_t>(d)].c_str(), &vfs) != 0) return -1;
    // The services speak of 32-bit byte counts.
    uint64_t bytes = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    return static_cast<int64_t>(std::min<uint64_t>(bytes, INT32_MAX));
  }

  void setAttributes(const std::string& name, int attributes) override {
    Resolved r = resolve(name);
    if (r.error || !r.device.empty() || (!r.found && !r.folderOnly)) return;
    // Only files and folders (a link that leads out opens as neither).
    Fd probe(r.openName(O_PATH));
    struct stat st;
    if (!probe.valid() || ::fstat(probe.get(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
      return;
    applyAttributes(MetaFile([&r](int flags) { return r.openName(flags); }), attributes);
  }

  std::string currentFolder() override {
    std::string out(1, static_cast<char>('A' + currentDrive_));
    out += ":\\";
    const auto& folders = folders_[static_cast<size_t>(currentDrive_)];
    for (size_t i = 0; i < folders.size(); ++i) {
      if (i) out += '\\';
      out += folders[i];
    }
    return out;
  }

  std::string hostPath(const std::string& name) override {
    Resolved r = resolve(name);
    if ((r.error && r.error != dosError::kFileNotFound) || !r.device.empty()) return "";
    return r.host;
  }

 private:
  friend int orvex::readHostFileShared(const std::string& hostPath, std::string& bytes);
  DriveMap drives_;
  int currentDrive_ = 2;
  std::array<std::vector<std::string>, 26> folders_;
  std::map<int, OpenFile> open_;
  std::vector<std::string> matches_;
  size_t next_ = 0;
  std::string found_;

  static int32_t clamp32(off_t v) { return static_cast<int32_t>(std::min<off_t>(v, INT32_MAX)); }

  bool startFrom(const std::string& workingFolder) {
    std::string cwd = canonicalFolder(workingFolder);
    int best = -1;
    size_t bestLength = 0;
    std::string bestRoot;
    for (int d = 0; d < 26; ++d) {
      const std::string& root = drives_.roots[static_cast<size_t>(d)];
      if (root.empty()) continue;
      std::string canon = canonicalFolder(root);
      bool holds = canon == "/" || cwd == canon ||
                   (cwd.size() > canon.size() && cwd.compare(0, canon.size(), canon) == 0 &&
                    cwd[canon.size()] == '/');
      if (holds && (best < 0 || canon.size() > bestLength)) {
        best = d;
        bestLength = canon.size();
        bestRoot = canon;
      }
    }
    if (best < 0) return false;
    currentDrive_ = best;
    std::string rest = cwd.substr(bestRoot == "/" ? 0 : bestRoot.size());
    std::vector<std::string>& folders = folders_[static_cast<size_t>(best)];
    size_t i = 0;
    while (i < rest.size()) {
      size_t j = rest.find('/', i);
      if (j == std::string::npos) j = rest.size();
      if (j > i) folders.push_back(rest.substr(i, j - i));
      i = j + 1;
    }
    return true;
  }

  int driveOf(const std::string& text) const {
    int d = text.empty() ? currentDrive_ : driveIndex(text[0]);
    if (d < 0 || drives_.roots[static_cast<size_t>(d)].empty()) return -1;
    return d;
  }

  static std::string lastWritten(const std::string& name) {
    std::string text = name.substr(0, std::min(name.size(), kMaxDosNameLength));
    size_t cut = text.find_last_of("\\/");
    if (cut != std::string::npos) text = text.substr(cut + 1);
    else if (text.size() >= 2 && text[1] == ':') text = text.substr(2);
    return withoutTrailingDots(text);
  }

  // The names in a folder (any descriptor of it), "." and ".." left out.
  static bool listFolder(int folder, std::vector<std::string>& entries) {
    int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
      ::close(fd);
      return false;
    }
    while (struct dirent* e = ::readdir(dir)) {
      std::string entry = e->d_name;
      if (entry != "." && entry != "..") entries.push_back(entry);
    }
    ::closedir(dir);
    return true;
  }

  // The stored name in folder matching `name` (see matchStoredName); empty when none.
  static std::string lookUp(int folder, const std::string& name) {
    struct stat st;
    if (statName(folder, name, st)) return name;
    std::vector<std::string> entries;
    if (!listFolder(folder, entries)) return "";
    return matchStoredName(entries, name);
  }

  // Works out the name (dos_names) and finds it folder by folder beneath the drive's folder:
  // each folder is opened beneath it, so a folder that is a link leading out is refused (5).
  Resolved resolve(const std::string& nameIn) const {
    Resolved r;
    DosName n = splitDosName(nameIn, currentDrive_, folders_);
    r.error = n.error;
    if (r.error) return r;
    r.drive = n.drive;
    const std::string& rootPath = drives_.roots[static_cast<size_t>(r.drive)];
    if (rootPath.empty()) {
      r.error = dosError::kInvalidDrive;
      return r;
    }
    // A mapped folder that is not there is a drive without its disk.
    if (!r.root.open(rootPath)) {
      r.error = dosError::kNotReady;
      return r;
    }
    if (!n.device.empty()) {
      r.device = n.device;
      r.name = n.last;
      return r;
    }
    r.folder = Fd(::fcntl(r.root.fd.get(), F_DUPFD_CLOEXEC, 0));
    for (const auto& piece : n.folders) {
      std::string stored = lookUp(r.folder.get(), piece);
      if (stored.empty()) {
        r.error = dosError::kPathNotFound;
        return r;
      }
      std::string rel = joinRel(r.folderRel, stored);
      Fd next(openBeneath(r.root, rel, O_PATH | O_DIRECTORY));
      if (!next.valid()) {
        r.error = refusedOr(errno, dosError::kPathNotFound);
        if (r.error == dosError::kFileNotFound) r.error = dosError::kPathNotFound;
        return r;
      }
      r.folders.push_back(stored);
      r.folderRel = rel;
      r.folder = std::move(next);
    }
    if (!r.folder.valid()) {
      r.error = dosError::kNotReady;
      return r;
    }
    r.folderOnly = n.folderOnly;
    if (r.folderOnly) {
      r.found = true;
      r.rel = r.folderRel;
      r.host = r.rel.empty() ? rootPath : joinHost(rootPath, r.rel);
      return r;
    }
    std::string stored = lookUp(r.folder.get(), n.last);
    r.found = !stored.empty();
    r.name = r.found ? stored : n.last;
    r.rel = joinRel(r.folderRel, r.name);
    r.host = joinHost(rootPath, r.rel);
    if (!r.found) r.error = dosError::kFileNotFound;
    return r;
  }

  OpenFile* file(int handle) {
    auto it = open_.find(handle);
    return it == open_.end() ? nullptr : &it->second;
  }

  int freeHandle() const {
    for (int h = kFirstHandle; h <= kLastHandle; ++h)
      if (!open_.count(h)) return h;
    return -1;
  }

  // The error word a device reports when it is closed; 0 for files.
  int closeFile(OpenFile& f, bool stopNow = false) {
    if (f.newInFolder >= 0) ::close(f.newInFolder);
    f.newInFolder = -1;
    if (f.fd < 0) return dosError::kOk;
    int err = dosError::kOk;
    bool device = !f.device.empty() && f.device != "NUL";
    if (device && drives_.reportingDeviceCloser)
      err = drives_.reportingDeviceCloser(f.device, f.fd, stopNow);
    else if (device && drives_.deviceCloser)
      drives_.deviceCloser(f.device, f.fd);
    else
      ::close(f.fd);
    f.fd = -1;
    return err;
  }

  int openDevice(const std::string& device, int accessMode, int& handle) {
    int slot = freeHandle();
    if (slot < 0) return dosError::kTooManyOpen;
    int fd = -1;
    if (device == "NUL") {
      fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
      if (fd < 0) return dosErrorFor(errno, dosError::kNotReady);
    } else {
      if (!drives_.deviceOpener) return dosError::kNotReady;
      int err = drives_.deviceOpener(device, accessMode, fd);
      if (err) return err;
      if (fd < 0) return dosError::kNotReady;
    }
    open_[slot] = OpenFile{fd, accessMode, device, -1};
    handle = slot;
    return dosError::kOk;
  }

  int openResolved(const Resolved& r, int accessMode, int sharingMode, int& handle) {
    if (!r.device.empty()) return openDevice(r.device, accessMode, handle);
    if (r.folderOnly) return dosError::kAccessDenied;
    if (!r.found) return dosError::kFileNotFound;
    struct stat st;
    {
      Fd probe(r.openName(O_PATH));
      if (!probe.valid() || ::fstat(probe.get(), &st) != 0) return refusedOr(errno);
    }
    if (!S_ISREG(st.st_mode)) return dosError::kAccessDenied;  // folders, pipes, host devices
    // Read-only is the absence of write permission, for every user (root too).
    if (accessMode != access::kRead && (st.st_mode & 0222) == 0) return dosError::kAccessDenied;
    int slot = freeHandle();
    if (slot < 0) return dosError::kTooManyOpen;
    // Write-only handles are opened for reading too where allowed, so that they can hold the
    // sharing locks; the handle itself still refuses reads.
    int flags = accessMode == access::kRead ? O_RDONLY : O_RDWR;
    Fd fd(r.openName(flags | O_NOCTTY | O_NONBLOCK));
    if (!fd.valid() && accessMode == access::kWrite && errno == EACCES)
      fd = Fd(r.openName(O_WRONLY | O_NOCTTY | O_NONBLOCK));
    if (!fd.valid()) return refusedOr(errno);
    if (!isRegular(fd.get())) return dosError::kAccessDenied;
    int err = takeShareLocks(fd.get(), accessMode, sharingMode);
    if (err) return err;
    return keepOpen(slot, std::move(fd), r, false, handle, accessMode);
  }

  // A regular file, now in blocking mode (it was opened without blocking, so that a pipe or
  // device put in its place could not hold the open).
  static bool isRegular(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return true;
  }

  // Mode of a new file before the umask.
  // Resolves a name that create or createNew is to make: a name not there yet is no error.
  int resolveToCreate(const std::string& name, Resolved& r) {
    r = resolve(name);
    if (r.error == dosError::kFileNotFound) r.error = dosError::kOk;
    if (r.error) return r.error;
    if (r.device.empty() && r.folderOnly) return dosError::kAccessDenied;
    return dosError::kOk;
  }

  // Makes the resolved name as a new file. Exclusive and without following: a name that
  // appeared meanwhile is refused (80), never opened.
  int makeNewFile(Resolved& r, int attributes, int& handle) {
    if (!validNewName(r.name)) return dosError::kPathNotFound;
    int slot = freeHandle();
    if (slot < 0) return dosError::kTooManyOpen;
    Fd fd(::openat(r.folder.get(), r.name.c_str(),
                   O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, newFileMode(attributes)));
    if (!fd.valid()) return dosErrorFor(errno, dosError::kPathNotFound, dosError::kWriteFault);
    int err = takeShareLocks(fd.get(), access::kReadWrite, sharing::kCompatibility);
    if (err) return err;
    if (attributes & (fileAttr::kReadOnly | kKeptAttributes))
      applyAttributes(MetaFile::borrowing(fd.get()), attributes);
    return keepOpen(slot, std::move(fd), r, true, handle);
  }

  static mode_t newFileMode(int attributes) {
    if (attributes & fileAttr::kOwnerOnly) return 0600;
    return (attributes & fileAttr::kNoAccessForOthers) ? 0660 : 0666;
  }

  // Gives the open file its handle; a new file's folder is kept until the entry is flushed.
  int keepOpen(int slot, Fd fd, const Resolved& r, bool newEntry, int& handle,
               int accessMode = access::kReadWrite) {
    int folder = newEntry ? ::openat(r.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    open_[slot] = OpenFile{fd.release(), accessMode, "", folder};
    handle = slot;
    return dosError::kOk;
  }

  static bool lockByte(int fd, int which, short type, int command, struct flock& lock) {
    std::memset(&lock, 0, sizeof lock);
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kShareLockBase + which;
    lock.l_len = 1;
    return ::fcntl(fd, command, &lock) == 0;
  }

  // Takes the sharing locks of an open: shared locks on "has reader"/"has writer" for its
  // access and "denies read"/"denies write" for its sharing mode, then checks that no other
  // open holds the opposite bytes. Taking before checking means two racing opens can both
  // refuse, never both succeed. Compatibility and deny-none deny nothing.
  static int takeShareLocks(int fd, int accessMode, int sharingMode) {
    bool reads = accessMode != access::kWrite;
    bool writes = accessMode != access::kRead;
    bool deniesRead = sharingMode == sharing::kDenyAll || sharingMode == sharing::kDenyRead;
    bool deniesWrite = sharingMode == sharing::kDenyAll || sharingMode == sharing::kDenyWrite;
    int wanted[kShareBytes] = {reads, writes, deniesRead, deniesWrite};
    int opposite[kShareBytes] = {kDeniesRead, kDeniesWrite, kHasReader, kHasWriter};
    struct flock lock;
    for (int b = 0; b < kShareBytes; ++b) {
      if (!wanted[b]) continue;
      if (!lockByte(fd, b, F_RDLCK, F_OFD_SETLK, lock)) {
        if (errno == EAGAIN || errno == EACCES) return dosError::kSharingViolation;
        return dosError::kOk;  // no locks here (descriptor or file system): no sharing
      }
    }
    for (int b = 0; b < kShareBytes; ++b) {
      if (!wanted[b]) continue;
      if (lockByte(fd, opposite[b], F_WRLCK, F_OFD_GETLK, lock) && lock.l_type != F_UNLCK)
        return dosError::kSharingViolation;
    }
    return dosError::kOk;
  }

  // True when any other open (of any process) holds the file `name` in folder.
  static bool heldByOthers(int folder, const std::string& name) {
    int fd = ::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) return false;
    struct flock lock;
    std::memset(&lock, 0, sizeof lock);
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kShareLockBase;
    lock.l_len = kShareBytes;
    bool held = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
  }

  static void applyAttributes(const MetaFile& file, int attributes) {
    struct stat st;
    if (!file.stat(st)) return;
    mode_t mode = st.st_mode & 07777;
    if (attributes & fileAttr::kReadOnly) mode &= ~static_cast<mode_t>(0222);
    else if ((mode & 0222) == 0) mode |= S_IWUSR;
    if (mode != (st.st_mode & 07777)) file.chmod(mode);
    unsigned char kept = static_cast<unsigned char>(attributes & kKeptAttributes);
    if (kept) file.set(kAttributeXattr, &kept, 1);
    else file.remove(kAttributeXattr);
  }
};
}  // namespace

DriveMap DriveMap::fromEnvironment() {
  DriveMap map;
  for (int d = 0; d < 26; ++d) {
    std::string variable = std::string("ORVEX_DRIVE_") + static_cast<char>('A' + d);
    const char* value = std::getenv(variable.c_str());
    if (value && *value) map.roots[static_cast<size_t>(d)] = value;
  }
  if (map.roots[2].empty()) map.roots[2] = "/";
  return map;
}

std::unique_ptr<Files> makePosixFiles(const DriveMap& drives, const std::string& hostWorkingFolder,
                                      bool& ok) {
  return std::make_unique<PosixFiles>(drives, hostWorkingFolder, ok);
}

ssize_t writeWithoutSigpipe(int fd, const void* data, size_t count) {
  sigset_t pipeOnly, previous, pending;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  sigemptyset(&pending);
  ::sigpending(&pending);
  bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
  ::pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
  ssize_t n = ::write(fd, data, count);
  int saved = errno;
  if (n < 0 && saved == EPIPE && !alreadyPending) {
    struct timespec noWait = {0, 0};
    ::sigtimedwait(&pipeOnly, nullptr, &noWait);
  }
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = saved;
  return n;
}

int readHostFileShared(const std::string& hostPath, std::string& bytes) {
  bytes.clear();
  // Non-blocking, so that a named pipe cannot hold the open; only a regular file is read.
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return dosErrorFor(errno);
  struct stat st;
  int err = ::fstat(fd, &st) != 0 ? dosErrorFor(errno) : S_ISREG(st.st_mode) ? 0 : dosError::kAccessDenied;
  if (!err) err = PosixFiles::takeShareLocks(fd, access::kRead, sharing::kDenyNone);
  char chunk[65536];
  while (!err) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = dosErrorFor(errno);
    if (n <= 0) break;
    bytes.append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  return err;
}

bool setReportingDeviceCloser(Files& files, ReportingDeviceCloser closer) {
  auto* posix = dynamic_cast<PosixFiles*>(&files);
  if (!posix) return false;
  posix->setReportingCloser(std::move(closer));
  return true;
}

bool setDeviceWriter(Files& files, DeviceWriter writer) {
  auto* posix = dynamic_cast<PosixFiles*>(&files);
  if (!posix) return false;
  posix->setWriter(std::move(writer));
  return true;
}

bool setDeviceOpener(Files& files, DeviceOpener opener, DeviceCloser closer) {
  auto* posix = dynamic_cast<PosixFiles*>(&files);
  if (!posix) return false;
  posix->setDevices(std::move(opener), std::move(closer));
  return true;
}

}  // namespace orvex
