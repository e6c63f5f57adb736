/*
 * Implements the file services over host folders. PosixFiles turns each DOS-style name into a host
 * path through resolve, which walks from the drive's root or current folder piece by piece with
 * case-blind lookup; every operation then works on that Resolved result. Open handles live in
 * open_, numbered 5 to 254, each with a descriptor, its access and any device name; NUL uses
 * /dev/null and other devices go to the DriveMap callbacks. Sharing modes are kept as
 * open-file-description locks on four bytes at kShareLockBase, which remove and rename also query.
 * Hidden, system and archive bits live in an extended attribute, and read-only is the lack of
 * write permission.
 */
#include "platform/posix_files.h"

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
#include <vector>

namespace orvex {

namespace {

// The longest name that resolve and lastWritten look at; any characters past it are dropped before
// parsing.
constexpr size_t kMaxNameLength = 79;
constexpr int kFirstHandle = 5;  // 0-4 belong to the standard devices
// Together with kFirstHandle this allows at most 250 handles open at once; freeHandle reports -1
// past that.
constexpr int kLastHandle = 254;
// Extended attribute holding one byte of attribute bits; readKeptAttributes reads it and
// applyAttributes writes or removes it.
constexpr const char* kAttributeXattr = "user.orvex.attr";
// Only these bits go into the attribute: read-only lives in the permission bits, and the folder
// bit comes from the file type.
constexpr int kKeptAttributes = fileAttr::kHidden | fileAttr::kSystem | fileAttr::kArchive;

// Sharing locks: one byte each, far beyond any data a 32-bit position can reach, so that no
// record lock on the data can ever meet them.
constexpr off_t kShareLockBase = 0x7FFF00000000LL;
// Offsets from kShareLockBase. The first two say what an open does and the last two what it
// refuses to others; takeShareLocks pairs each with its opposite (reader with denies-read, writer
// with denies-write).
enum ShareByte { kHasReader = 0, kHasWriter = 1, kDeniesRead = 2, kDeniesWrite = 3, kShareBytes = 4 };

// ASCII-only upper case, the same rule as upperCase in plain_text; bytes above 127 pass unchanged.
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upperText(const std::string& s) {
  std::string u = s;
  for (char& c : u) c = upper(c);
  return u;
}

// Case-blind equality used by lookUp. Lengths must match first, so a prefix never counts as a
// match.
bool sameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

// Maps a drive letter in either case to 0-25; any other character gives -1, which callers treat as
// an invalid drive.
int driveIndex(char letter) {
  char u = upper(letter);
  return (u >= 'A' && u <= 'Z') ? u - 'A' : -1;
}

// errno to DOS error word. `pathError` is what ENOENT means here (2 for the file itself,
// 3 for a folder); `ioError` what EIO means (30 reading, 29 writing).
int dosErrorFor(int err, int pathError = dosError::kFileNotFound,
                int ioError = dosError::kReadFault) {
  // Only ENOENT and EIO depend on the caller. Every other errno has one fixed word, and any errno
  // not listed is a general failure.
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

// "NAME." is "NAME", as in DOS ("." and ".." stay).
std::string withoutTrailingDots(const std::string& piece) {
  // A piece made only of dots is returned whole, so "..." stays "..." instead of becoming empty;
  // "A.B.." becomes "A.B".
  if (piece.find_first_not_of('.') == std::string::npos) return piece;
  size_t end = piece.find_last_not_of('.');
  return piece.substr(0, end + 1);
}

// Uses stat, which follows symbolic links, so a link to a folder counts as a folder here.
bool isFolder(const std::string& host) {
  struct stat st;
  return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Uses lstat, so a dangling link still exists, and lookUp takes its exact name.
bool pathExists(const std::string& host) {
  struct stat st;
  return ::lstat(host.c_str(), &st) == 0;
}

std::string joinHost(const std::string& folder, const std::string& name) {
  // An empty folder, or one ending in "/" such as the root, gets no extra slash: "/" with "X"
  // gives "/X", not "//X".
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// Lexically tidied absolute host folder: no trailing "/", no "." or "" parts.
std::string tidyHostFolder(const std::string& path) {
  std::string absolute = path;
  // A relative path is placed after the process's working folder. If getcwd fails it stays
  // relative, and the join below still makes it absolute from "/".
  if (absolute.empty() || absolute[0] != '/') {
    char buf[PATH_MAX];
    if (::getcwd(buf, sizeof buf)) absolute = std::string(buf) + "/" + path;
  }
  std::vector<std::string> parts;
  size_t i = 0;
  // The loop runs while i <= size() so that the last part, which has no slash after it, is taken
  // too.
  while (i <= absolute.size()) {
    size_t j = absolute.find('/', i);
    if (j == std::string::npos) j = absolute.size();
    std::string part = absolute.substr(i, j - i);
    // ".." drops the last part but never goes above "/": "/a/../../b" gives "/b".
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
  // Follows links to the real folder. A path that cannot be resolved (a missing one, say) falls
  // back to the lexical form, so startFrom still has something to compare.
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return tidyHostFolder(path);
  std::string out(real);
  std::free(real);
  return out;
}

bool isDeviceName(const std::string& piece, std::string& device) {
  // Only the part before the first point counts, with trailing spaces dropped: "prn.txt" and "NUL
  // " are devices, while "LPT0" and "COM10" are not.
  std::string base = upperText(piece.substr(0, piece.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  static const char* const kFixed[] = {"NUL", "CON", "AUX", "PRN"};
  for (const char* d : kFixed)
    if (base == d) {
      device = base;
      return true;
    }
  if (base.size() == 4 && (base.compare(0, 3, "LPT") == 0 || base.compare(0, 3, "COM") == 0) &&
      base[3] >= '1' && base[3] <= '9') {
    device = base;
    return true;
  }
  return false;
}

// Characters a new name may not hold.
bool validNewName(const std::string& name) {
  // Refuses control characters and the quote, wildcard, redirection, pipe and colon characters;
  // "." and ".." already name folders.
  if (name.empty() || name == "." || name == "..") return false;
  for (unsigned char c : name)
    if (c < 0x20 || std::strchr("\"*?<>|:", c)) return false;
  return true;
}

// A name DOS could show: 1-8 characters, optionally a point and 1-3 more, none of the
// characters DOS forbids.
bool isShortName(const std::string& name) {
  // For example, "README.TXT" passes, while "archive.tar.gz", ".profile" (empty base) and "NAME."
  // (a point with no extension) fail. findFirst uses this to leave out host names DOS could not
  // show.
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
  // For example, "*.TXT" gives eight "?" then "TXT", and "ab.c" gives "AB" padded to 8 then "C"
  // padded to 3. Characters past a part's width are dropped, so "LONGERNAME" keeps "LONGERNA".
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

// Compares the two 11-character forms position by position. A "?" in the pattern matches any
// character, including the padding blank, so "A?.TXT" matches "A.TXT".
bool wildcardMatch(const std::string& patternForm, const std::string& name) {
  std::string nameForm = searchForm(name);
  for (size_t i = 0; i < 11; ++i)
    if (patternForm[i] != '?' && patternForm[i] != nameForm[i]) return false;
  return true;
}

int readKeptAttributes(const std::string& host) {
  unsigned char value = 0;
  // A missing attribute, a read error or a file system without extended attributes all give 0;
  // bits outside kKeptAttributes are masked off.
  ssize_t n = ::getxattr(host.c_str(), kAttributeXattr, &value, 1);
  return n == 1 ? (value & kKeptAttributes) : 0;
}

// What resolve learns about a name, which every operation starts from. On an error, only the
// fields set before the failure are filled in; drive stays -1 until a drive is chosen.
struct Resolved {
  int error = dosError::kOk;      // 0, 2 (only the last name is missing), 3, 15
  int drive = -1;
  std::vector<std::string> folders;  // stored names of the folders below the drive's folder
  std::string name;                  // last name: as stored when found, else as written
  bool found = false;                // the last name exists
  bool folderOnly = false;           // the name ends in a folder ("C:", "C:\X\", "..")
  std::string device;                // a device name
  std::string folderHost;            // host path of the folder holding `name`
  std::string host;                  // host path of the whole name
};

// One entry of open_. fd is -1 once it has been closed. access is the mode that was asked for, and
// readBlock and writeBlock enforce it even when the descriptor allows more.
struct OpenFile {
  int fd = -1;
  int access = access::kRead;
  std::string device;       // empty for a file
  std::string newInFolder;  // host folder whose entry for this new file is not yet on the disk
};

// Puts a folder's entries (a new or renamed name) on the disk.
void syncFolder(const std::string& folder) {
  // Opening the folder read-only is enough for fsync. A folder that cannot be opened is skipped
  // without an error.
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// write() on a device that may be a pipe to a command that has ended: EPIPE, never SIGPIPE.
ssize_t writeWithoutSigpipe(int fd, const void* data, size_t count) {
  // Blocks SIGPIPE on this thread for the write. On EPIPE, the SIGPIPE that the write raised stays
  // pending and a zero-wait sigtimedwait takes it off before the old mask comes back, so it is
  // never delivered. A SIGPIPE that was already pending before the call is left alone.
  sigset_t pipeOnly, previous, pending;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  sigemptyset(&pending);
  ::sigpending(&pending);
  bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
  ::pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
  ssize_t n = ::write(fd, data, count);
  // errno is saved because sigtimedwait and pthread_sigmask may change it, and callers read errno
  // after the call.
  int saved = errno;
  if (n < 0 && saved == EPIPE && !alreadyPending) {
    struct timespec noWait = {0, 0};
    ::sigtimedwait(&pipeOnly, nullptr, &noWait);
  }
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = saved;
  return n;
}

// The file services for one run: names resolve against drives_ and the current folder of each
// drive, handles live in open_, and there is a single search per object, so a findFirst discards
// the results of an earlier one.
class PosixFiles : public Files {
 public:
  // Roots are tidied lexically first, with relative ones made absolute. When no mapped drive holds
  // workingFolder, ok is false and the object is left on drive C with no folders.
  PosixFiles(const DriveMap& drives, const std::string& workingFolder, bool& ok)
      : drives_(drives) {
    for (auto& root : drives_.roots)
      if (!root.empty()) root = tidyHostFolder(root);
    ok = startFrom(workingFolder);
  }

  ~PosixFiles() override {
    // Every handle still open is closed, with devices going through their closer.
    for (auto& [handle, file] : open_) closeFile(file);
  }

  // Replaces both callbacks. A null closer makes device handles close with close() unless a
  // reporting closer is set.
  void setDevices(DeviceOpener opener, DeviceCloser closer) {
    drives_.deviceOpener = std::move(opener);
    drives_.deviceCloser = std::move(closer);
  }

  void setReportingCloser(ReportingDeviceCloser closer) {
    drives_.reportingDeviceCloser = std::move(closer);
  }

  // A device exists when it could be opened: NUL always, the others only when an opener is
  // installed. A file counts only if it really opens for reading with deny-none, so a file locked
  // against readers or an unreadable file reports false.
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
    // Modes outside read to read-write are refused before the name is looked at.
    if (accessMode < access::kRead || accessMode > access::kReadWrite) return dosError::kAccessDenied;
    Resolved r = resolve(name);
    if (r.error) return r.error;
    return openResolved(r, accessMode, sharingMode, handle);
  }

  int create(const std::string& name, int attributes, int& handle) override {
    Resolved r = resolve(name);
    // A missing last name is what create expects; missing folders on the way still fail with path
    // not found.
    if (r.error == dosError::kFileNotFound) r.error = dosError::kOk;
    if (r.error) return r.error;
    if (!r.device.empty()) return openDevice(r.device, access::kReadWrite, handle);
    if (r.folderOnly) return dosError::kAccessDenied;
    if (!r.found && !validNewName(r.name)) return dosError::kPathNotFound;
    // An existing file is refused when it is not a regular file or has no write bit for anyone,
    // which is how read-only is kept.
    if (r.found) {
      struct stat st;
      if (::stat(r.host.c_str(), &st) == 0 &&
          (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0))
        return dosError::kAccessDenied;
    }
    int slot = freeHandle();
    if (slot < 0) return dosError::kTooManyOpen;
    // O_CREAT without O_EXCL: an existing file is opened as it is and emptied below, and a new one
    // gets 0666 less the process umask.
    int fd = ::open(r.host.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return dosErrorFor(errno, dosError::kPathNotFound, dosError::kWriteFault);
    // Refuse before cutting the file: another holder may deny writing.
    int err = takeShareLocks(fd, access::kReadWrite, sharing::kCompatibility);
    if (err == dosError::kOk && ::ftruncate(fd, 0) != 0)
      err = dosErrorFor(errno, dosError::kFileNotFound, dosError::kWriteFault);
    if (err) {
      ::close(fd);
      return err;
    }
    // An old file takes the new attributes too, as a newly made one.
    if (r.found || (attributes & (fileAttr::kReadOnly | kKeptAttributes)))
      applyAttributes(r.host, attributes);
    // newInFolder remembers the folder of a file that was just made, so that flush can put its
    // entry on the disk once. An old file's entry is already there.
    open_[slot] = OpenFile{fd, access::kReadWrite, "", r.found ? "" : r.folderHost};
    handle = slot;
    return dosError::kOk;
  }

  void close(int handle) override {
    // An unknown handle is ignored. Errors a device reports on closing are dropped here;
    // closeReporting returns them.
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

  // Reads until count bytes are in, the end of the file, or an error, and EINTR restarts the read.
  // Reaching the end early gives kShort: asking for 100 bytes with 40 left gives actual 40. A
  // count of 0 or less returns at once.
  int readBlock(int handle, void* data, int count, int& actual) override {
    if (count <= 0) return dosError::kOk;
    OpenFile* f = file(handle);
    if (!f) return dosError::kInvalidHandle;
    // A write-only handle may hold an O_RDWR descriptor, so the check is made here and not left to
    // read().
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

  // A device handle writes through writeWithoutSigpipe, so a print pipe whose command has ended
  // yields EPIPE (write fault) instead of a signal. A write of zero bytes ends the loop as a short
  // write rather than spinning.
  int writeBlock(int handle, const void* data, int count, int& actual) override {
    if (count <= 0) {
      actual = 0;
      return dosError::kOk;
    }
    OpenFile* f = file(handle);
    if (!f) return dosError::kInvalidHandle;
    if (f->access == access::kRead) return dosError::kAccessDenied;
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

  // Positions are 1-based: position 1 is the first byte, so 1 or anything below seeks to offset 0,
  // and 101 seeks to offset 100. An unknown handle and lseek failures are ignored.
  void seek(int handle, int32_t position) override {
    OpenFile* f = file(handle);
    if (!f) return;
    ::lseek(f->fd, position > 0 ? position - 1 : 0, SEEK_SET);
  }

  // Reports the 1-based position of the next byte, so offset 0 is 1. An unknown handle or an
  // unseekable descriptor also gives 1, and offsets past INT32_MAX are clamped.
  int32_t tell(int handle) override {
    OpenFile* f = file(handle);
    if (!f) return 1;
    off_t at = ::lseek(f->fd, 0, SEEK_CUR);
    return at < 0 ? 1 : clamp32(at + 1);
  }

  // Moves the offset to the end and returns the byte count, which is the 1-based position of the
  // last byte (10 for a 10-byte file). It gives 0 for an unknown handle or a failed seek. The old
  // offset is lost unless it was saved with tell first.
  int32_t endPosition(int handle) override {
    OpenFile* f = file(handle);
    if (!f) return 0;
    off_t end = ::lseek(f->fd, 0, SEEK_END);
    return end < 0 ? 0 : clamp32(end);
  }

  // Only regular files have a length; devices and unknown handles give 0. Unlike endPosition, this
  // leaves the offset where it is.
  int32_t fileLength(int handle) override {
    OpenFile* f = file(handle);
    struct stat st;
    if (!f || ::fstat(f->fd, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return clamp32(st.st_size);
  }

  // Keeps the first position bytes (a negative position counts as 0) and leaves the offset right
  // after them. A position past the end lengthens the file with zero bytes. Devices accept this
  // and do nothing, and a read-only handle is refused before anything changes.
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
    // The EINVAL and EROFS that fsync gives for a device or a read-only file system are not
    // failures. The new file's folder entry is synced only on the first flush, because newInFolder
    // is then cleared.
    if (::fsync(f->fd) != 0 && errno != EINVAL && errno != EROFS)
      return dosErrorFor(errno, dosError::kWriteFault, dosError::kWriteFault);
    if (!f->newInFolder.empty()) {
      syncFolder(f->newInFolder);
      f->newInFolder.clear();
    }
    return dosError::kOk;
  }

  // Only a regular, writable file that no handle holds is unlinked. Every handle holds at least
  // one share byte, including handles of this same object, so a file that is open anywhere through
  // the services cannot be removed while the file system keeps the locks.
  int remove(const std::string& name) override {
    Resolved r = resolve(name);
    if (r.error) return r.error;
    if (!r.device.empty() || r.folderOnly) return dosError::kAccessDenied;
    if (!r.found) return dosError::kFileNotFound;
    struct stat st;
    if (::stat(r.host.c_str(), &st) != 0) return dosErrorFor(errno);
    if (S_ISDIR(st.st_mode) || (st.st_mode & 0222) == 0) return dosError::kAccessDenied;
    if (heldByOthers(r.host)) return dosError::kSharingViolation;
    if (::unlink(r.host.c_str()) != 0) return dosErrorFor(errno, dosError::kFileNotFound, dosError::kWriteFault);
    return dosError::kOk;
  }

  // Both names must be on the same drive. A missing last name in newName is expected, and an
  // existing target is replaced only when it is a writable regular file that nobody holds.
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
    std::string target = to.host;
    if (to.found) {
      struct stat a, b;
      // The same device and inode means both names reach one file, for example "readme.txt" to
      // "README.TXT" on a case-preserving host, so the rename only changes the spelling.
      bool same = ::stat(from.host.c_str(), &a) == 0 && ::stat(to.host.c_str(), &b) == 0 &&
                  a.st_dev == b.st_dev && a.st_ino == b.st_ino;
      if (same) {
        // The same file under another spelling: take the new spelling.
        target = joinHost(to.folderHost, lastWritten(newName));
        if (!validNewName(lastWritten(newName))) return dosError::kPathNotFound;
      } else {
        if (S_ISDIR(b.st_mode) || (b.st_mode & 0222) == 0) return dosError::kAccessDenied;
        if (heldByOthers(to.host)) return dosError::kSharingViolation;
      }
    } else if (!validNewName(to.name)) {
      return dosError::kPathNotFound;
    }
    // The source must not be held either, or the rename would move a file out from under an open
    // handle.
    if (heldByOthers(from.host)) return dosError::kSharingViolation;
    if (::rename(from.host.c_str(), target.c_str()) != 0)
      return dosErrorFor(errno, dosError::kFileNotFound, dosError::kWriteFault);
    // Both folder entries changed, so both are synced; when the folder is the same, it is synced
    // once.
    syncFolder(to.folderHost);
    if (from.folderHost != to.folderHost) syncFolder(from.folderHost);
    return dosError::kOk;
  }

  // Starts a new search, dropping any earlier one, and returns the first match as findNext does. A
  // missing last name is fine here because it is a pattern. The matches are short-named regular
  // files, plus folders when asked for, minus any hidden or system entries not asked for, sorted
  // by byte value.
  int findFirst(const std::string& pattern, int attributes) override {
    found_.clear();
    matches_.clear();
    next_ = 0;
    Resolved r = resolve(pattern);
    if (r.error && r.error != dosError::kFileNotFound) return r.error;
    // A pattern ending in a folder, such as C:\X\, matches nothing.
    if (r.folderOnly || r.name.empty()) return dosError::kNoMoreFiles;
    std::string form = searchForm(r.name);
    DIR* dir = ::opendir(r.folderHost.c_str());
    if (!dir) return dosErrorFor(errno, dosError::kPathNotFound);
    while (struct dirent* e = ::readdir(dir)) {
      std::string entry = e->d_name;
      if (!isShortName(entry) || !wildcardMatch(form, entry)) continue;
      std::string host = joinHost(r.folderHost, entry);
      struct stat st;
      // stat follows links, so a link to a file is listed as that file and a broken link is
      // skipped.
      if (::stat(host.c_str(), &st) != 0) continue;
      if (S_ISDIR(st.st_mode)) {
        if (!(attributes & fileAttr::kFolder)) continue;
      } else if (!S_ISREG(st.st_mode)) {
        continue;
      }
      int kept = readKeptAttributes(host);
      if ((kept & fileAttr::kHidden) && !(attributes & fileAttr::kHidden)) continue;
      if ((kept & fileAttr::kSystem) && !(attributes & fileAttr::kSystem)) continue;
      matches_.push_back(entry);
    }
    ::closedir(dir);
    std::sort(matches_.begin(), matches_.end());
    return findNext();
  }

  // Hands out the sorted matches in order. Past the last one, and before any findFirst, it reports
  // no more files; foundName keeps the last name handed out.
  int findNext() override {
    if (next_ >= matches_.size()) return dosError::kNoMoreFiles;
    found_ = matches_[next_++];
    return dosError::kOk;
  }

  std::string foundName() override { return found_; }

  // Only the first character counts. A letter with no mapped folder, or a character that is not a
  // letter, leaves the current drive unchanged.
  void selectDrive(const std::string& text) override {
    if (text.empty()) return;
    int d = driveIndex(text[0]);
    if (d >= 0 && !drives_.roots[static_cast<size_t>(d)].empty()) currentDrive_ = d;
  }

  // Sets the current folder of the named drive, which need not be the current one: "D:SUB" changes
  // only D's folder. A missing piece, or a last name that is a file, gives path not found.
  int changeFolder(const std::string& text) override {
    Resolved r = resolve(text);
    if (r.error == dosError::kFileNotFound) return dosError::kPathNotFound;
    if (r.error) return r.error;
    if (!r.device.empty()) return dosError::kPathNotFound;
    std::vector<std::string> folders = r.folders;
    if (!r.folderOnly) {
      if (!isFolder(r.host)) return dosError::kPathNotFound;
      // r.name is the stored spelling, so the current folder keeps the host's case.
      folders.push_back(r.name);
    }
    folders_[static_cast<size_t>(r.drive)] = folders;
    return dosError::kOk;
  }

  // A drive is ready when its host folder can be listed. An unmapped letter is an invalid drive,
  // and an empty text tests the current drive.
  int driveTest(const std::string& text) override {
    int d = driveOf(text);
    if (d < 0) return dosError::kInvalidDrive;
    DIR* dir = ::opendir(drives_.roots[static_cast<size_t>(d)].c_str());
    if (!dir) return dosErrorFor(errno, dosError::kNotReady);
    ::closedir(dir);
    return dosError::kOk;
  }

  // Counts the space this process may use (f_bavail). It gives -1 for an unmapped drive or a
  // failed statvfs.
  int64_t freeSpace(const std::string& text) override {
    int d = driveOf(text);
    if (d < 0) return -1;
    struct statvfs vfs;
    if (::statvfs(drives_.roots[static_cast<size_t>(d)].c_str(), &vfs) != 0) return -1;
    // The services speak of 32-bit byte counts.
    uint64_t bytes = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    return static_cast<int64_t>(std::min<uint64_t>(bytes, INT32_MAX));
  }

  // Does nothing, silently, on an error, for a device or for a missing name. A name ending in a
  // folder sets the attributes of the folder itself.
  void setAttributes(const std::string& name, int attributes) override {
    Resolved r = resolve(name);
    if (r.error || !r.device.empty() || (!r.found && !r.folderOnly)) return;
    applyAttributes(r.host, attributes);
  }

  // Built from the drive letter and the stored folder names: drive C with folders {"WORK","SRC"}
  // gives C:\WORK\SRC, and drive C with no folders gives C:\.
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

  // A name whose last part does not exist still gets its host path, for a file about to be made.
  // Other errors and device names give an empty text.
  std::string hostPath(const std::string& name) override {
    Resolved r = resolve(name);
    if ((r.error && r.error != dosError::kFileNotFound) || !r.device.empty()) return "";
    return r.host;
  }

 private:
  // Lets readHostFileShared use takeShareLocks, so its reads keep the same sharing rules as
  // handles.
  friend int orvex::readHostFileShared(const std::string& hostPath, std::string& bytes);
  // A copy of the caller's map: roots are tidied in place here, and the setters replace callbacks
  // without touching the caller's map.
  DriveMap drives_;
  // 2 is drive C; startFrom moves it to the drive that holds the working folder.
  int currentDrive_ = 2;
  // The current folder of each drive, as stored names below its root; an empty list is the root.
  std::array<std::vector<std::string>, 26> folders_;
  // Handle number to open file. freeHandle takes the lowest number from 5 up that is not a key
  // here.
  std::map<int, OpenFile> open_;
  // matches_ holds the sorted results of the last findFirst, next_ the index findNext gives next,
  // and found_ the last name it gave.
  std::vector<std::string> matches_;
  size_t next_ = 0;
  std::string found_;

  static int32_t clamp32(off_t v) { return static_cast<int32_t>(std::min<off_t>(v, INT32_MAX)); }

  // Picks the drive whose canonical root holds the canonical working folder, and the longest root
  // wins. With C: "/" and D: "/home/u", working in /home/u/src gives D: with folder {"src"}. The
  // prefix must be followed by "/", so /home/u2 is not inside /home/u.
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
    // A root of "/" keeps the whole path; its leading "/" makes an empty first part, which the
    // loop skips.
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

  // Empty text means the current drive. A non-letter or an unmapped drive gives -1.
  int driveOf(const std::string& text) const {
    int d = text.empty() ? currentDrive_ : driveIndex(text[0]);
    if (d < 0 || drives_.roots[static_cast<size_t>(d)].empty()) return -1;
    return d;
  }

  // The last piece of a name as the user wrote it, before any case lookup: "D:\X\Read.Me." gives
  // "Read.Me". rename uses it to keep a new spelling.
  static std::string lastWritten(const std::string& name) {
    std::string text = name.substr(0, std::min(name.size(), kMaxNameLength));
    size_t cut = text.find_last_of("\\/");
    if (cut != std::string::npos) text = text.substr(cut + 1);
    else if (text.size() >= 2 && text[1] == ':') text = text.substr(2);
    return withoutTrailingDots(text);
  }

  std::string hostOf(int drive, const std::vector<std::string>& folders) const {
    // Folder names are appended without checking; resolve has already matched each one against the
    // disk.
    std::string host = drives_.roots[static_cast<size_t>(drive)];
    for (const auto& f : folders) host = joinHost(host, f);
    return host;
  }

  // The stored name in folder matching `name`: the exact name when it exists, else the first
  // (in byte order) that matches without regard to case; empty when none.
  static std::string lookUp(const std::string& folder, const std::string& name) {
    // The whole folder is read only when the exact name is missing. Of several case variants the
    // lowest in byte order wins, so "ABC" beats "abc". A folder that cannot be opened counts as no
    // match.
    if (pathExists(joinHost(folder, name))) return name;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return "";
    std::string best;
    while (struct dirent* e = ::readdir(dir)) {
      std::string entry = e->d_name;
      if (entry == "." || entry == "..") continue;
      if (sameIgnoringCase(entry, name) && (best.empty() || entry < best)) best = entry;
    }
    ::closedir(dir);
    return best;
  }

  Resolved resolve(const std::string& nameIn) const {
    Resolved r;
    std::string name = nameIn.substr(0, std::min(nameIn.size(), kMaxNameLength));
    name = name.substr(0, name.find('\0'));
    if (name.empty()) {
      r.error = dosError::kPathNotFound;
      return r;
    }
    size_t at = 0;
    r.drive = currentDrive_;
    if (name.size() >= 2 && name[1] == ':') {
      r.drive = driveIndex(name[0]);
      at = 2;
      if (r.drive < 0) {
        r.error = dosError::kInvalidDrive;
        return r;
      }
    }
    if (drives_.roots[static_cast<size_t>(r.drive)].empty()) {
      r.error = dosError::kInvalidDrive;
      return r;
    }
    // A mapped folder that is not there is a drive without its disk.
    if (!isFolder(drives_.roots[static_cast<size_t>(r.drive)])) {
      r.error = dosError::kNotReady;
      return r;
    }
    bool absolute = at < name.size() && (name[at] == '\\' || name[at] == '/');
    std::vector<std::string> pieces;
    size_t i = at;
    while (i <= name.size()) {
      size_t j = name.find_first_of("\\/", i);
      if (j == std::string::npos) j = name.size();
      pieces.push_back(name.substr(i, j - i));
      i = j + 1;
    }
    // The split always yields at least one piece, so back() is safe. "C:\X\" ends in an empty last
    // piece, which marks a name that ends in a folder.
    std::string last = pieces.back();
    pieces.pop_back();
    // A device name is recognised as the last piece in any folder and ends resolving at once, so
    // the folders before it are not checked.
    if (isDeviceName(last, r.device)) {
      r.name = last;
      return r;
    }
    r.folders = absolute ? std::vector<std::string>{} : folders_[static_cast<size_t>(r.drive)];
    auto step = [&](std::string piece) -> bool {
      piece = withoutTrailingDots(piece);
      // Empty pieces from doubled slashes, and ".", leave the walk where it is.
      if (piece.empty() || piece == ".") return true;
      if (piece == "..") {
        if (!r.folders.empty()) r.folders.pop_back();
        return true;
      }
      std::string folder = hostOf(r.drive, r.folders);
      std::string stored = lookUp(folder, piece);
      // A piece is a folder only if it exists and stat shows a folder; otherwise the whole name is
      // path not found.
      if (stored.empty() || !isFolder(joinHost(folder, stored))) return false;
      r.folders.push_back(stored);
      return true;
    };
    for (const auto& piece : pieces)
      if (!step(piece)) {
        r.error = dosError::kPathNotFound;
        return r;
      }
    r.folderHost = hostOf(r.drive, r.folders);
    // The last piece is walked like the others, and the result is the folder itself: "C:\X\.." is
    // the root of C. step cannot fail for these three pieces.
    if (last.empty() || last == "." || last == "..") {
      step(last);
      r.folderOnly = true;
      r.found = true;
      r.folderHost = hostOf(r.drive, r.folders);
      r.host = r.folderHost;
      return r;
    }
    // Catches a current folder that has gone from the disk when no piece was walked to check it.
    if (!isFolder(r.folderHost)) {
      r.error = dosError::kPathNotFound;
      return r;
    }
    last = withoutTrailingDots(last);
    std::string stored = lookUp(r.folderHost, last);
    r.found = !stored.empty();
    r.name = r.found ? stored : last;
    r.host = joinHost(r.folderHost, r.name);
    // A name that is not found still gets name and host (as written), so create, rename and
    // hostPath can make it; error 2 tells them only the last name is missing.
    if (!r.found) r.error = dosError::kFileNotFound;
    return r;
  }

  // A pointer into open_, which stays valid until that handle is erased.
  OpenFile* file(int handle) {
    auto it = open_.find(handle);
    return it == open_.end() ? nullptr : &it->second;
  }

  // Gives the lowest unused number from 5 to 254, or -1 when all 250 are taken, which callers
  // report as too many open files.
  int freeHandle() const {
    for (int h = kFirstHandle; h <= kLastHandle; ++h)
      if (!open_.count(h)) return h;
    return -1;
  }

  // The error word a device reports when it is closed; 0 for files.
  int closeFile(OpenFile& f) {
    // Closing the same entry a second time does nothing, because fd is set to -1 below.
    if (f.fd < 0) return dosError::kOk;
    int err = dosError::kOk;
    // NUL was opened on /dev/null by the services themselves, so it is closed plainly and never
    // through the device callbacks.
    bool device = !f.device.empty() && f.device != "NUL";
    if (device && drives_.reportingDeviceCloser)
      err = drives_.reportingDeviceCloser(f.device, f.fd);
    else if (device && drives_.deviceCloser)
      drives_.deviceCloser(f.device, f.fd);
    else
      ::close(f.fd);
    f.fd = -1;
    return err;
  }

  // A handle number is taken before opening, so nothing is opened when none is free. An opener
  // that returns 0 but gives no descriptor counts as not ready. Device handles take no sharing
  // locks.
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
    open_[slot] = OpenFile{fd, accessMode, device, ""};
    handle = slot;
    return dosError::kOk;
  }

  // Checks in order: device, name ending in a folder, missing file, not a regular file, write
  // access to a file without write bits, and a free handle. Only then does it open and take the
  // sharing locks, closing the descriptor again if they are refused.
  int openResolved(const Resolved& r, int accessMode, int sharingMode, int& handle) {
    if (!r.device.empty()) return openDevice(r.device, accessMode, handle);
    if (r.folderOnly) return dosError::kAccessDenied;
    if (!r.found) return dosError::kFileNotFound;
    struct stat st;
    if (::stat(r.host.c_str(), &st) != 0) return dosErrorFor(errno);
    if (!S_ISREG(st.st_mode)) return dosError::kAccessDenied;  // folders, pipes, host devices
    // Read-only is the absence of write permission, for every user (root too).
    if (accessMode != access::kRead && (st.st_mode & 0222) == 0) return dosError::kAccessDenied;
    int slot = freeHandle();
    if (slot < 0) return dosError::kTooManyOpen;
    // Write-only handles are opened for reading too where allowed, so that they can hold the
    // sharing locks; the handle itself still refuses reads.
    int flags = accessMode == access::kRead ? O_RDONLY : O_RDWR;
    int fd = ::open(r.host.c_str(), flags | O_CLOEXEC | O_NOCTTY);
    // Without read permission, a write-only open falls back to O_WRONLY. fcntl refuses read locks
    // on such a descriptor, so takeShareLocks then takes none and reports success.
    if (fd < 0 && accessMode == access::kWrite && errno == EACCES)
      fd = ::open(r.host.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return dosErrorFor(errno);
    int err = takeShareLocks(fd, accessMode, sharingMode);
    if (err) {
      ::close(fd);
      return err;
    }
    open_[slot] = OpenFile{fd, accessMode, "", ""};
    handle = slot;
    return dosError::kOk;
  }

  // Sets or queries a lock on one sharing byte (which is 0-3). For F_OFD_GETLK, the struct comes
  // back describing a conflicting lock, or with l_type F_UNLCK when there is none.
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
    // For example, a read-only deny-write open wants bytes 0 and 3. It then fails if another open
    // holds byte 2 (denies read) or byte 1 (has writer).
    bool reads = accessMode != access::kWrite;
    bool writes = accessMode != access::kRead;
    bool deniesRead = sharingMode == sharing::kDenyAll || sharingMode == sharing::kDenyRead;
    bool deniesWrite = sharingMode == sharing::kDenyAll || sharingMode == sharing::kDenyWrite;
    int wanted[kShareBytes] = {reads, writes, deniesRead, deniesWrite};
    int opposite[kShareBytes] = {kDeniesRead, kDeniesWrite, kHasReader, kHasWriter};
    struct flock lock;
    for (int b = 0; b < kShareBytes; ++b) {
      if (!wanted[b]) continue;
      // OFD locks belong to this descriptor, not to the process, so two handles of one process
      // still see each other, and the locks go when the descriptor is closed.
      if (!lockByte(fd, b, F_RDLCK, F_OFD_SETLK, lock)) {
        if (errno == EAGAIN || errno == EACCES) return dosError::kSharingViolation;
        return dosError::kOk;  // no locks here (descriptor or file system): no sharing
      }
    }
    for (int b = 0; b < kShareBytes; ++b) {
      if (!wanted[b]) continue;
      // Asking with a write lock finds any other holder of the byte, since a write lock conflicts
      // with every read lock; this open's own locks are not reported.
      if (lockByte(fd, opposite[b], F_WRLCK, F_OFD_GETLK, lock) && lock.l_type != F_UNLCK)
        return dosError::kSharingViolation;
    }
    return dosError::kOk;
  }

  // True when any other open (of any process) holds this file through the services.
  static bool heldByOthers(const std::string& host) {
    // O_NONBLOCK keeps a named pipe from stalling the open. A file that cannot be opened counts as
    // not held.
    int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    struct flock lock;
    std::memset(&lock, 0, sizeof lock);
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kShareLockBase;
    lock.l_len = kShareBytes;
    // One query covers all four bytes: a write lock conflicts with any read lock there, so any
    // handle on this file shows up, this object's own included.
    bool held = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
  }

  // Read-only clears every write bit, and clearing it on a file with no write bits gives back only
  // the owner's. chmod runs only when the mode changes. With no kept bits the attribute is
  // removed, and failures of chmod and the attribute calls are ignored.
  static void applyAttributes(const std::string& host, int attributes) {
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) return;
    mode_t mode = st.st_mode & 07777;
    if (attributes & fileAttr::kReadOnly) mode &= ~static_cast<mode_t>(0222);
    else if ((mode & 0222) == 0) mode |= S_IWUSR;
    if (mode != (st.st_mode & 07777)) ::chmod(host.c_str(), mode);
    unsigned char kept = static_cast<unsigned char>(attributes & kKeptAttributes);
    if (kept) ::setxattr(host.c_str(), kAttributeXattr, &kept, 1, 0);
    else ::removexattr(host.c_str(), kAttributeXattr);
  }
};

}  // namespace

DriveMap DriveMap::fromEnvironment() {
  DriveMap map;
  // An empty variable counts as unset. Values are taken as written; the PosixFiles constructor
  // tidies them.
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
  // The constructor sets ok; the object is returned even when ok is false.
  return std::make_unique<PosixFiles>(drives, hostWorkingFolder, ok);
}

int readHostFileShared(const std::string& hostPath, std::string& bytes) {
  // bytes is cleared first, and after a failing read it holds what was read before it. The file is
  // read in 64 KiB pieces until the end of the file.
  bytes.clear();
  // Non-blocking, so that a named pipe cannot hold the open; only a regular file is read.
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return dosErrorFor(errno);
  struct stat st;
  int err = ::fstat(fd, &st) != 0 ? dosErrorFor(errno) : S_ISREG(st.st_mode) ? 0 : dosError::kAccessDenied;
  // The deny-none read lock makes this fail against an open that denies reading, and it never
  // stops any other open.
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
  // dynamic_cast tells whether files came from makePosixFiles; any other implementation is left
  // unchanged and false is returned.
  auto* posix = dynamic_cast<PosixFiles*>(&files);
  if (!posix) return false;
  posix->setReportingCloser(std::move(closer));
  return true;
}

bool setDeviceOpener(Files& files, DeviceOpener opener, DeviceCloser closer) {
  auto* posix = dynamic_cast<PosixFiles*>(&files);
  if (!posix) return false;
  // Replaces the opener and closer together, so leaving out closer clears any closer set before.
  posix->setDevices(std::move(opener), std::move(closer));
  return true;
}

}  // namespace orvex
