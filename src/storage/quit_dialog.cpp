#include "storage/quit_dialog.h"

#include "dialogs/message_box.h"
#include "dialogs/key_wait.h"
#include "dialogs/windows.h"

namespace orvex {

namespace {

// Reads the yes/no answer at (row, col), then takes the box away.
bool answerInBox(Run& run, int row, int col, bool answer, int& key) {
  VideoBuffer& screen = run.screen();
  screen.locate(row, col);
  askYesNo(run, answer, key, run.colours[3], run.colours.alertColour, mouseMode::kYesNo);
  screen.setColours(run.colours[7], run.colours[1]);
  restoreScreen(run, 3);
  run.boxPending = false;
  return answer;
}

}  // namespace

SaveAnswer askSaveChanges(Run& run, const std::string& title, bool changedByExport) {
  run.messageLines[1] =
      std::string("Changes have been made ") + (changedByExport ? "due to EXPORT." : "to this file.");
  run.messageLines[2] = "Do you want to save these changes?  Yes  No";
  BoxGeometry geometry;
  showMessageBox(run, run.colours.dialogFg, run.colours.dialogBg, boxMode::kStays, geometry, title);
  int key = 0;
  bool yes = answerInBox(run, geometry.top + 4, 53, true, key);  // row screenRows / 2 + 2
  if (key == 27) return SaveAnswer::Cancel;
  return yes ? SaveAnswer::Yes : SaveAnswer::No;
}

bool askQuit(Run& run, const std::string& question) {
  run.messageLines[1] = question + "  Yes  No ";
  BoxGeometry geometry;
  showMessageBox(run, run.colours.dialogFg, run.colours.dialogBg, boxMode::kStays, geometry,
                 texts::kBoxTitle);
  int key = 0;
  bool yes = answerInBox(run, geometry.top + 2, 41, false, key);  // row screenRows / 2
  return key != 27 && yes;
}

}  // namespace orvex
