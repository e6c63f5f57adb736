// Lesson plans (host mode) and documents (standalone mode): numbered text files named
// className + ".001" .. ".500", listed for the pick list with their descriptions, and the
// lesson index className + ".000" that the host program reads.
#pragma once

#include <string>
#include <vector>

#include "editor/edit_buffer.h"
#include "state/run.h"

namespace orvex {

constexpr int kHighestPlanNumber = 500;
constexpr int kMostPlanItems = 500;
constexpr int kPlanPages = 8;
// Line 1 of a plan: the file name (or date) in 14 columns, then the description.
constexpr int kDescriptionColumn = 15;
constexpr int kDescriptionWidth = 52;
// The first line of a listed file is read through a window of this many bytes.
constexpr int kListingLineWindow = 82;

inline const std::string kPlanTempFile = "^LESSON^.$$$";
inline const std::string kNewPlanMark = "NU-PLAN!";

// What one opening of the lesson planner or document editor knows about its file.
struct PlanSession {
  std::string planFileName;   // className + "." + three digits
  bool savedThisVisit = false;  // a save succeeded in host mode since the editor opened
};

// The pick list: at most kMostPlanItems items.
struct PlanList {
  std::vector<std::string> items;
  bool hasNewItem = false;      // the first item begins a new file
  std::string nextFreeNumber;   // three digits; empty without the new-file item
};

// "NU-PLAN!.000  [Enter a lesson description here, 52 spaces maximum]" ("document" in
// standalone mode); its number is filled in by the listing.
std::string newPlanItem(bool standalone);
bool isNewPlanItem(const std::string& item);

// text padded with blanks to width (never cut).
std::string padRight(const std::string& text, size_t width);

// The list item of a file: className + "." + number in 14 columns, then the description
// (its first line from the 15th character on).
std::string planItem(const std::string& className, const std::string& number,
                     const std::string& firstLine);
// The number of a list item: the value of the three characters after its ".".
int planItemNumber(const std::string& item);

// The lowest number not in use, from the plan numbers in ascending order: 1 when the first
// is above 1, else one past the first gap in the run that starts at the first.
int nextFreeNumber(const std::vector<int>& sortedNumbers);
std::string threeDigits(int n);

// Searches the current folder for className + ".???" (001-500), lists (while fewer than 500 files are listed) and the file items sorted,
// works out the next free number and, in host mode, writes the lesson index.
PlanList buildPlanList(Run& run);

// After a save in host mode: the listing again, for the lesson index only.
void rebuildLessonIndex(Run& run);

// Makes the drive of dataDrive current and changes to dataFolder (when set); false when the
// folder cannot be made current, with the error word in *error when asked for.
bool enterDataFolder(Run& run, int* error = nullptr);

// The outline a new lesson plan starts with (21 lines) or a new document's first lines (3).
void fillNewPlan(Run& run, EditBuffer& buffer, const std::string& planFileName,
                 const std::string& description);

}  // namespace orvex
