/*
 * Reads and writes the parameter file shared with the host program. loadParameterFile fills the
 * settings from a header of 16-bit little-endian words followed by text lines. writeResultWord
 * replaces the whole file with one 2-byte word. fillStandaloneSettings builds the settings for a
 * run without that file.
 */
#include "startup/parameter_file.h"

#include <array>

namespace orvex {

namespace {

void clearSettings(SettingsRecord& settings) {
  for (int i = 0; i < SettingsRecord::kIntegerCount; ++i) settings.integer(i) = 0;
  for (int i = 0; i < SettingsRecord::kTextCount; ++i) settings.text(i).clear();
}

void decodeHeader(const std::array<uint8_t, kParameterHeaderBytes>& bytes, SettingsRecord& settings) {
  for (int i = 0; i < SettingsRecord::kIntegerCount; ++i) {
    const auto low = bytes[static_cast<size_t>(2 * i)];
    const auto high = bytes[static_cast<size_t>(2 * i + 1)];
    // Low byte first, read as signed: the bytes 0xFE, 0xFF give -2.
    settings.integer(i) = static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
  }
}

}  // namespace

bool loadParameterFile(Files& files, SettingsRecord& settings) {
  // Cleared first, so every early return leaves zeros and empty texts.
  clearSettings(settings);
  if (!files.exists(kParameterFileName)) return false;
  int handle = 0;
  if (files.open(kParameterFileName, access::kRead, sharing::kCompatibility, handle) != dosError::kOk)
    return false;

  bool complete = false;
  std::array<uint8_t, kParameterHeaderBytes> header{};
  int actual = 0;
  const int err = files.readBlock(handle, header.data(), kParameterHeaderBytes, actual);
  // Whatever arrived is kept even when the header is short: the rest stays 0.
  decodeHeader(header, settings);
  // Text lines are read only after a full header, and the result is true only when that header and
  // every line arrived.
  if (err == dosError::kOk && actual == kParameterHeaderBytes) {
    complete = true;
    std::string window(kParameterLineWindow, '\0');
    for (int line = 0; line < SettingsRecord::kTextCount; ++line) {
      int length = 0;
      if (files.readLine(handle, window, length) != dosError::kOk) {
        complete = false;
        break;
      }
      // Only the first length characters of the window are kept.
      settings.text(line) = window.substr(0, static_cast<size_t>(length));
    }
  }
  files.close(handle);
  return complete;
}

int writeResultWord(Files& files, int16_t result) {
  // Sets any existing file to normal attributes before create replaces it with the single word.
  if (files.exists(kParameterFileName)) files.setAttributes(kParameterFileName, fileAttr::kNormal);
  int handle = 0;
  if (int err = files.create(kParameterFileName, fileAttr::kNormal, handle); err != dosError::kOk) return err;
  const auto word = static_cast<uint16_t>(result);
  // Little-endian like the header: 27 is written as 0x1B, 0x00.
  const std::array<uint8_t, 2> bytes{static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(word >> 8)};
  int actual = 0;
  int err = files.writeBlock(handle, bytes.data(), 2, actual);
  files.close(handle);
  // A write that reports success but stores fewer than 2 bytes still counts as a failure.
  if (err == dosError::kOk && actual != 2) err = dosError::kShort;
  return err;
}

void fillStandaloneSettings(SettingsRecord& settings, Files& files, Clock& clock, int screenRows,
                            bool monochrome) {
  // Starts from a default record, so fields not named below keep their defaults.
  settings = SettingsRecord{};
  settings.screenRows = static_cast<int16_t>(screenRows);
  // Monochrome is stored as -1 and colour as 0; fillColourScheme only tests for nonzero.
  settings.monochrome = monochrome ? -1 : 0;
  settings.mouseEnabled = 0;
  settings.fastVideo = 0;
  settings.shareMode = sharing::kCompatibility;
  settings.reservedA = -1;
  settings.printerPort = 1;
  settings.dialPort = 2;
  settings.alertColour = 4;
  settings.notesAction = 0;
  settings.documentKind = documentKind::kLessonPlan;
  settings.startScreenSlot = 3;
  settings.reservedB = 0;
  settings.absences = 0;
  settings.unauthorisedAbsences = 0;
  settings.lates = 0;
  settings.keepKeyboardRate = 0;

  const std::string folder = files.currentFolder();
  settings.dialMethod = "T";
  // The drive letter is the folder's first character, or 'C' when the folder is empty: "D:\NOTES"
  // gives "D:\".
  settings.driveRoot = std::string(1, folder.empty() ? 'C' : folder[0]) + ":\\";
  settings.setupFolder = folder;
  settings.dataDrive = folder;
  settings.dataFolder = folder;
  settings.todayDate = clock.date();
  settings.className = "EDITNOTE";
  settings.startDrive = settings.driveRoot;
  settings.startFolder = settings.setupFolder;
}

}  // namespace orvex
