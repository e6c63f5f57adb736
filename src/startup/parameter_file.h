// The parameter file the host grading program shares with us: on entry a 34-byte header of
// seventeen little-endian 16-bit integers and eighteen CR LF text lines; after the run the
// two-byte result word. Also the settings of a run started on its own.
#pragma once

#include <cstdint>
#include <string>

#include "state/run.h"

namespace orvex {

inline const std::string kParameterFileName = "C:\\ORVEX.DAT";
constexpr int kParameterHeaderBytes = 34;
// The window one text line is read through: at most 78 characters, then CR LF.
constexpr int kParameterLineWindow = 80;

// Fills every field of settings from the parameter file, starting from all integers 0 and all
// texts empty. False when the file could not be read completely (missing, open error, a short
// header, fewer than eighteen complete lines); the fields not read then stay 0 or empty.
bool loadParameterFile(Files& files, SettingsRecord& settings);

// Replaces the parameter file by the two bytes of result (also over a read-only file).
// Returns 0, or the error word of the step that failed: the host then finds whatever the
// file system left, and the caller tells the user.
int writeResultWord(Files& files, int16_t result);

// The settings of a run on its own: screenRows and monochrome as the display shows them,
// the current folder of the file services, today's date, the class "EDITNOTE".
void fillStandaloneSettings(SettingsRecord& settings, Files& files, Clock& clock, int screenRows,
                            bool monochrome);

}  // namespace orvex
