/*
 * Reads and lays out the notes file. The file starts with a directory of fixed-size name records,
 * whose last record holds the pages per entry, followed by one block of maxLines line records for
 * each entry in directory order. makeNotesSession takes the file names, entry name and cipher from
 * the settings. openNotesFile then opens or starts the file, reads the directory, checks its page
 * count and finds or adds the entry. entryBlockBytes and decodeEntryBlock turn an entry's block
 * into buffer lines and back through the notes cipher, and readNotesImage decodes a whole file
 * image only to count what it holds.
 */
#include "storage/notes_file.h"

#include <algorithm>

#include "dialogs/key_wait.h"
#include "dialogs/message_box.h"
#include "dialogs/windows.h"
#include "platform/plain_text.h"
#include "storage/file_errors.h"
#include "storage/lesson_plans.h"

namespace orvex {

namespace {

// The test entry name: an 18-character field of spaces, the label written from column 1 and
// the suffix from column 11 (each stopping at column 18), trailing spaces removed.
std::string testFieldName(const std::string& label, const std::string& suffix) {
  std::string field(18, ' ');
  field.replace(0, std::min<size_t>(label.size(), 18), label.substr(0, 18));
  // The suffix overwrites a long label from column 11, but only as far as the suffix reaches:
  // label "Midterm" with suffix "B" gives "Midterm   B".
  field.replace(10, std::min<size_t>(suffix.size(), 8), suffix.substr(0, 8));
  return withoutTrailingBlanks(field);
}

// Writes text into field from column col (1-based), stopping at the field's end.
void writeInto(std::string& field, int col, const std::string& text) {
  // Column 1 is index 0; a start past the field writes nothing.
  const size_t at = static_cast<size_t>(col - 1);
  if (at >= field.size()) return;
  const size_t n = std::min(text.size(), field.size() - at);
  field.replace(at, n, text.substr(0, n));
}

std::string sizeField(int entriesShown, int pages) {
  // The bytes of all shown entries plus 2048, in whole kilobytes rounded down.
  const int32_t kilobytes = (static_cast<int32_t>(entriesShown) * pages * notesPageBytes + 2048) / 1024;
  std::string text = numberText(kilobytes) + "K";
  // Padded to 5 columns, so a shorter figure fully covers a longer one drawn before it.
  text.resize(std::max<size_t>(text.size(), 5), ' ');
  return text;
}

}  // namespace

std::string notesExtension(int kind, int screenRows) {
  const bool students = kind == documentKind::kStudentNotes;
  // Every kind but student notes takes the test extensions.
  if (screenRows == 25) return students ? ".STU" : ".TST";
  return students ? ".STP" : ".TTP";
}

std::string exportExtension(int kind, int screenRows) {
  const bool students = kind == documentKind::kStudentNotes;
  if (screenRows == 25) return students ? ".EXS" : ".EXT";
  return students ? ".XSP" : ".XTP";
}

std::string entryNameFor(const SettingsRecord& settings, int kind) {
  std::string name;
  if (kind == documentKind::kStudentNotes)
    name = settings.studentName;
  else if (kind == documentKind::kTestNotes)
    name = testFieldName(settings.testLabel, settings.testSuffix);
  else
    name = settings.className;
  // Cut to notesRecordSize so the name fits one directory record, and trimmed again because the
  // cut can end on a blank.
  return withoutTrailingBlanks(withoutTrailingBlanks(name).substr(0, notesRecordSize));
}

NotesSession makeNotesSession(const SettingsRecord& settings, int kind, int notesAction) {
  NotesSession s;
  s.documentKind = kind;
  s.notesAction = notesAction;
  s.notesFileName = settings.className + notesExtension(kind, settings.screenRows);
  s.exportFileName = settings.className + exportExtension(kind, settings.screenRows);
  s.entryName = entryNameFor(settings, kind);
  s.cipher = NotesCipher::forTeacher(settings.teacherName);
  return s;
}

int parseDirectory(const std::string& bytes, int kind, const std::string& className,
                   NotesDirectory& directory) {
  int entryCount = 0;
  bool outlineFound = false;
  // Records are walked from the last down, so the first non-empty one met is the highest in use.
  for (int r = notesDirectoryRecords; r >= 1; --r) {
    std::string record = bytes.substr(static_cast<size_t>(r - 1) * notesRecordSize, notesRecordSize);
    directory[r] = withoutTrailingBlanks(record);
    // The last record holds the page count, not a name, and never counts as an entry.
    if (r == notesDirectoryRecords) continue;
    // Blank records below the highest named one are counted too: names in records 1 and 3 give 3
    // entries.
    if (entryCount == 0 && !directory[r].empty()) entryCount = r;
    // In a course-outline file, the highest record of 1 to 8 characters is taken as the outline
    // and renamed to className.
    if (kind == documentKind::kCourseOutline && !outlineFound && !directory[r].empty() &&
        directory[r].size() <= 8) {
      directory[r] = className;
      outlineFound = true;
    }
  }
  return entryCount;
}

std::string directoryBytes(const NotesDirectory& directory, int pagesPerEntry) {
  std::string bytes;
  bytes.reserve(notesDirectoryBytes);
  for (int r = 1; r <= notesDirectoryRecords; ++r) {
    // Names are padded and longer ones cut, so every record takes exactly notesRecordSize bytes.
    std::string record = r == notesDirectoryRecords ? numberText(pagesPerEntry) : directory[r];
    record.resize(notesRecordSize, ' ');
    bytes += record;
  }
  return bytes;
}

int pageCountFrom(const std::string& record161) {
  size_t i = 0;
  while (i < record161.size() && static_cast<unsigned char>(record161[i]) <= ' ') ++i;
  int value = 0;
  size_t digits = 0;
  while (i < record161.size() && record161[i] >= '0' && record161[i] <= '9' && digits < 4) {
    value = value * 10 + (record161[i] - '0');
    ++i;
    ++digits;
  }
  // Only 1 to 8 pages are valid: " 3" gives 3, while "12", "0" or a blank record give 0, the mark
  // of a damaged file.
  return value >= 1 && value <= 8 ? value : 0;
}

int64_t entryBlockOffset(int entry, int maxLines) {
  // Blocks follow the directory in entry order, each maxLines records long, so entry 1 starts
  // right after the directory.
  return notesDirectoryBytes + static_cast<int64_t>(entry - 1) * maxLines * notesLineRecordSize;
}

std::string entryBlockBytes(const std::vector<std::string>& lines, int maxLines,
                            const NotesCipher& cipher) {
  std::string bytes;
  bytes.reserve(static_cast<size_t>(maxLines) * notesLineRecordSize);
  for (int n = 1; n <= maxLines; ++n) {
    // Lines missing from the vector are stored blank, so every block has exactly maxLines records;
    // index 0 is never stored.
    const std::string& line = static_cast<size_t>(n) < lines.size() ? lines[static_cast<size_t>(n)] : std::string();
    std::string record = storedLineText(line, n, cipher);
    record.resize(notesLineRecordSize, ' ');
    bytes += record;
  }
  return bytes;
}

void blockToLines(const std::string& bytes, int maxLines, std::vector<std::string>& lines) {
  // Grows to maxLines + 2 so that indexes 1 to maxLines exist; it never shrinks.
  if (lines.size() < static_cast<size_t>(maxLines) + 2) lines.resize(static_cast<size_t>(maxLines) + 2);
  for (int n = 1; n <= maxLines; ++n)
    lines[static_cast<size_t>(n)] = withoutTrailingBlanks(
        bytes.substr(static_cast<size_t>(n - 1) * notesLineRecordSize, notesLineRecordSize));
}

BlockStatus decodeEntryBlock(const std::string& bytes, int maxLines, const NotesCipher& cipher,
                             EditBuffer& buffer, DecipherOutcome& outcome) {
  outcome = DecipherOutcome{};
  buffer.clearBuffer();
  // An all-blank block, or no bytes at all, is an entry never written, and it leaves an empty
  // buffer.
  if (bytes.find_first_not_of(' ') == std::string::npos) return BlockStatus::blank;
  blockToLines(bytes, maxLines, buffer.lines);
  outcome = recogniseAndDecipher(buffer.lines, maxLines, cipher);
  if (outcome.accessDenied) {
    // A refused entry is cleared, since its lines may be partly deciphered.
    buffer.clearBuffer();
    return BlockStatus::denied;
  }
  // lastLine is at least 2 (the header lines); otherwise it is the highest non-empty line from 3
  // up.
  buffer.lastLine = 2;
  for (int n = maxLines; n >= 3; --n) {
    if (!buffer.line(n).empty()) {
      buffer.lastLine = n;
      break;
    }
  }
  return BlockStatus::read;
}

NotesImageSummary readNotesImage(const std::string& bytes, int kind, const std::string& className,
                                 const NotesCipher& cipher) {
  NotesImageSummary summary;
  // An image shorter than the directory comes back unreadable, with all counts 0.
  if (bytes.size() < static_cast<size_t>(notesDirectoryBytes)) return summary;
  NotesDirectory directory;
  summary.entryCount = parseDirectory(bytes.substr(0, notesDirectoryBytes), kind, className, directory);
  summary.pagesPerEntry = pageCountFrom(directory[notesDirectoryRecords]);
  // A bad page count leaves readable false, though entryCount is already filled.
  if (summary.pagesPerEntry == 0) return summary;
  summary.readable = true;
  const int maxLines = summary.pagesPerEntry * linesPerPage;
  const size_t blockBytes = static_cast<size_t>(maxLines) * notesLineRecordSize;
  EditBuffer buffer;
  buffer.setPages(summary.pagesPerEntry);
  for (int e = 1; e <= summary.entryCount; ++e) {
    const auto offset = static_cast<size_t>(entryBlockOffset(e, maxLines));
    // An entry whose block starts past the end of the image counts as missing; one only partly
    // present counts as cut.
    if (bytes.size() <= offset) {
      ++summary.entriesMissing;
      continue;
    }
    if (bytes.size() - offset < blockBytes) {
      ++summary.entriesCut;
      continue;
    }
    DecipherOutcome outcome;
    switch (decodeEntryBlock(bytes.substr(offset, blockBytes), maxLines, cipher, buffer, outcome)) {
      case BlockStatus::read: ++summary.entriesRead; break;
      case BlockStatus::blank: ++summary.entriesMissing; break;
      case BlockStatus::denied: ++summary.entriesDenied; break;
    }
  }
  return summary;
}

std::string trimBoth(const std::string& text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
  return text.substr(first, last - first);
}

bool filePresent(Files& files, const std::string& name) {
  return files.exists(name) || files.findFirst(name, fileAttr::kNormal) == dosError::kOk;
}

std::optional<FileErrorAnswer> accessDataFolder(Run& run) {
  // Returns nullopt when the folder is current; otherwise it returns the error box's answer, for
  // the caller's retry loop.
  if (enterDataFolder(run)) return std::nullopt;
  return showFileError(run, {"Cannot access " + run.settings.dataFolder,
                             "Check disk/drive and press Enter to try again", "or press Esc to cancel."});
}

bool askNewFilePages(Run& run, NotesSession& session) {
  const int rows = run.settings.screenRows;
  // The number of entries the size is shown for: 25 rows give 40.
  const int entriesShown = rows * 2 - 10;
  session.pagesPerEntry = 2;
  OpenBox box = showMessageBox(
      run,
      {"You are beginning a new Notes file.", "Use the left and right arrow keys to set the",
       std::string("number of pages allocated per ") +
           (session.documentKind == documentKind::kStudentNotes ? "student, or" : "test, or"),
       "press Enter to accept the default:  ",
       "A " + numberText(entriesShown) + "-entry file has a maximum size of:      "},
      {run.colours.dialogFg, run.colours.dialogBg, "New Notes File"});
  const uint8_t valueAttr =
      colourAttribute(run.colours[Colour::LightCyan], run.colours[Colour::Cyan]);
  bool accepted = false;
  for (;;) {
    run.screen().writeText(rows / 2 + 6, 57, numberText(session.pagesPerEntry), valueAttr);
    run.screen().writeText(rows / 2 + 8, 57, sizeField(entriesShown, session.pagesPerEntry), valueAttr);
    const Key key = waitKey(run, false, MouseMode::YesNo);
    if (key.isScan(scan::kLeft)) {
      // Left and right wrap round within 1 to 8, the range pageCountFrom accepts; other keys are
      // ignored.
      session.pagesPerEntry = session.pagesPerEntry == 1 ? 8 : session.pagesPerEntry - 1;
    } else if (key.isScan(scan::kRight)) {
      session.pagesPerEntry = session.pagesPerEntry == 8 ? 1 : session.pagesPerEntry + 1;
    } else if (key.isChar(keys::kEnter) || key.isChar(keys::kEsc)) {
      // Enter accepts the chosen count and Esc refuses; pagesPerEntry keeps the last value either
      // way.
      accepted = key.isChar(keys::kEnter);
      break;
    }
  }
  box.close();
  return accepted;
}

std::string notesFailureLine(const NotesSession& session, const std::string& failure, int error) {
  // Sharing and lock violations get their own message; any other error shows failure followed by
  // the file name.
  if (error == dosError::kSharingViolation || error == dosError::kLockViolation)
    return session.notesFileName + " is in use by another user.";
  return failure + session.notesFileName;
}

std::string blockContent(std::string bytes) { return withoutTrailingBlanks(std::move(bytes)); }

void closeNotesFile(Run& run, NotesSession& session) {
  // A handle of -1 marks the file closed, so a second call does nothing.
  if (session.handle >= 0) run.files().close(session.handle);
  session.handle = -1;
}

void openNotesFile(Run& run, NotesSession& session) {
  Files& files = run.files();
  const std::string& name = session.notesFileName;
  closeNotesFile(run, session);
  for (FileErrorAnswer answer = FileErrorAnswer::Retry;;) {
    if (answer == FileErrorAnswer::GiveUp) {
      session.editorCancelled = true;
      return;
    }
    if (auto failed = accessDataFolder(run)) {
      answer = *failed;
      continue;
    }
    if (!filePresent(files, name)) {
      // With a notesAction other than 0, a missing file is not started and the editor is
      // cancelled.
      if (session.notesAction != 0) {
        session.editorCancelled = true;
        return;
      }
      // A new file needs at least 64 K free.
      if (files.freeSpace(run.settings.dataDrive) / 1024 < 64) {
        showFileError(run, {"Not enough room for new file: " + name});
        session.editorCancelled = true;
        return;
      }
      if (!askNewFilePages(run, session)) {
        session.editorCancelled = true;
        return;
      }
      // Nothing is written yet: the new file exists only in the session, with entry 1 named and
      // the handle still -1.
      session.maxLines = session.pagesPerEntry * linesPerPage;
      session.newNotesFile = session.newEntry = true;
      session.directory = NotesDirectory{};
      session.entryCount = 1;
      session.currentEntry = 1;
      session.directory[1] = session.entryName;
      return;
    }
    int handle = -1;
    const int openError = files.open(name, access::kReadWrite, run.settings.shareMode, handle);
    if (openError != dosError::kOk) {
      answer = showFileError(run, {notesFailureLine(session, "Cannot read ", openError)});
      continue;
    }
    std::string bytes(notesDirectoryBytes, ' ');
    int actual = 0;
    files.seek(handle, 1);
    const int err = files.readBlock(handle, bytes.data(), notesDirectoryBytes, actual);
    // A directory read short of notesDirectoryBytes is an error, and a retry from the box reads it
    // again.
    if (err != dosError::kOk || actual != notesDirectoryBytes) {
      answer = showFileError(run, {"Cannot read " + name}, handle);
      continue;
    }
    // entryName is passed as className. For a course outline it is the class name, so the outline
    // record is renamed to what the search below looks for.
    session.entryCount = parseDirectory(bytes, session.documentKind, session.entryName, session.directory);
    // A record 161 without a page count of 1 to 8 is a damaged file: no entry size can be
    // trusted, so it is refused like a file that cannot be read.
    const int pages = pageCountFrom(session.directory[notesDirectoryRecords]);
    if (pages == 0) {
      answer = showFileError(run, {"Cannot read " + name}, handle);
      continue;
    }
    session.handle = handle;
    session.pagesPerEntry = pages;
    session.maxLines = pages * linesPerPage;
    // With a notesAction other than 0, only the directory and page count are needed, and no entry
    // is chosen.
    if (session.notesAction != 0) return;

    for (int r = 1; r <= session.entryCount; ++r) {
      if (session.directory[r] == session.entryName) {
        session.currentEntry = r;
        return;
      }
    }
    const int64_t freeK = files.freeSpace(run.settings.dataDrive) / 1024;
    // Needs room for one more entry block in whole K plus 58 K to spare, and fewer than
    // notesMaxEntries entries.
    const int64_t needK = (static_cast<int64_t>(session.pagesPerEntry) * notesPageBytes) / 1024;
    if (freeK < needK + 58 || session.entryCount >= notesMaxEntries) {
      showFileError(run, {"Not enough room for more Notes."}, session.handle);
      // The error box is given the handle, and the session then holds no handle.
      session.handle = -1;
      session.editorCancelled = true;
      return;
    }
    // A new entry goes after the last one in use; the directory changes only in memory here.
    session.newEntry = true;
    ++session.entryCount;
    session.currentEntry = session.entryCount;
    session.directory[session.entryCount] = session.entryName;
    return;
  }
}

void buildEntryHeader(const Run& run, const NotesSession& session, EditBuffer& buffer) {
  const SettingsRecord& settings = run.settings;
  std::string field(lineWidth, ' ');
  writeInto(field, 1, "Class: " + settings.className);
  const std::string& name = session.directory[session.currentEntry];
  if (session.documentKind == documentKind::kStudentNotes)
    writeInto(field, 19, "Student: " + name);
  else if (session.documentKind == documentKind::kTestNotes)
    writeInto(field, 22, name);
  else
    writeInto(field, 22, "C O U R S E   O U T L I N E");
  buffer.line(1) = trimBoth(field);
  buffer.line(2) = ("Teacher: " + settings.teacherName).substr(0, lineWidth);
  buffer.lastLine = 2;
  if (session.documentKind == documentKind::kTestNotes) {
    buffer.appendEmptyLine();
    if (!settings.testTopic.empty()) {
      ++buffer.lastLine;
      buffer.line(buffer.lastLine) = ("Topic: " + settings.testTopic).substr(0, lineWidth);
    }
    ++buffer.lastLine;
    std::string score;
    // A weight of "0" leaves the line out; a weight of 20 gives "Weight:20%" once the leading
    // blanks go.
    if (settings.testWeight != "0") score += "   Weight:" + settings.testWeight + "%";
    score.erase(0, score.find_first_not_of(' ') == std::string::npos ? score.size() : score.find_first_not_of(' '));
    buffer.line(buffer.lastLine) = score.substr(0, lineWidth);
    // The line was claimed before the test. An empty score gives it back, so lastLine ends on the
    // topic or the empty line.
    if (score.empty()) --buffer.lastLine;
  } else if (session.documentKind == documentKind::kCourseOutline) {
    buffer.appendEmptyLine();
    ++buffer.lastLine;
    buffer.line(buffer.lastLine) = settings.courseTitle.substr(0, lineWidth);
  }
}

}  // namespace orvex
