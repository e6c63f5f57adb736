#include "platform/files/beneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <deque>
#include <vector>

namespace orvex {

namespace {

constexpr int kMaxLinks = 40;  // as the kernel's own limit

std::atomic<bool> walkOnly{false};
std::atomic<bool> kernelHasOpenat2{true};

std::deque<std::string> partsOf(const std::string& path) {
  std::deque<std::string> parts;
  for (size_t i = 0; i <= path.size();) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    if (j > i) parts.push_back(path.substr(i, j - i));
    i = j + 1;
  }
  return parts;
}

// The part of an absolute link target below the drive's folder, when the target names the
// folder by the path it was opened by or by its real path; false when it names anything else.
bool belowDrive(const DriveFolder& drive, const std::string& target, std::string& rest) {
  std::vector<std::string> names{drive.path};
  if (char* real = ::realpath(drive.path.c_str(), nullptr)) {
    names.emplace_back(real);
    std::free(real);
  }
  for (std::string name : names) {
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    if (name == "/") {
      rest = target;
      return true;
    }
    if (target.compare(0, name.size(), name) == 0 &&
        (target.size() == name.size() || target[name.size()] == '/')) {
      rest = target.substr(name.size());
      return true;
    }
  }
  return false;
}

int fail(int err) {
  errno = err;
  return -1;
}

// The walk: each name opened with O_NOFOLLOW from the folder before it; a link is read and
// its target taken in its place (an absolute one from the drive's folder, when it names it);
// ".." goes back along the folders walked, and never above the drive's folder.
int walkOpen(const DriveFolder& drive, const std::string& rel, int flags, mode_t mode) {
  std::vector<Fd> folders;
  folders.emplace_back(::fcntl(drive.fd.get(), F_DUPFD_CLOEXEC, 0));
  if (!folders.back().valid()) return -1;
  std::deque<std::string> todo = partsOf(rel);
  int links = 0;
  // Takes the link at `name` in folder `at` into the names still to walk.
  auto follow = [&](int at, const std::string& name) -> bool {
    if (++links > kMaxLinks) {
      errno = ELOOP;
      return false;
    }
    char buf[PATH_MAX];
    ssize_t n = ::readlinkat(at, name.c_str(), buf, sizeof buf);
    if (n < 0) return false;
    if (n == 0 || static_cast<size_t>(n) == sizeof buf) {
      errno = n == 0 ? ENOENT : ENAMETOOLONG;
      return false;
    }
    std::string target(buf, static_cast<size_t>(n));
    if (target[0] == '/') {
      std::string rest;
      if (!belowDrive(drive, target, rest)) {
        errno = EXDEV;
        return false;
      }
      folders.resize(1);
      target = rest;
    }
    std::deque<std::string> parts = partsOf(target);
    todo.insert(todo.begin(), parts.begin(), parts.end());
    return true;
  };
  auto isLink = [](int at, const std::string& name) {
    struct stat st;
    return ::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
  };
  while (!todo.empty()) {
    std::string name = todo.front();
    todo.pop_front();
    if (name == ".") continue;
    if (name == "..") {
      if (folders.size() == 1) return fail(EXDEV);
      folders.pop_back();
      continue;
    }
    const int at = folders.back().get();
    if (!todo.empty()) {
      Fd next(::openat(at, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
      if (!next.valid()) return -1;
      struct stat st;
      if (::fstat(next.get(), &st) != 0) return -1;
      if (S_ISLNK(st.st_mode)) {
        if (!follow(at, name)) return -1;
        continue;
      }
      if (!S_ISDIR(st.st_mode)) return fail(ENOTDIR);
      folders.push_back(std::move(next));
      continue;
    }
    // The last name: opened with the caller's flags, never through a link.
    int fd = ::openat(at, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
      struct stat st;
      // O_PATH opens a link itself.
      if (!(flags & O_PATH) || ::fstat(fd, &st) != 0 || !S_ISLNK(st.st_mode)) return fd;
      ::close(fd);
    } else {
      int err = errno;
      // O_NOFOLLOW meeting a link: ELOOP (ENOTDIR with O_DIRECTORY). O_EXCL stays refused.
      if ((err != ELOOP && err != ENOTDIR) || !isLink(at, name)) return fail(err);
    }
    if (!follow(at, name)) return -1;
  }
  // The name ends at a folder ("", or a link to ".." or to a folder named by its path).
  return ::openat(folders.back().get(), ".", (flags & ~(O_CREAT | O_EXCL)) | O_CLOEXEC);
}

}  // namespace

void Fd::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool DriveFolder::open(const std::string& hostPath) {
  path = hostPath;
  fd = Fd(::open(hostPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  return fd.valid();
}

int openBeneath(const DriveFolder& drive, const std::string& rel, int flags, mode_t mode) {
  if (!walkOnly.load() && kernelHasOpenat2.load()) {
    struct open_how how {};
    how.flags = static_cast<unsigned long long>(flags | O_CLOEXEC);
    how.mode = (flags & O_CREAT) ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    long fd =
        ::syscall(SYS_openat2, drive.fd.get(), rel.empty() ? "." : rel.c_str(), &how, sizeof how);
    if (fd >= 0) return static_cast<int>(fd);
    switch (errno) {
      case ENOSYS:
        kernelHasOpenat2 = false;
        break;
      // Refused by the kernel but perhaps inside all the same (an absolute link naming the
      // drive's folder), a race the kernel would not judge, or a call that a filter forbids:
      // the walk decides.
      case EXDEV:
      case EAGAIN:
      case EINVAL:
      case E2BIG:
      case EPERM:
        break;
      default:
        return -1;
    }
  }
  return walkOpen(drive, rel, flags, mode);
}

void setBeneathByWalkOnly(bool only) {
  walkOnly = only;
}

}  // namespace orvex
