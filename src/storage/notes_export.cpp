/*
 * Appends notes text to the class's export file and runs the Alt-E command around it.
 * exportNotesCommand explains the export in a box, lets F swap in another file name through
 * askExportName, and passes the marked block or every line to exportLines. exportLines loops until
 * it succeeds or the user answers Esc. Each pass re-enters the data folder, checks free room,
 * creates the file when absent, and appends all the text in one write. A whole-entry export then
 * empties the buffer as one undo step.
 */
#include "storage/notes_export.h"

#include <cctype>

#include "dialogs/key_wait.h"
#include "dialogs/message_box.h"
#include "dialogs/windows.h"
#include "platform/plain_text.h"
#include "storage/file_errors.h"

namespace orvex {

namespace {

// Ends every exported piece: one CR LF closes the asterisk line and a second CR LF gives the empty
// line.
const std::string kSeparator = std::string(66, '*') + "\r\n" + "\r\n";
// Accepted besides A-Z and 0-9. Names are upper-cased before the check, so typed lower-case
// letters pass.
const std::string kNameExtras = "(){}@#$%^&-_'~";

bool validExportName(const std::string& name) {
  for (char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || kNameExtras.find(c) != std::string::npos;
    if (!ok) return false;
  }
  return true;
}

// Asks for another export file name in the fifth line of the box. Empty when cancelled.
std::string askExportName(Run& run, const std::string& extension) {
  VideoBuffer& screen = run.screen();
  // Eight rows below the middle of the screen; with 25 rows that is row 20.
  const int row = run.settings.screenRows / 2 + 8;
  const uint8_t boxAttr = screen.consoleAttribute();
  for (;;) {
    // Blanks the whole line first, so a refused name does not stay on screen when the prompt is
    // drawn again.
    screen.writeText(row, 6, std::string(67, ' '), boxAttr);
    // The label runs from column 25 to 41. The extension lands at column 51, just after the 8
    // typing columns that start at 43.
    screen.writeText(row, 25, "EXPORT file name:         " + extension, boxAttr);
    screen.locate(row, 43);
    const std::optional<std::string> typed = inputField(
        run, {7, colourAttribute(run.colours[Colour::Black], run.colours[Colour::Cyan]), 8});
    // Esc and an empty answer both cancel.
    if (!typed || typed->empty()) return "";
    const std::string text = upperCase(*typed);
    // An invalid name is dropped and the prompt redrawn; for example, "MY FILE" fails on its
    // blank.
    if (!validExportName(text)) continue;
    // For example, typing "math1" with ".EXS" gives "MATH1.EXS".
    return text + extension;
  }
}

}  // namespace

bool exportLines(Run& run, const EditBuffer& buffer, int first, int last, const std::string& fileName) {
  Files& files = run.files();
  std::string text;
  // The text is built once, before the retry loop, so every attempt writes the same bytes.
  for (int n = first; n <= last; ++n) text += buffer.line(n) + "\r\n";
  text += kSeparator;
  for (FileErrorAnswer answer = FileErrorAnswer::Retry;;) {
    if (answer == FileErrorAnswer::GiveUp) return false;
    if (auto failed = accessDataFolder(run)) {
      answer = *failed;
      continue;
    }
    // Each line needs lineWidth bytes, plus 60000 to spare: 40 lines of 66 columns need 62640
    // bytes free.
    const int64_t need = static_cast<int64_t>(last - first + 1) * lineWidth + 60000;
    if (files.freeSpace(run.settings.dataDrive) < need) {
      showFileError(run, {"Not enough room to export data."});
      return false;
    }
    int handle = -1;
    // A missing file is created and closed at once, so the open below takes the same path for new
    // and existing files.
    if (!filePresent(files, fileName)) {
      if (files.create(fileName, fileAttr::kNormal, handle) != dosError::kOk) {
        answer = showFileError(run, {"Could not create new file: " + fileName});
        continue;
      }
      files.close(handle);
    }
    if (files.open(fileName, access::kReadWrite, run.settings.shareMode, handle) != dosError::kOk) {
      answer = showFileError(run, {"Cannot access " + fileName});
      continue;
    }
    // The lines, the separator and the empty line go in one transfer. After a failure the
    // file is cut back to where it ended, so that a retry leaves no partial copy behind.
    const int32_t end = files.endPosition(handle);
    int actual = 0;
    int err = files.writeText(handle, text, actual);
    // A write that moves fewer bytes than asked counts as failed, so the truncation below covers
    // it too.
    if (err == dosError::kOk && actual != static_cast<int>(text.size())) err = dosError::kShort;
    if (err == dosError::kOk) err = files.flush(handle);
    if (err != dosError::kOk) {
      files.truncate(handle, end);
      answer = showFileError(run, {"Cannot write " + fileName}, handle);
      continue;
    }
    files.close(handle);
    return true;
  }
}

void exportNotesCommand(Editor& editor, NotesSession& session) {
  Run& run = editor.run;
  EditBuffer& buffer = editor.buffer;
  std::string name = session.entryName;
  // Test notes show only the first 6 characters with leading blanks removed: "  Quiz 3" gives
  // "Quiz", and an all-blank name becomes empty.
  if (session.documentKind == documentKind::kTestNotes) {
    name = name.substr(0, 6);
    name.erase(0, std::min(name.size(), name.find_first_not_of(' ')));
  }
  const bool block = buffer.blockMarked;
  std::vector<std::string> lines{
      std::string("EXPORT will copy ") + (block ? "MARKED" : "the Notes") + " data on " + name,
      "to an unencrypted ASCII text file named " + session.exportFileName + "."};
  if (block) {
    lines.push_back("  The notes on screen and in the Notes file will be not be affected ");
    lines.push_back("by exporting the marked block of data.");
  } else {
    lines.push_back("The notes on screen will be erased but will remain in the Notes file");
    lines.push_back("(" + session.notesFileName + ") until you save the file again.");
  }
  lines.push_back("Press Enter to continue, F to specify another export file, or Esc.");
  std::string fileName = session.exportFileName;
  {
    OpenBox box = showMessageBox(run, lines, {run.colours.dialogFg, run.colours.dialogBg, "Export Notes Data"});
    const Key key = waitKey(run, true, MouseMode::Buttons);
    if (key.isChar('F')) {
      // The last four characters of the export file name are its extension, such as ".EXS", which
      // is kept whatever name is typed.
      fileName = askExportName(run, session.exportFileName.substr(session.exportFileName.size() - 4));
      if (fileName.empty()) return;
    } else if (!key.isChar(keys::kEnter)) {
      return;
    }
  }
  const int first = block ? buffer.blockStart : 1;
  const int last = block ? buffer.blockEnd : buffer.lastLine;
  // When the export fails or is cancelled, nothing in the buffer changes.
  if (!exportLines(run, buffer, first, last, fileName)) return;
  if (block) {
    // A block export leaves the notes in place; only the marking goes.
    editor.unmarkBlock();
    return;
  }
  // The emptying is one undo step; it ends once the fresh view is shown.
  ChangeScope change(editor, StepKind::Export);
  buffer.changed = true;
  buffer.changedByExport = true;
  buffer.clearBuffer();
  // The header is rebuilt from the settings and the session's current entry name, as for a new
  // entry.
  buildEntryHeader(run, session, buffer);
  makeOpeningAdditions(editor);
  editor.showInitialView();
}

}  // namespace orvex
