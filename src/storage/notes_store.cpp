#include "storage/notes_store.h"

#include "dialogs/key_wait.h"
#include "dialogs/message_box.h"
#include "dialogs/windows.h"
#include "editor/export.h"
#include "storage/file_errors.h"
#include "storage/lesson_plans.h"
#include "storage/quit_dialog.h"
#include "storage/recovery_file.h"

namespace orvex {

namespace {

// Opens the session's notes file if it is not open; false (after the error box) when it
// cannot be opened.
bool ensureOpen(Run& run, NotesSession& session, const std::string& failure) {
  if (session.handle >= 0) return true;
  int handle = -1;
  const int err = run.files().open(session.notesFileName, access::kReadWrite, run.settings.shareMode, handle);
  if (err == dosError::kOk) {
    session.handle = handle;
    return true;
  }
  showFileError(run, {failure + session.notesFileName, "(" + errorWordText(err) + ")"});
  return false;
}

// The open notes file must still be there under its name in the data folder: when the folder
// (or the file) was removed meanwhile, the handle would take a save into a file nobody can
// find again, without a word. Empty when it is in place (or nothing says otherwise), else
// the message lines saying why not.
std::vector<std::string> notesFileMissing(Run& run, const NotesSession& session) {
  if (session.handle < 0) return {};
  const std::string& folder = run.settings.dataFolder;
  int err = dosError::kOk;
  if (!enterDataFolder(run, &err)) return {"Cannot access " + folder, "(" + errorWordText(err) + ")"};
  // A search, not an opening: our own handle may deny others (and so us) the file. Only a
  // search that finds nothing counts; one that fails otherwise proves nothing.
  err = run.files().findFirst(session.notesFileName, fileAttr::kNormal);
  if (err == dosError::kFileNotFound || err == dosError::kNoMoreFiles || err == dosError::kPathNotFound)
    return {"Cannot write " + session.notesFileName, session.notesFileName + " is no longer in " + folder};
  return {};
}

// Reports a failure on the open notes file: the file is closed before the box shows.
void failOnOpenFile(Run& run, NotesSession& session, const std::string& failure) {
  const int handle = session.handle;
  session.handle = -1;
  showFileError(run, {failure + session.notesFileName}, handle);
}

// The file was new at the opening but exists now: another editor created it meanwhile. Its
// directory is taken instead of writing ours over it: the entry is found there or added after
// its last one. False (after the error box) when it cannot be read, has another page count,
// or is full.
bool adoptExistingFile(Run& run, NotesSession& session) {
  Files& files = run.files();
  if (!ensureOpen(run, session, "Cannot write ")) return false;
  std::string bytes(notesDirectoryBytes, ' ');
  int actual = 0;
  files.seek(session.handle, 1);
  const int err = files.readBlock(session.handle, bytes.data(), notesDirectoryBytes, actual);
  NotesDirectory directory;
  const int entryCount = err == dosError::kOk && actual == notesDirectoryBytes
                             ? parseDirectory(bytes, session.documentKind, session.entryName, directory)
                             : -1;
  if (entryCount < 0 || pageCountFrom(directory[notesDirectoryRecords]) != session.pagesPerEntry ||
      entryCount >= notesMaxEntries) {
    failOnOpenFile(run, session, "Cannot write ");
    return false;
  }
  session.newNotesFile = false;
  session.directory = directory;
  session.entryCount = entryCount;
  for (int r = 1; r <= entryCount; ++r) {
    if (directory[r] == session.entryName) {
      session.currentEntry = r;
      session.newEntry = false;
      return true;
    }
  }
  session.newEntry = true;
  session.currentEntry = ++session.entryCount;
  session.directory[session.currentEntry] = session.entryName;
  return true;
}

}  // namespace

void readEntry(Run& run, NotesSession& session, EditBuffer& buffer) {
  Files& files = run.files();
  const int blockBytes = session.maxLines * notesLineRecordSize;
  const int64_t offset = entryBlockOffset(session.currentEntry, session.maxLines);
  session.blockMissing = false;
  for (;;) {
    if (run.resultState == 27) {
      session.editorCancelled = true;
      return;
    }
    if (!ensureOpen(run, session, "Cannot read ")) continue;
    // Every notes file holds at least its directory: a shorter length means the length could
    // not be learnt, never that the block is missing.
    const int32_t length = files.fileLength(session.handle);
    if (length < notesDirectoryBytes) {
      failOnOpenFile(run, session, "Cannot read ");
      continue;
    }
    if (length <= offset) {
      session.blockMissing = true;
      return;
    }
    std::string bytes(static_cast<size_t>(blockBytes), ' ');
    int actual = 0;
    files.seek(session.handle, static_cast<int32_t>(offset + 1));
    const int err = files.readBlock(session.handle, bytes.data(), blockBytes, actual);
    if (err != dosError::kOk || actual != blockBytes) {
      failOnOpenFile(run, session, "Cannot read ");
      continue;
    }
    DecipherOutcome outcome;
    const BlockStatus status = decodeEntryBlock(bytes, session.maxLines, session.cipher, buffer, outcome);
    if (status == BlockStatus::blank) {
      session.blockMissing = true;
      return;
    }
    if (status == BlockStatus::denied) {
      const int handle = session.handle;
      session.handle = -1;
      const std::string message =
          "Access denied to encrypted notes on " + session.directory[session.currentEntry] + ".";
      if (session.notesAction == -1)
        showFileError(run, {message, "Press Esc to cancel entire operation."}, handle);
      else
        showFileError(run, {message}, handle);
      session.editorCancelled = true;
      return;
    }
    if (outcome.changed) buffer.changed = true;
    session.firstEncipher = outcome.firstEncipher;
    return;
  }
}

bool saveDirectory(Run& run, NotesSession& session) {
  Files& files = run.files();
  for (;;) {
    if (run.resultState == 27) return false;
    if (const std::vector<std::string> missing = notesFileMissing(run, session); !missing.empty()) {
      const int handle = session.handle;
      session.handle = -1;
      showFileError(run, {missing[0], missing[1], "Check disk/drive and press Enter to try again",
                          "or press Esc to cancel."},
                    handle);
      continue;
    }
    if (session.newNotesFile && !session.createdHere && filePresent(files, session.notesFileName) &&
        !adoptExistingFile(run, session))
      continue;
    if (session.newNotesFile) {
      closeNotesFile(run, session);
      int handle = -1;
      if (files.create(session.notesFileName, fileAttr::kNormal, handle) != dosError::kOk) {
        showFileError(run, {"Could not create new file: " + session.notesFileName});
        continue;
      }
      files.close(handle);
      session.createdHere = true;
    }
    if (!session.newNotesFile && !session.newEntry) return true;
    if (!ensureOpen(run, session, "Cannot write ")) continue;
    const std::string bytes = directoryBytes(session.directory, session.pagesPerEntry);
    files.seek(session.handle, 1);
    int actual = 0;
    const int err = files.writeBlock(session.handle, bytes.data(), notesDirectoryBytes, actual);
    if (err != dosError::kOk || actual != notesDirectoryBytes) {
      failOnOpenFile(run, session, "Cannot write ");
      continue;
    }
    return true;
  }
}

bool writeEntry(Run& run, NotesSession& session, EditBuffer& buffer) {
  Files& files = run.files();
  const int64_t offset = entryBlockOffset(session.currentEntry, session.maxLines);
  for (;;) {
    if (run.resultState == 27) return false;
    if (!ensureOpen(run, session, "Cannot write ")) continue;
    std::string bytes = entryBlockBytes(buffer.lines, session.maxLines, session.cipher);
    // A block whose predecessors were never written (saves given up after their directory
    // write) would leave a hole; the gap is written as blank blocks in the same transfer,
    // and blank blocks open as never-written entries.
    int64_t start = offset;
    const int32_t length = files.fileLength(session.handle);
    if (length >= notesDirectoryBytes && length < offset) {
      bytes.insert(0, static_cast<size_t>(offset - length), ' ');
      start = length;
    }
    files.seek(session.handle, static_cast<int32_t>(start + 1));
    int actual = 0;
    const int count = static_cast<int>(bytes.size());
    int err = files.writeBlock(session.handle, bytes.data(), count, actual);
    if (err == dosError::kOk && actual == count) err = files.flush(session.handle);
    if (err != dosError::kOk || actual != count) {
      failOnOpenFile(run, session, "Cannot write ");
      continue;
    }
    session.firstEncipher = false;
    session.newNotesFile = false;
    session.newEntry = false;
    session.blockMissing = false;
    buffer.changed = false;
    buffer.changedByExport = false;
    return true;
  }
}

bool removeEntry(Run& run, NotesSession& session) {
  Files& files = run.files();
  const int64_t blockStart = entryBlockOffset(session.currentEntry, session.maxLines);
  for (;;) {
    if (run.resultState == 27) {
      session.editorCancelled = true;
      return false;
    }
    if (!ensureOpen(run, session, "Cannot write ")) continue;
    // The file is cut at the start of this entry's own block (the last one: entries go from
    // the highest down), never below it, so that an entry whose block was never written does
    // not take its predecessor's block with it.
    const int32_t length = files.fileLength(session.handle);
    if (length < notesDirectoryBytes) {
      failOnOpenFile(run, session, "Cannot write ");
      continue;
    }
    if (length > blockStart &&
        files.truncate(session.handle, static_cast<int32_t>(blockStart)) != dosError::kOk) {
      failOnOpenFile(run, session, "Cannot write ");
      continue;
    }
    const std::string blank(notesRecordSize, ' ');
    files.seek(session.handle, (session.currentEntry - 1) * notesRecordSize + 1);
    int actual = 0;
    const int err = files.writeBlock(session.handle, blank.data(), notesRecordSize, actual);
    if (err != dosError::kOk || actual != notesRecordSize) {
      failOnOpenFile(run, session, "Cannot write ");
      continue;
    }
    session.directory[session.currentEntry].clear();
    return true;
  }
}

// A line that would lose its last character when stored is never saved silently: the save
// stops with an alert naming the line, and nothing is written until it is changed.
static bool entryCanBeStored(Run& run, const NotesSession& session, const EditBuffer& buffer) {
  for (int n = 2; n <= buffer.lastLine; ++n) {
    if (!lastCharacterWouldBeLost(buffer.line(n), n, session.cipher)) continue;
    showAlert(run, {"Line " + std::to_string(n) + " cannot be saved whole in encrypted form:",
                    "its last character would be lost.",
                    "Shorten the line, then save again."});
    return false;
  }
  return true;
}

bool askFirstEncipher(Run& run, const NotesSession& session) {
  run.messageLines[1] = "For the first time, these notes will be saved";
  run.messageLines[2] = "in encrypted format with the teacher's name:";
  run.messageLines[3] = session.cipher.teacherName;
  run.messageLines[4] = "Press Enter to go ahead, or Esc to cancel.";
  BoxGeometry box;
  showMessageBox(run, run.colours[13], run.colours[0], boxMode::kStays, box, texts::kBoxTitle);
  const KeyResult key = waitKey(run, false, mouseMode::kButtons);
  restoreScreen(run, 3);
  run.boxPending = false;
  return key.ext == 0 && key.key == 13;
}

bool openNotesEntry(Editor& editor, NotesSession& session) {
  Run& run = editor.run;
  EditBuffer& buffer = editor.buffer;
  openNotesFile(run, session);
  if (session.editorCancelled) return false;
  buffer.setPages(session.pagesPerEntry);
  if (session.notesAction == -1) {
    exportAllNotes(run, session, buffer);
    return false;
  }
  // Any other nonzero notesAction names no entry: there is nothing to edit.
  if (session.notesAction != 0) return false;
  if (!session.newEntry) {
    run.resultState = 0;
    readEntry(run, session, buffer);
    if (session.editorCancelled) return false;
  }
  if (session.newEntry || session.blockMissing) {
    buffer.clearBuffer();
    buildEntryHeader(run, session, buffer);
  }
  makeOpeningAdditions(editor);
  announceRecoveryFiles(run, notesRecoveryBase(session), "the notes on " + trimRight(session.entryName));
  return true;
}

std::string notesRecoveryBase(const NotesSession& session) {
  return session.notesFileName + "." + std::to_string(session.currentEntry);
}

std::string NotesStore::keepUnsavedText(const EditBuffer& buffer) {
  const std::string header = "Unsaved notes on " + trimRight(session_.entryName) + ", entry " +
                             std::to_string(session_.currentEntry) + " of " + session_.notesFileName +
                             ": plain text, not enciphered.";
  return keepInRecoveryFile(run_, notesRecoveryBase(session_), header, buffer);
}

NotesStore::~NotesStore() { closeNotesFile(run_, session_); }

std::string NotesStore::title() const {
  std::string name = session_.entryName;
  if (session_.documentKind == documentKind::kTestNotes) {
    name = name.substr(0, 6);
    while (!name.empty() && name.back() == ' ') name.pop_back();
  }
  return "Notes on " + name;
}

void NotesStore::save(Editor& editor) {
  run_.resultState = 0;
  if (!entryCanBeStored(run_, session_, editor.buffer)) return;
  if (session_.firstEncipher && !askFirstEncipher(run_, session_)) return;
  if (!saveDirectory(run_, session_)) return;
  run_.resultState = 0;
  writeEntry(run_, session_, editor.buffer);
}

bool NotesStore::quit(Editor& editor) {
  EditBuffer& buffer = editor.buffer;
  if (buffer.blockMarked) editor.unmarkBlock();
  if (!buffer.changed) return askQuit(run_, "Quit Editor?");
  for (;;) {
    const SaveAnswer answer = askSaveChanges(run_, "Quit Notes", buffer.changedByExport);
    if (answer == SaveAnswer::Cancel) return false;
    if (answer == SaveAnswer::No) return true;
    if (!entryCanBeStored(run_, session_, buffer)) return false;
    run_.resultState = 0;
    if (!saveDirectory(run_, session_)) continue;
    run_.resultState = 0;
    if (!writeEntry(run_, session_, buffer)) continue;
    return true;
  }
}

void NotesStore::exportCommand(Editor& editor) { exportNotesCommand(editor, session_); }

}  // namespace orvex
