/*
 * Splits a DOS name into drive, folders and either a last name or a device, without touching a
 * disk, and picks the stored entry a written name means. Every piece goes through
 * withoutTrailingDots, and the last piece is tested with isDeviceName, which is built on
 * deviceNameOf. Only ASCII letters are compared without regard to case.
 */
#include "platform/files/dos_names.h"

#include <algorithm>

#include "platform/files/files.h"

namespace orvex {

namespace {

char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool sameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

}  // namespace

std::string withoutTrailingDots(const std::string& piece) {
  // A piece of nothing but dots (".", "..", "...") stays as written.
  if (piece.find_first_not_of('.') == std::string::npos) return piece;
  size_t end = piece.find_last_not_of('.');
  return piece.substr(0, end + 1);
}

bool isDeviceName(const std::string& piece, std::string& device) {
  device = deviceNameOf(piece);
  return !device.empty();
}

DosName splitDosName(const std::string& nameIn, int currentDrive,
                     const std::array<std::vector<std::string>, 26>& currentFolders) {
  DosName out;
  // The name is cut to 79 characters first and then at any NUL, so a name starting with NUL is
  // empty and gives 3.
  std::string name = nameIn.substr(0, std::min(nameIn.size(), kMaxDosNameLength));
  name = name.substr(0, name.find('\0'));
  if (name.empty()) {
    out.error = 3;
    return out;
  }
  size_t at = 0;
  out.drive = currentDrive;
  if (name.size() >= 2 && name[1] == ':') {
    char letter = upper(name[0]);
    out.drive = (letter >= 'A' && letter <= 'Z') ? letter - 'A' : -1;
    at = 2;
    if (out.drive < 0) {
      out.error = 15;
      return out;
    }
  }
  std::vector<std::string> pieces;
  for (size_t i = at; i <= name.size();) {
    size_t j = name.find_first_of("\\/", i);
    if (j == std::string::npos) j = name.size();
    pieces.push_back(name.substr(i, j - i));
    i = j + 1;
  }
  // A name ending in "\" leaves an empty last piece. A device returns before any folder is worked
  // out, so its folders stay empty.
  std::string last = pieces.back();
  pieces.pop_back();
  if (isDeviceName(last, out.device)) {
    out.last = last;
    return out;
  }
  bool absolute = at < name.size() && (name[at] == '\\' || name[at] == '/');
  // Example: with C's current folder A\B, "c:..\x\y." gives drive 2, folders A and x, and last
  // "y".
  if (!absolute) out.folders = currentFolders[static_cast<size_t>(out.drive)];
  auto step = [&](const std::string& written) {
    std::string piece = withoutTrailingDots(written);
    if (piece.empty() || piece == ".") return;
    if (piece == "..") {
      if (!out.folders.empty()) out.folders.pop_back();
      return;
    }
    out.folders.push_back(piece);
  };
  for (const auto& piece : pieces) step(piece);
  if (last.empty() || last == "." || last == "..") {
    step(last);
    out.folderOnly = true;
    return out;
  }
  out.last = withoutTrailingDots(last);
  return out;
}

std::string matchStoredName(const std::vector<std::string>& entries, const std::string& name) {
  std::string best;
  for (const auto& entry : entries) {
    if (entry == name) return entry;
    // An exact match wins at once; otherwise the least in byte order among case-blind matches
    // wins, whatever the entries' order.
    if (sameIgnoringCase(entry, name) && (best.empty() || entry < best)) best = entry;
  }
  return best;
}

}  // namespace orvex
