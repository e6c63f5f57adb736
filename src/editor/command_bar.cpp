// The command bar on the bottom row and the editing-keys help box (Alt-H).
#include <string>

#include "dialogs/key_wait.h"
#include "dialogs/message_box.h"
#include "dialogs/windows.h"
#include "editor/editor.h"

namespace orvex {

namespace {

struct BarLayout {
  const char* text;
  int trailingBlanks;
  int printColumn;
  int exportColumn;  // 0: no export letter
  int quitColumn;
  int helpColumn;
};

// The first letter of each command word is left out of the text and written separately in
// the key colour; the "S" of "Alt-S" doubles as the first letter of the save command.
const BarLayout kNotesBar{"      ave notes    rint notes    xport notes    uit Notes     elp", 11,
                          21, 35, 50, 64};
const BarLayout kLessonBar{"      ave lesson     rint lesson     uit Lesson Planner     elp", 13,
                           23, 0, 39, 62};
const BarLayout kDocumentBar{"      ave document   rint document   uit Document Editor    elp",
                             13, 23, 0, 39, 62};

}  // namespace

void Editor::drawCommandBar() {
  VideoBuffer& screen = run.screen();
  const int row = screenRows();
  const BarLayout& bar = documentKind != documentKind::kLessonPlan ? kNotesBar
                         : run.standaloneMode                      ? kDocumentBar
                                                                   : kLessonBar;
  const uint8_t barAttr = makeAttribute(run.colours[Colour::Black], run.colours[Colour::Cyan]);
  const uint8_t keyAttr = makeAttribute(run.colours[Colour::Yellow], run.colours[Colour::Cyan]);
  screen.writeText(row, 3, std::string(bar.text) + std::string(bar.trailingBlanks, ' '), barAttr);
  screen.writeText(row, 4, "Alt-S", keyAttr);
  screen.writeText(row, bar.printColumn, "P", keyAttr);
  if (bar.exportColumn) screen.writeText(row, bar.exportColumn, "E", keyAttr);
  screen.writeText(row, bar.quitColumn, "Q", keyAttr);
  screen.writeText(row, bar.helpColumn, "H", keyAttr);
}

// Shows the help box until a key other than F1 ends it. Returns the key to be handled by the
// editor, or nothing when the help was closed with Esc.
std::optional<Key> Editor::showHelp() {
  const bool notes = documentKind != documentKind::kLessonPlan;
  const std::string title =
      std::string(notes ? "Notes" : run.standaloneMode ? "Document" : "Lesson Planner") +
      " Editing Keys";
  VideoBuffer& screen = run.screen();
  for (;;) {
    hideCursor();
    BoxGeometry frame;
    frame.top = screenRows() == 25 ? 8 : 19;
    frame.left = 13;
    frame.width = 54;
    frame.bottom = frame.top + (notes ? 12 : 13);
    OpenBox box = showFrameBox(
        run, frame, {run.colours[Colour::LightMagenta], run.colours[Colour::Black], title});
    const uint8_t attr =
        makeAttribute(run.colours[Colour::LightMagenta], run.colours[Colour::Black]);
    const int top = frame.top;
    screen.writeText(top + 2, 16, "Ctrl-Home: Top of doc't.  Ctrl-End: End of doc't.", attr);
    screen.writeText(top + 3, 18, "Home/F7: Start of line.   End/F8: End of line.  ", attr);
    screen.writeText(top + 4, 16, "PgUp/PgDn: Page up/down.     Alt-K: Dial a number.", attr);
    screen.writeText(top + 5, 22, "Del: Delete right.     Alt-D: Delete to EOL.", attr);
    screen.writeText(top + 6, 22, "Ins: Insert/Overstrike.  Tab: Tab 4 spaces.", attr);
    if (run.keyboard().enhancedKeyboard() != 0)
      screen.writeText(top + 7, 18, "Shift-\x19: Mark block.     Shift-\x18: Unmark block.", attr);
    else
      screen.writeText(top + 7, 20, "Alt-M: Mark block.       Alt-U: Unmark block.", attr);
    screen.writeText(top + 8, 15, "\x1b" "Backspace: Delete text left OR delete marked block.",
                     attr);
    screen.writeText(top + 9, 20, "Alt-Q: Quit editor.", attr);
    if (documentKind == documentKind::kStudentNotes)
      screen.writeText(top + 9, 45, "Alt-X: Attendance.", attr);
    else
      screen.writeText(top + 9, 42, "F1: Online manual.", attr);
    screen.writeText(top + 10, 29, "Alt-F: Print to file.", attr);
    if (!notes) screen.writeText(top + 11, 20, "Alt-O: Override edit-lock on lines 1 & 2.", attr);

    Key key = waitKey(run, false, MouseMode::Buttons);
    box.close();
    if (key.isChar(keys::kEsc)) return std::nullopt;
    if (key.isScan(scan::kF1)) {
      if (commands.manual) commands.manual(*this);
      continue;
    }
    return key;
  }
}

}  // namespace orvex
