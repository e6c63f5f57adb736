// The lexical part of finding a DOS name on a drive, which looks at no disk: the drive, the
// folders below the drive's folder with "." and ".." worked out (".." stops at the drive's
// folder), the last name or the device it names; and the choice of the stored name that a
// written name means among a folder's entries.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace orvex {

// Longer names are cut to this many characters, as DOS does.
constexpr size_t kMaxDosNameLength = 79;

struct DosName {
  int error = 0;                     // 0; 3 path not found (empty name); 15 not a drive letter
  int drive = -1;                    // 0 = A
  std::vector<std::string> folders;  // below the drive's folder: stored names or as written
  std::string last;                  // the last name, trailing dots gone; empty when folderOnly
  bool folderOnly = false;           // the name ends in a folder ("C:", "C:\X\", "..", ".")
  std::string device;                // "LPT1", "NUL"... when the last name is a device
};

// currentFolders: the current folder of each drive A-Z (stored names), where a name without a
// leading "\" starts.
DosName splitDosName(const std::string& name, int currentDrive,
                     const std::array<std::vector<std::string>, 26>& currentFolders);

// The entry that a written name means: the exact name when it is there, else the first in
// byte order that matches without regard to case; empty when none matches.
std::string matchStoredName(const std::vector<std::string>& entries, const std::string& name);

// "NAME." is "NAME", as in DOS ("." and ".." stay).
std::string withoutTrailingDots(const std::string& piece);

// True (and the device's upper-case name) for NUL, CON, AUX, PRN, LPT1-9, COM1-9 with any
// extension.
bool isDeviceName(const std::string& piece, std::string& device);

}  // namespace orvex
