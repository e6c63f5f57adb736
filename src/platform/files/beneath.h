// Opening names beneath a drive's folder so that no name ever leads out of it, symbolic links
// included: a link is followed only while where it leads stays inside the folder.
//
// The kernel does this itself where it has openat2 (RESOLVE_BENEATH); elsewhere, and for what
// the kernel refuses but may stay inside (an absolute link naming the folder by its own path),
// the names are walked one at a time with O_NOFOLLOW, reading each link and going on inside.
#pragma once

#include <sys/types.h>

#include <string>

namespace orvex {

// An owned file descriptor (-1: none).
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = other.release();
    }
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset();

 private:
  int fd_ = -1;
};

// A drive's folder: an O_PATH descriptor of it and the host path it was opened by.
struct DriveFolder {
  Fd fd;
  std::string path;
  // Opens path (following links in the path itself: they are the host's own setup); false
  // when it is not a folder that can be reached.
  bool open(const std::string& hostPath);
};

// Opens rel ("A/B/NAME" of names as stored, "" for the folder itself) beneath the drive's
// folder with the open(2) flags and mode. Returns the descriptor, or -1 with errno set:
// EXDEV when the name or a link on its way leads out of the drive's folder, otherwise as
// open(2) sets it.
int openBeneath(const DriveFolder& drive, const std::string& rel, int flags, mode_t mode = 0);

// true: always walk, never ask the kernel (as on a kernel without openat2).
void setBeneathByWalkOnly(bool walkOnly);

}  // namespace orvex
