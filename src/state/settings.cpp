#include "state/settings.h"

#include <algorithm>

namespace orvex {

int16_t& SettingsRecord::integer(int i) {
  std::array<int16_t*, kIntegerCount> fields = {
      &screenRows, &monochrome, &mouseEnabled, &fastVideo, &shareMode, &reservedA,
      &printerPort, &dialPort, &alertColour, &notesAction, &documentKind, &startScreenSlot,
      &reservedB, &absences, &unauthorisedAbsences, &lates, &keepKeyboardRate};
  return *fields.at(static_cast<size_t>(i));
}

std::string& SettingsRecord::text(int i) {
  std::array<std::string*, kTextCount> fields = {
      &dialMethod, &printerInit, &printerNlq, &driveRoot, &setupFolder, &dataDrive,
      &dataFolder, &todayDate, &className, &courseTitle, &studentName, &testLabel,
      &testSuffix, &testTopic, &testWeight, &teacherName, &startDrive, &startFolder};
  return *fields.at(static_cast<size_t>(i));
}

std::string testEntryName(const SettingsRecord& settings) {
  constexpr size_t kFieldWidth = 18;
  constexpr size_t kSuffixColumn = 10;  // column 11, counted from 0
  std::string field(kFieldWidth, ' ');
  field.replace(0, std::min(settings.testLabel.size(), kFieldWidth), settings.testLabel, 0,
                kFieldWidth);
  const size_t suffixRoom = kFieldWidth - kSuffixColumn;
  field.replace(kSuffixColumn, std::min(settings.testSuffix.size(), suffixRoom),
                settings.testSuffix, 0, suffixRoom);
  size_t end = field.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : field.substr(0, end + 1);
}

}  // namespace orvex
