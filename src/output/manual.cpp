/*
 * Runs the online manual as a child program and brings the editor back afterwards. openManual
 * records the cursor and current folder, saves the screen, checks for the program and switches to
 * the start drive and folder. It then queues the topic keys and runs the child. Each failure goes
 * through showManualMessage, which alerts, restores the screen and returns to the recorded folder.
 * After a run, the folder is retried up to kReturnTries times before the program is ended.
 */
#include "output/manual.h"

#include "dialogs/key_wait.h"
#include "dialogs/message_box.h"
#include "dialogs/windows.h"

namespace orvex {

namespace {

constexpr int kReturnTries = 5;

// The folder current when F1 was pressed, and the screen's cursor then.
struct Remembered {
  std::string folder;
  std::string drive;
  bool cursorVisible = true;
  int cursorRow = 1;
  int cursorColumn = 1;
  CursorShape cursorShape;
};

// The drive is selected first, but success is judged by the folder change alone. The drive is the
// folder's first three characters, e.g. "C:\" from "C:\NOTES".
bool returnToFolder(Run& run, const Remembered& where) {
  run.files().selectDrive(where.drive);
  return run.files().changeFolder(where.folder) == dosError::kOk;
}

// An alert with the two lines, then the editor's screen and folder back.
void showManualMessage(Run& run, const Remembered& where, std::initializer_list<std::string> lines) {
  showAlert(run, lines);
  restoreScreen(run, 5);
  run.screen().setCursorVisible(false);
  returnToFolder(run, where);
}

void restoreCursor(Run& run, const Remembered& where) {
  VideoBuffer& screen = run.screen();
  screen.locate(where.cursorRow, where.cursorColumn);
  screen.setCursorShape(where.cursorShape);
  screen.setCursorVisible(where.cursorVisible);
}

}  // namespace

// For kNotes the keys are two Right keys, the first ten characters of the Down text (five
// two-character extended keys) and Enter. Any other topic gets the Up keys and Enter.
std::string manualTopicKeys(int topic) {
  if (topic == manualTopic::kNotes) {
    return texts::kKeysRight2 + texts::kKeysDown7.substr(0, 10) + texts::kEnterKey;
  }
  return texts::kKeysUp7 + texts::kEnterKey;
}

std::string manualPath(const Run& run) {
  std::string folder = run.settings.startFolder;
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder + "MANUAL.EXE";
}

bool openManual(Run& run, int topic) {
  VideoBuffer& screen = run.screen();
  Files& files = run.files();
  Remembered where;
  where.cursorVisible = screen.cursorVisible();
  where.cursorRow = screen.cursorRow();
  where.cursorColumn = screen.cursorColumn();
  where.cursorShape = screen.cursorShape();
  screen.setCursorVisible(false);
  // The screen is saved after the cursor is hidden, and every exit path below puts it back with
  // restoreScreen(run, 5).
  saveScreen(run, 5);
  where.folder = files.currentFolder();
  where.drive = where.folder.substr(0, 3);

  const std::string keys = manualTopicKeys(topic);
  const std::string path = manualPath(run);
  if (!files.exists(path)) {
    showManualMessage(run, where, {"Cannot locate " + path, "Therefore no online help available."});
    return true;
  }
  files.selectDrive(run.settings.startDrive);
  if (files.changeFolder(run.settings.startFolder) != dosError::kOk) {
    showManualMessage(run, where,
                      {"Cannot access MANUAL.EXE and", "therefore no online help available."});
    return true;
  }
  // The topic keys are queued on the keyboard and also handed to runChild as pushedKeyText, both
  // before the child starts.
  run.keyboard().pushKeys(keys);
  std::string program = files.hostPath(path);
  // An empty hostPath result falls back to the path as built by manualPath.
  if (program.empty()) program = path;
  // A runChild result of 0 is taken as a failed start; the editor goes on with its screen and
  // folder back.
  if (run.machine().runChild(program, "", pushedKeyText(keys)) == 0) {
    showManualMessage(run, where, {"Swap to XMS/EMS/HARD DRIVE failed", "Cannot run MANUAL"});
    return true;
  }

  // The manual has ended: whatever it left unread is not for the editor.
  restoreCursor(run, where);
  flushKeys(run);
  run.keyboard().discard();
  // Each failed try shows an alert naming the folder before the next try. Five failures end the
  // program through run.endProgram when it is set.
  for (int attempt = 1; attempt <= kReturnTries; ++attempt) {
    if (returnToFolder(run, where)) {
      const SettingsRecord& s = run.settings;
      if (screen.rows() != s.screenRows) screen.setRows(s.screenRows);
      screen.setColours(run.colours[Colour::White], run.colours[Colour::Blue]);
      // With keepKeyboardRate 0, the repeat rate is set again whenever repeatRateSettable()
      // reports more than 1.
      if (s.keepKeyboardRate == 0 && run.keyboard().repeatRateSettable() > 1) {
        run.keyboard().setRepeatRate(0, 2);
      }
      restoreScreen(run, 5);
      screen.setCursorVisible(false);
      // The clock is flagged for redraw and updated only after the screen is restored, so it is
      // drawn on top of it.
      run.clock.clockRedraw = true;
      updateClock(run);
      return true;
    }
    showManualMessage(run, where, {"Cannot find " + where.folder, "Please insert correct disk."});
  }
  showManualMessage(run, where, {"A B O R T I N G  P R O G R A M"});
  if (run.endProgram) run.endProgram();
  return false;
}

}  // namespace orvex
