// Reading a lesson plan or document into lines, and writing it back safely.
//
// The file is plain text: each line's bytes followed by CR LF. Saving writes the whole text
// to "^LESSON^.$$$", puts it on the disk, and only then renames it over the old file, so
// that under the file's name there is always either the old text or the new one, whole.
#pragma once

#include <string>
#include <vector>

#include "editor/edit_buffer.h"
#include "state/run.h"
#include "storage/lesson_plans.h"

namespace orvex {

// The lines of a text file as far as the edit buffer can hold them.
struct PlanText {
  std::vector<std::string> lines;  // at most maxLines lines, each at most lineWidth bytes
  bool longLines = false;          // some line was longer than lineWidth (it is cut here)
  bool moreLines = false;          // the file holds more than maxLines lines
  bool textAfterEndMark = false;   // bytes other than the mark follow an end-of-file mark
  bool fits() const { return !longLines && !moreLines && !textAfterEndMark; }
};

// Reads the open file from its current position to its end. A line ends at LF (a CR just
// before it belongs to the line end); the last line counts even without a line end; a line
// starting with the end-of-file mark 0x1A ends the text, as in every DOS text file (the
// host reads them so). What follows the mark is looked at only to learn whether anything
// but further marks is there. Returns 0, or the error word of a failed read (the lines read
// so far are kept).
int readPlanText(Files& files, int handle, int maxLines, PlanText& text);

// Writes buffer lines 1..lastLine as session.planFileName in dataFolder on dataDrive, through
// the temporary file, reporting every failure with showFileError and repeating until it
// succeeds (true) or the user gives up with Esc (false). Success clears buffer.changed and,
// in host mode, sets session.savedThisVisit.
bool saveTextFile(Run& run, EditBuffer& buffer, PlanSession& session);

}  // namespace orvex
