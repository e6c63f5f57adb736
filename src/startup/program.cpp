#include "startup/program.h"

#include <cstdlib>

#include "dialogs/key_wait.h"
#include "dialogs/windows.h"
#include "output/printer_setup.h"
#include "startup/command_line.h"
#include "startup/display_setup.h"
#include "startup/parameter_file.h"
#include "startup/run_editor.h"

namespace orvex {

namespace {

constexpr int16_t kResultCancelled = Run::kResultCancelled;

void writeConsole(Run& run, const RunOptions& options, const std::string& line) {
  if (options.consoleLine)
    options.consoleLine(line);
  else
    run.screen().print(line, true);
}

bool repeatRateSettable(Run& run) { return run.keyboard().repeatRateSettable() > 1; }

// Hands the host its result word. A word that cannot be written is told on standard error
// (once the terminal is given back): the host would otherwise read its own parameters as
// the answer.
bool answerHost(Run& run, int16_t result) {
  const int err = writeResultWord(run.files(), result);
  if (err == dosError::kOk) return true;
  std::string where = run.files().hostPath(kParameterFileName);
  if (where.empty()) where = kParameterFileName;
  run.exitNotices.push_back("orvex: the result " + std::to_string(result) + " could not be written to " +
                            where + ": " + errorWordText(err));
  return false;
}

void applyStandaloneOptions(Run& run, const std::string& commandLine) {
  SettingsRecord& s = run.settings;
  for (char digit : {'1', '2', '3', '4'})
    if (hasOption(commandLine, digit)) s.dialPort = static_cast<int16_t>(digit - '0');
  if (hasOption(commandLine, 'P')) s.dialMethod = "P";
  if (hasOption(commandLine, 'S')) run.skipFirstLine = true;
}

// From the display taken over to the last editor closed.
void runOnScreen(Run& run, const std::string& commandLine, const RunOptions& options);

void runEditorLoop(Run& run, const RunOptions& options) {
  SettingsRecord& s = run.settings;
  auto open = [&] {
    return options.openEditor ? options.openEditor(run, s.notesAction, s.documentKind)
                              : runEditor(run, s.notesAction, s.documentKind);
  };
  if (s.notesAction != 0) {
    s.documentKind = documentKind::kStudentNotes;
    open();
    if (run.resultState != kResultCancelled) {
      s.documentKind = documentKind::kTestNotes;
      open();
    }
    return;
  }
  while (open() == EditorEnd::OpenAgain) run.resultState = 0;
}

}  // namespace

bool hostSettingsUsable(const SettingsRecord& s) {
  const bool rowsKnown = s.screenRows == 25 || s.screenRows == 43 || s.screenRows == 50;
  const bool slotKnown = s.startScreenSlot >= 1 && s.startScreenSlot <= 5;
  const bool sharingKnown = s.shareMode >= sharing::kCompatibility && s.shareMode <= sharing::kDenyNone;
  const bool kindKnown = s.notesAction != 0 || (s.documentKind >= documentKind::kStudentNotes &&
                                                s.documentKind <= documentKind::kLessonPlan);
  return rowsKnown && slotKnown && sharingKnown && kindKnown;
}

void tidyUpStandaloneEnd(Run& run) {
  VideoBuffer& screen = run.screen();
  screen.setColours(run.colours[Colour::White], run.colours[Colour::Black]);
  screen.clearScreen();
  if (run.settings.keepKeyboardRate == 0 && repeatRateSettable(run)) run.keyboard().setRepeatRate(1, 8);
  flushKeys(run);
  Files& files = run.files();
  files.selectDrive(run.settings.startDrive);
  files.changeFolder(run.settings.startFolder);
}

int runProgram(Run& run, const std::string& commandLine, const RunOptions& options) {
  if (usageRequested(commandLine)) {
    for (const std::string& line : usageLines()) writeConsole(run, options, line);
    return 0;
  }

  run.standaloneMode = !isHostCommandLine(commandLine);
  VideoBuffer& screen = run.screen();
  if (run.standaloneMode) {
    fillStandaloneSettings(run.settings, run.files(), run.clockService(), screen.rows(),
                           options.monochromeDisplay);
    run.editLockOverride = true;
  } else {
    const bool loaded = loadParameterFile(run.files(), run.settings);
    if (!loaded || !hostSettingsUsable(run.settings)) {
      // Nothing can be edited: hand the host its "cancelled" without touching its screen.
      run.resultState = kResultCancelled;
      return answerHost(run, run.resultState) ? 0 : 1;
    }
    if (screen.rows() != run.settings.screenRows) screen.setRows(run.settings.screenRows);
  }

  try {
    runOnScreen(run, commandLine, options);
  } catch (const SessionEnded&) {
    // Ended by a signal or by the terminal going: the editor has kept what was unsaved; the
    // host learns that the run was cancelled.
    run.endProgram = nullptr;
    if (!run.standaloneMode) answerHost(run, kResultCancelled);
    throw;
  }

  if (run.standaloneMode) {
    tidyUpStandaloneEnd(run);
    return 0;
  }
  return answerHost(run, run.resultState) ? 0 : 1;
}

namespace {

void runOnScreen(Run& run, const std::string& commandLine, const RunOptions& options) {
  VideoBuffer& screen = run.screen();
  if (options.startDisplay) options.startDisplay(run);
  sizeScreenStore(run);
  if (hasOption(commandLine, 'M')) run.settings.monochrome = -1;
  fillColourScheme(run);
  if (run.standaloneMode) {
    if (repeatRateSettable(run)) run.keyboard().setRepeatRate(0, 2);
    applyStandaloneOptions(run, commandLine);
    setUpPrinterCodes(run, hasOption(commandLine, 'E'));
    drawStartScreen(run);
  } else if (options.emptyDisplayAtStart) {
    drawStartScreen(run);
  }
  saveScreen(run, run.settings.startScreenSlot);

  screen.setCursorVisible(false);
  // A run that cannot go on (the online manual's folder is gone) ends through the tidy-up of
  // a run on its own, in host mode too; the parameter file is then left as the host wrote it.
  run.endProgram = [&run, &options] {
    tidyUpStandaloneEnd(run);
    if (options.endProcess) options.endProcess();
    std::exit(0);
  };
  runEditorLoop(run, options);
  run.endProgram = nullptr;
}

}  // namespace

}  // namespace orvex
