// The settings of a run: seventeen 16-bit integers and eighteen texts, in the order of the
// parameter file.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace orvex {

struct SettingsRecord {
  // Integers (bytes 0-33 of the parameter file, little-endian).
  int16_t screenRows = 25;
  int16_t monochrome = 0;
  int16_t mouseEnabled = 0;
  int16_t fastVideo = 0;
  int16_t shareMode = 0;
  int16_t reservedA = -1;
  int16_t printerPort = 1;
  int16_t dialPort = 2;
  int16_t alertColour = 4;
  int16_t notesAction = 0;
  int16_t documentKind = 4;
  int16_t startScreenSlot = 3;
  int16_t reservedB = 0;
  int16_t absences = 0;
  int16_t unauthorisedAbsences = 0;
  int16_t lates = 0;
  int16_t keepKeyboardRate = 0;
  // Texts (lines 1-18 of the parameter file).
  std::string dialMethod;
  std::string printerInit;
  std::string printerNlq;
  std::string driveRoot;
  std::string setupFolder;
  std::string dataDrive;
  std::string dataFolder;
  std::string todayDate;
  std::string className;
  std::string courseTitle;
  std::string studentName;
  std::string testLabel;
  std::string testSuffix;
  std::string testTopic;
  std::string testWeight;
  std::string teacherName;
  std::string startDrive;
  std::string startFolder;

  static constexpr int kIntegerCount = 17;
  static constexpr int kTextCount = 18;
  // Integer field i (0-16) and text field i (0-17), in file order.
  int16_t& integer(int i);
  std::string& text(int i);
};

// Document kinds.
namespace documentKind {
constexpr int kStudentNotes = 1;
constexpr int kTestNotes = 2;
constexpr int kCourseOutline = 3;
constexpr int kLessonPlan = 4;  // a document in standalone mode
}  // namespace documentKind

}  // namespace orvex
