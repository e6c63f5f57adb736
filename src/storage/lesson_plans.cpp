#include "storage/lesson_plans.h"

#include <algorithm>

namespace orvex {

namespace {

const std::string kNewLessonItem = "NU-PLAN!.000  [Enter a lesson description here, 52 spaces maximum]";

// Columns (1-based) of the new-file item that hold its number, and of the words that say
// what is being begun.
constexpr size_t kNumberColumn = 10;
constexpr size_t kKindColumn = 22;

// The first line of a listed file, or false when it cannot be opened or holds no line. A
// last line without CR LF counts (a one-line file without a line end is still listed).
bool readFirstLine(Run& run, const std::string& name, std::string& line) {
  Files& files = run.files();
  int handle = 0;
  if (files.open(name, access::kRead, run.settings.shareMode, handle) != dosError::kOk) return false;
  std::string window(kListingLineWindow, ' ');
  int length = 0;
  int err = files.readLine(handle, window, length);
  files.close(handle);
  if (err > 0) return false;
  if (err == dosError::kShort && length == 0) return false;
  line = window.substr(0, static_cast<size_t>(length));
  return true;
}

// Writes className + ".000": the title line while the new-file item is there (in its place),
// then every file item. Failures are not reported: the index is only a convenience for the
// host program, rewritten at the next listing.
void writeLessonIndex(Run& run, const PlanList& list) {
  Files& files = run.files();
  const std::string name = run.settings.className + ".000";
  int handle = 0;
  if (files.create(name, fileAttr::kNormal, handle) != dosError::kOk) return;
  files.close(handle);
  if (files.open(name, access::kWrite, run.settings.shareMode, handle) != dosError::kOk) return;
  std::string text;
  size_t first = 0;
  if (list.hasNewItem) {
    text += "-= " + run.settings.courseTitle + " =-" + texts::kCrLf;
    first = 1;
  }
  for (size_t i = first; i < list.items.size(); ++i) text += list.items[i] + texts::kCrLf;
  int actual = 0;
  files.writeText(handle, text, actual);
  files.close(handle);
}

}  // namespace

std::string newPlanItem(bool standalone) {
  std::string item = kNewLessonItem;
  if (standalone) item.replace(kKindColumn - 1, 8, "document");
  return item;
}

bool isNewPlanItem(const std::string& item) { return item.compare(0, kNewPlanMark.size(), kNewPlanMark) == 0; }

std::string padRight(const std::string& text, size_t width) {
  std::string out = text;
  if (out.size() < width) out.resize(width, ' ');
  return out;
}

std::string planItem(const std::string& className, const std::string& number,
                     const std::string& firstLine) {
  std::string item = padRight(className + "." + number, kDescriptionColumn - 1);
  if (firstLine.size() >= kDescriptionColumn) item += firstLine.substr(kDescriptionColumn - 1);
  return item;
}

int planItemNumber(const std::string& item) {
  size_t dot = item.find('.');
  if (dot == std::string::npos) return 0;
  int value = 0;
  for (size_t i = dot + 1; i < item.size() && i <= dot + 3; ++i) {
    if (item[i] < '0' || item[i] > '9') break;
    value = value * 10 + (item[i] - '0');
  }
  return value;
}

int nextFreeNumber(const std::vector<int>& sortedNumbers) {
  if (sortedNumbers.empty() || sortedNumbers.front() > 1) return 1;
  int next = sortedNumbers.front() + 1;
  for (size_t i = 1; i < sortedNumbers.size(); ++i) {
    if (sortedNumbers[i] > next) break;
    ++next;
  }
  return next;
}

std::string threeDigits(int n) {
  std::string text = std::to_string(n);
  return std::string(text.size() < 3 ? 3 - text.size() : 0, '0') + text;
}

PlanList buildPlanList(Run& run) {
  Files& files = run.files();
  const std::string& className = run.settings.className;
  PlanList list;
  std::vector<std::string>& items = list.items;
  items.push_back(newPlanItem(run.standaloneMode));
  list.hasNewItem = true;
  int err = files.findFirst(className + ".???", fileAttr::kNormal);
  while (err == dosError::kOk) {
    const std::string found = files.foundName();
    const std::string ext = found.size() >= 3 ? found.substr(found.size() - 3) : found;
    std::string firstLine;
    if (ext > "000" && ext <= "500" && readFirstLine(run, found, firstLine)) {
      items.push_back(planItem(className, ext, firstLine));
      if (items.size() == static_cast<size_t>(kMostPlanItems)) {
        // No room left for beginning a new file: the new-file item gives its place up once.
        if (!list.hasNewItem) break;
        items.erase(items.begin());
        list.hasNewItem = false;
      }
    }
    err = files.findNext();
  }
  const size_t firstFile = list.hasNewItem ? 1 : 0;
  // Byte-wise order of the whole item text; with one class name, the order of the numbers.
  std::stable_sort(items.begin() + static_cast<std::ptrdiff_t>(firstFile), items.end());
  if (list.hasNewItem) {
    std::vector<int> numbers;
    for (size_t i = firstFile; i < items.size(); ++i) numbers.push_back(planItemNumber(items[i]));
    list.nextFreeNumber = threeDigits(nextFreeNumber(numbers));
    items[0].replace(kNumberColumn - 1, 3, list.nextFreeNumber);
  }
  if (!run.standaloneMode) {
    if (items.size() > firstFile) {
      writeLessonIndex(run, list);
    } else {
      // No plan is left (the last one was deleted): an index naming it would send the host
      // to a file that is gone. Without plans there is no index, as in a new class.
      const std::string index = run.settings.className + ".000";
      if (run.files().exists(index)) run.files().remove(index);
    }
  }
  return list;
}

void rebuildLessonIndex(Run& run) { buildPlanList(run); }

bool enterDataFolder(Run& run, int* error) {
  Files& files = run.files();
  const SettingsRecord& s = run.settings;
  if (!s.dataDrive.empty()) files.selectDrive(s.dataDrive);
  const int err = s.dataFolder.empty() ? dosError::kOk : files.changeFolder(s.dataFolder);
  if (error) *error = err;
  return err == dosError::kOk;
}

void fillNewPlan(Run& run, EditBuffer& buffer, const std::string& planFileName,
                 const std::string& description) {
  const SettingsRecord& s = run.settings;
  buffer.clearBuffer();
  if (run.standaloneMode) {
    buffer.line(1) = padRight(s.todayDate, kDescriptionColumn - 1) + description;
    buffer.lastLine = 3;
    return;
  }
  buffer.line(1) = padRight(planFileName, kDescriptionColumn - 1) + description;
  // "Created: " starts in column 41; a teacher name too long for that is cut at the line's end.
  std::string teacherLine = padRight("Teacher: " + s.teacherName, 40) + "Created: " + s.todayDate;
  buffer.line(2) = teacherLine.substr(0, lineWidth);
  buffer.line(4) = "UNIT:  ";
  buffer.line(6) = "NUMBER OF DAYS:        DATES: -- to --";
  buffer.line(9) = "GOALS & OBJECTIVES";
  buffer.line(12) = "METHODS";
  buffer.line(15) = "MATERIALS";
  buffer.line(18) = "EVALUATION METHODS";
  buffer.line(21) = "LESSON SUMMARY";
  buffer.lastLine = 21;
}

}  // namespace orvex
