/*
 * Both quit questions are askYesNo in a box of their own, followed by a reset of the screen
 * colours. askSaveChanges starts on Yes and returns all three answers. askQuit starts on No and
 * folds Cancel and No into false.
 */
#include "storage/quit_dialog.h"

namespace orvex {

namespace {

// The question in a box; white on blue are the screen colours afterwards.
Answer askInBox(Run& run, const std::vector<std::string>& lines, Answer initial,
                const std::string& title) {
  const Answer answer = askYesNo(run, lines, initial, title);
  // This runs after every answer, Esc included, so later writes never inherit the box's colours.
  run.screen().setColours(run.colours[Colour::White], run.colours[Colour::Blue]);
  return answer;
}

}  // namespace

Answer askSaveChanges(Run& run, const std::string& title, bool changedByExport) {
  return askInBox(run,
                  {std::string("Changes have been made ") +
                       (changedByExport ? "due to EXPORT." : "to this file."),
                   "Do you want to save these changes?  Yes  No"},
                  Answer::Yes, title);
}

bool askQuit(Run& run, const std::string& question) {
  return askInBox(run, {question + "  Yes  No "}, Answer::No, texts::kBoxTitle) == Answer::Yes;
}

}  // namespace orvex
