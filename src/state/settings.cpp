/*
 * Gives index access to the settings fields in parameter-file order, so a loader can fill them by
 * position.
 */
#include "state/settings.h"

namespace orvex {

// Each call builds the address table anew; an index outside 0-16 makes at() throw
// std::out_of_range.
int16_t& SettingsRecord::integer(int i) {
  std::array<int16_t*, kIntegerCount> fields = {
      &screenRows, &monochrome, &mouseEnabled, &fastVideo, &shareMode, &reservedA,
      &printerPort, &dialPort, &alertColour, &notesAction, &documentKind, &startScreenSlot,
      &reservedB, &absences, &unauthorisedAbsences, &lates, &keepKeyboardRate};
  return *fields.at(static_cast<size_t>(i));
}

// Same for the texts, with the range 0-17.
std::string& SettingsRecord::text(int i) {
  std::array<std::string*, kTextCount> fields = {
      &dialMethod, &printerInit, &printerNlq, &driveRoot, &setupFolder, &dataDrive,
      &dataFolder, &todayDate, &className, &courseTitle, &studentName, &testLabel,
      &testSuffix, &testTopic, &testWeight, &teacherName, &startDrive, &startFolder};
  return *fields.at(static_cast<size_t>(i));
}

}  // namespace orvex
