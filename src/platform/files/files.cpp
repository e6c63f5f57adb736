#include "platform/files/files.h"

#include <cstring>
#include <vector>

#include "platform/plain_text.h"

namespace orvex {

std::string deviceNameOf(const std::string& name) {
  size_t start = name.size() >= 2 && name[1] == ':' ? 2 : 0;
  const size_t folderEnd = name.find_last_of("\\/");
  if (folderEnd != std::string::npos && folderEnd >= start) start = folderEnd + 1;
  const std::string base =
      withoutTrailingBlanks(upperCase(name.substr(start, name.find('.', start) - start)));
  if (printerPortOf(base) != 0) return base;
  if (base == "NUL" || base == "CON" || base == "AUX") return base;
  if (base.size() == 4 && base.compare(0, 3, "COM") == 0 && base[3] >= '1' && base[3] <= '9')
    return base;
  return "";
}

int printerPortOf(const std::string& deviceName) {
  if (deviceName == "PRN") return 1;
  if (deviceName.size() == 4 && deviceName.compare(0, 3, "LPT") == 0 && deviceName[3] >= '1' &&
      deviceName[3] <= '9') {
    return deviceName[3] - '0';
  }
  return 0;
}

int Files::writeText(int handle, const std::string& text, int& actual) {
  if (text.empty()) {
    actual = 0;
    return dosError::kOk;
  }
  return writeBlock(handle, text.data(), static_cast<int>(text.size()), actual);
}

// Reads up to the window's width; a CR immediately followed by LF inside the bytes read ends
// the line and the position moves to just after the LF. Without such a pair the line is all
// the bytes read: end of file (-1) when fewer than the window came, else 0 (the rest of a
// long line comes with the next read). A window starting with 0x1A is end of file.
int Files::readLine(int handle, std::string& buffer, int& length) {
  length = 0;
  const int window = static_cast<int>(buffer.size());
  if (window == 0) return dosError::kOk;
  int32_t start = tell(handle);
  std::vector<char> bytes(static_cast<size_t>(window));
  int got = 0;
  int err = readBlock(handle, bytes.data(), window, got);
  if (err > 0) return err;
  if (got > 0 && bytes[0] == 0x1A) return dosError::kShort;
  std::memcpy(buffer.data(), bytes.data(), static_cast<size_t>(got));
  for (int k = 0; k + 1 < got; ++k) {
    if (bytes[static_cast<size_t>(k)] == '\r' && bytes[static_cast<size_t>(k) + 1] == '\n') {
      length = k;
      seek(handle, start + k + 2);
      return dosError::kOk;
    }
  }
  length = got;
  return got < window ? dosError::kShort : dosError::kOk;
}

std::string errorWordText(int error) {
  switch (error) {
    case dosError::kOk: return "no error";
    case dosError::kShort: return "the disk is full or the file ended early";
    case dosError::kFileNotFound: return "file not found";
    case dosError::kPathNotFound: return "folder not found";
    case dosError::kTooManyOpen: return "too many open files";
    case dosError::kAccessDenied: return "access denied";
    case dosError::kInvalidHandle: return "invalid handle";
    case dosError::kInvalidDrive: return "no such drive";
    case dosError::kWriteProtected: return "write-protected";
    case dosError::kNotReady: return "drive not ready";
    case dosError::kWriteFault: return "write fault";
    case dosError::kReadFault: return "read fault";
    case dosError::kSharingViolation: return "in use by another program";
    case dosError::kDiskFull: return "disk full";
    case dosError::kFileExists: return "file exists";
    default: return "error " + std::to_string(error);
  }
}

}  // namespace orvex
