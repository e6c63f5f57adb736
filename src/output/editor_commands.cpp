/*
 * Fills four of the editor's command slots with handlers that take the Editor and pass its Run,
 * and for printing its buffer, to the print, print-destination, dialer and manual services.
 * installOutputCommands is the only function that touches EditorCommands.
 */
#include "output/editor_commands.h"

#include "output/dialer.h"
#include "output/manual.h"
#include "output/print_destination.h"
#include "output/printing.h"

namespace orvex {

void printCommand(Editor& editor) {
  Run& run = editor.run;
  EditBuffer& buffer = editor.buffer;
  // An empty result means the near-letter-quality question was cancelled, so nothing is printed
  // and the block stays marked.
  const std::optional<Nlq> nlqChoice = askNearLetterQuality(run);
  if (!nlqChoice) return;
  int key = 0;
  PrintChannel channel;
  prepareToPrint(run, key, *nlqChoice, channel);
  // Esc in the ready box, or a key that stopped a failing start, ends the command before any line
  // is written.
  if (key == keys::kEsc) return;
  printDocument(run, channel, buffer.lines, buffer.blockMarked, buffer.blockStart,
                buffer.blockEnd, buffer.lastLine);
  if (buffer.blockMarked) editor.unmarkBlock();
}

void printToFileCommand(Editor& editor) {
  choosePrintDestination(editor.run);
  editor.run.resultState = 0;
}

void dialCommand(Editor& editor) { autoDial(editor.run, ""); }

void manualCommand(Editor& editor) {
  int topic = editor.documentKind == documentKind::kLessonPlan ? manualTopic::kDocuments
                                                                 : manualTopic::kNotes;
  openManual(editor.run, topic);
}

void installOutputCommands(EditorCommands& commands) {
  commands.print = printCommand;
  commands.printToFile = printToFileCommand;
  commands.dial = dialCommand;
  commands.manual = manualCommand;
}

}  // namespace orvex
