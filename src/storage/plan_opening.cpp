#include "storage/plan_opening.h"

#include "dialogs/key_wait.h"
#include "dialogs/list_picker.h"
#include "dialogs/message_box.h"
#include "dialogs/windows.h"
#include "platform/plain_text.h"
#include "storage/file_errors.h"
#include "storage/plan_file.h"
#include "storage/recovery_file.h"

namespace orvex {

namespace {

// The pick list window: inside rows 4 .. screenRows - 3, columns 7 .. 74; its top border is
// row 3, where the prompts of beginning and deleting are written.
constexpr int kListTop = 4;
constexpr int kListLeft = 7;
constexpr int kListWidth = 68;
constexpr int kBorderRow = 3;

uint8_t listAttribute(Run& run) {
  return colourAttribute(run.colours[Colour::Black], run.colours[Colour::Cyan]);
}

void drawTopBorder(Run& run) {
  run.screen().writeText(kBorderRow, kListLeft, std::string(67, '\xcd'), listAttribute(run));
}

void writeBorderTitle(Run& run, int col, const std::string& text) {
  drawTopBorder(run);
  run.screen().writeText(kBorderRow, col, texts::kTitleOpen + text + texts::kTitleClose,
                         listAttribute(run));
}

// Step 2 of the opening: the data drive can be read and the data folder made current, so that
// the list shows the folder that saving writes to. False when the user gives up with Esc.
bool reachDataFolder(Run& run) {
  const SettingsRecord& s = run.settings;
  for (FileErrorAnswer answer = FileErrorAnswer::Retry; answer == FileErrorAnswer::Retry;) {
    if (run.files().driveTest(s.dataDrive) != dosError::kOk) {
      answer = showFileError(run, {"Cannot read " + s.dataDrive, "Check disk/drive and press Enter to try again"});
    } else if (!enterDataFolder(run)) {
      answer = showFileError(run, {"Cannot access " + s.dataFolder, "Check disk/drive and press Enter to try again",
                                   "or press Esc to cancel."});
    } else {
      return true;
    }
  }
  return false;
}

// Asks one yes/no question in the list's top border; true for a confirmed Yes.
bool askInBorder(Run& run, int col, const std::string& question) {
  writeBorderTitle(run, col, question + std::string(10, ' '));
  VideoBuffer& screen = run.screen();
  screen.setColours(run.colours[Colour::Black], run.colours[Colour::Cyan]);
  screen.locate(kBorderRow, col + static_cast<int>(texts::kTitleOpen.size() + question.size()));
  return askYesNo(run, Answer::No) == Answer::Yes;
}

// Alt-D on a file item: two confirmations, then the file goes. True when it was deleted (the
// list is then built anew).
bool deletePlan(Run& run, const std::string& item) {
  const std::string name = withoutTrailingBlanks(item.substr(0, 12));
  if (!askInBorder(run, 23, "DELETE " + name + "?")) return false;
  if (!askInBorder(run, 27, "Are you sure?")) return false;
  if (run.files().exists(name)) run.files().remove(name);
  return true;
}

// Reads a typed field at (row, col); nothing when it was left with Esc.
std::optional<std::string> readField(Run& run, int row, int col, int charMask, int width) {
  run.screen().locate(row, col);
  return inputField(run, {charMask, listAttribute(run), width});
}

enum class FieldResult { Done, Again, Back };

// Steps 7-8 of beginning a new file: the description. Back returns to the number.
FieldResult askDescription(Run& run, std::string& description) {
  writeBorderTitle(run, 23, run.standaloneMode ? "Enter a document description"
                                                : "Now enter a lesson description");
  std::optional<std::string> typed = readField(run, kListTop, 22, 55, kDescriptionWidth);
  if (!typed) return FieldResult::Back;
  description = *typed;
  return FieldResult::Done;
}

// Beginning a new file from the new-file item. True when the buffer holds its first lines;
// false to show the list again.
bool beginNewPlan(Run& run, const PlanList& list, EditBuffer& buffer, PlanSession& session) {
  const std::string& className = run.settings.className;
  VideoBuffer& screen = run.screen();
  for (;;) {
    screen.paintAttributes(kListTop, kListLeft, kListTop, kListLeft + kListWidth - 1, listAttribute(run));
    writeBorderTitle(run, 10, "Enter a number between 001 and " + threeDigits(kHighestPlanNumber) +
                                  " -- " + list.nextFreeNumber + " is next available");
    screen.writeText(kListTop, 8, padRight(className + "." + list.nextFreeNumber, 12), listAttribute(run));
    const std::optional<std::string> typed =
        readField(run, kListTop, 8 + static_cast<int>(className.size()) + 1, 2, 3);
    if (!typed) return false;
    const std::string& digits = *typed;
    if (digits.size() != 3 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    int number = std::stoi(digits);
    if (number < 1 || number > kHighestPlanNumber) continue;
    const std::string name = className + "." + digits;
    if (run.files().exists(name)) {
      showFileError(run, {name + " already exists."});
      continue;
    }
    std::string description;
    if (askDescription(run, description) == FieldResult::Back) continue;
    session.planFileName = name;
    fillNewPlan(run, buffer, name, description);
    restoreScreen(run, run.settings.startScreenSlot);
    return true;
  }
}

enum class ReadResult { Opened, Close, ShowList };

// Tells the user that the file holds more than the editor can, before anything is shown:
// only what fits is in the buffer, and saving would lose the rest. Esc goes back to the list.
bool acceptPartialFile(Run& run, const std::string& name, const PlanText& text, int maxLines) {
  std::string what;
  if (text.longLines) what = "lines longer than " + numberText(lineWidth) + " characters";
  if (text.moreLines) what += std::string(what.empty() ? "" : " and ") + "more than " + numberText(maxLines) + " lines";
  if (text.textAfterEndMark) {
    // The text of a DOS file ends at its end-of-file mark; what comes after it is not shown.
    if (!what.empty()) what += ", and ";
    what += "text after an end-of-file mark (Ctrl-Z)";
  }
  const bool tooBig = text.longLines || text.moreLines;
  return showFileError(run, {name + (tooBig ? " does not fit in the editor." : " cannot be shown whole."),
                             "It has " + what + ".", "Only what fits is shown; saving it will lose the rest.",
                             "Press Esc to go back, or any other key to open it anyway."}) ==
         FileErrorAnswer::Retry;
}

// Reading the file of a chosen item into the buffer.
ReadResult readChosenPlan(Run& run, const std::string& item, EditBuffer& buffer, PlanSession& session) {
  restoreScreen(run, run.settings.startScreenSlot);
  const std::string name = withoutTrailingBlanks(item.substr(0, 12));
  session.planFileName = name;
  buffer.clearBuffer();
  Files& files = run.files();
  int handle = 0;
  int opened = files.open(name, access::kReadWrite, run.settings.shareMode, handle);
  // A read-only file can still be read and shown; a save then says that it cannot be
  // replaced, and keeps the new text.
  if (opened == dosError::kAccessDenied) opened = files.open(name, access::kRead, run.settings.shareMode, handle);
  if (opened != dosError::kOk) {
    showFileError(run, {"Cannot read " + name});
    return ReadResult::Close;
  }
  PlanText text;
  int err = readPlanText(files, handle, buffer.maxLines, text);
  files.close(handle);
  if (err != dosError::kOk) {
    // A device error ends the reading: the file is not opened half read.
    showFileError(run, {"Cannot read " + name});
    return ReadResult::Close;
  }
  if (text.lines.empty()) {
    showFileError(run, {name + " is an empty file."});
    return ReadResult::Close;
  }
  if (!text.fits() && !acceptPartialFile(run, name, text, buffer.maxLines)) return ReadResult::ShowList;
  for (size_t i = 0; i < text.lines.size(); ++i) buffer.line(static_cast<int>(i) + 1) = text.lines[i];
  buffer.lastLine = static_cast<int>(text.lines.size());
  // A plan begun while no teacher name was set gets the name now set.
  const std::string& teacher = run.settings.teacherName;
  std::string& teacherLine = buffer.line(2);
  if (!teacher.empty() && teacher != texts::kBlankTeacher && buffer.lastLine >= 2 &&
      teacherLine.size() >= 35 && teacherLine.compare(9, 26, texts::kBlankTeacher) == 0)
    teacherLine.replace(9, 26, padRight(teacher, 26).substr(0, 26));
  return ReadResult::Opened;
}

}  // namespace

bool openPlanForEditing(Run& run, EditBuffer& buffer, PlanSession& session) {
  const int startSlot = run.settings.startScreenSlot;
  saveScreen(run, startSlot);
  const int rows = screenRowsOf(run);
  std::string title = "Pick/Begin Lesson Plan";
  if (run.standaloneMode) title.replace(title.size() - 11, 11, "Editor Note");
  for (;;) {
    if (!reachDataFolder(run)) {
      restoreScreen(run, startSlot);
      return false;
    }
    const PlanList list = buildPlanList(run);
    ListWindow window{kListTop,
                      kListLeft,
                      rows - 3,
                      kListWidth,
                      run.colours[Colour::Black],
                      run.colours[Colour::Cyan],
                      run.colours[Colour::BrightWhite],
                      run.colours[Colour::Black],
                      run.colours[Colour::Black],
                      title};
    bool rebuild = false;
    while (!rebuild) {
      // Each pick starts the host's result word afresh.
      run.resultState = 0;
      const Pick pick = pickFromList(run, list.items, window);
      if (!pick.chosen) {
        restoreScreen(run, startSlot);
        return false;
      }
      const std::string item = list.items[*pick.chosen];
      if (pick.deleteRequested) {
        rebuild = deletePlan(run, item);
      } else if (isNewPlanItem(item)) {
        if (beginNewPlan(run, list, buffer, session)) {
          announceRecoveryFiles(run, session.planFileName, session.planFileName);
          return true;
        }
      } else {
        switch (readChosenPlan(run, item, buffer, session)) {
          case ReadResult::Opened:
            announceRecoveryFiles(run, session.planFileName, session.planFileName);
            return true;
          case ReadResult::Close: return false;
          case ReadResult::ShowList: rebuild = true; break;
        }
      }
    }
  }
}

}  // namespace orvex
