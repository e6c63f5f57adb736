// The file services over POSIX folders: drive letters map to host folders.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/files.h"

namespace orvex {

struct DriveMap {
  // Host folder of each drive A-Z; empty = the drive does not exist.
  std::array<std::string, 26> roots;
  // ORVEX_DRIVE_A .. ORVEX_DRIVE_Z; C: is "/" unless set.
  static DriveMap fromEnvironment();
};

// Files over the mapped folders. The current drive and folder start from hostWorkingFolder
// (the mapped drive whose folder holds it, longest match). ok is false when no drive holds it.
std::unique_ptr<Files> makePosixFiles(const DriveMap& drives, const std::string& hostWorkingFolder,
                                      bool& ok);

}  // namespace orvex
