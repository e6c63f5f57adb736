#include "storage/notes_store.h"

#include <algorithm>

#include "dialogs/key_wait.h"
#include "dialogs/message_box.h"
#include "dialogs/windows.h"
#include "platform/plain_text.h"
#include "storage/file_errors.h"
#include "storage/notes_export.h"
#include "storage/lesson_plans.h"
#include "storage/quit_dialog.h"
#include "storage/recovery_file.h"

namespace orvex {

namespace {

// Opens the session's notes file if it is not open: nothing when it is open; otherwise the
// answer to the error box.
std::optional<FileErrorAnswer> ensureOpen(Run& run, NotesSession& session, const std::string& failure) {
  if (session.handle >= 0) return std::nullopt;
  int handle = -1;
  const int err = run.files().open(session.notesFileName, access::kReadWrite, run.settings.shareMode, handle);
  if (err == dosError::kOk) {
    session.handle = handle;
    return std::nullopt;
  }
  std::vector<std::string> lines{notesFailureLine(session, failure, err)};
  if (err != dosError::kSharingViolation && err != dosError::kLockViolation)
    lines.push_back("(" + errorWordText(err) + ")");
  return showFileError(run, lines);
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
FileErrorAnswer failOnOpenFile(Run& run, NotesSession& session, const std::string& failure,
                               int error = dosError::kOk) {
  const int handle = session.handle;
  session.handle = -1;
  return showFileError(run, {notesFailureLine(session, failure, error)}, handle);
}

// The question when the entry's block on the disk is not what this editor read: true to
// write over the other user's save.
bool askOverwriteChanged(Run& run) {
  OpenBox box = showMessageBox(
      run,
      {"This entry was changed by another user since you opened it.",
       "Press Enter to overwrite it, or Esc to cancel."},
      {run.colours[Colour::LightMagenta], run.colours[Colour::Black], texts::kBoxTitle});
  const Key key = waitKey(run, false, MouseMode::Buttons);
  box.close();
  return key.isChar(keys::kEnter);
}

// The warning for an entry whose block the file holds only in part.
void warnEntryCut(Run& run, const NotesSession& session) {
  showNotice(run, {"These notes were cut off in " + session.notesFileName + ".",
                   "The lines that were saved are shown, the rest is empty.",
                   "Save to store them whole again."});
}

// What one attempt of a save under the lock came to.
struct LockedSave {
  enum class Result { written, failed, changedByOther, noRoom } result = Result::failed;
  std::string failure;  // failed: "Cannot read " or "Cannot write "
  int error = dosError::kOk;
  std::string seen;     // changedByOther: the entry's block as found
};

LockedSave failed(const std::string& failure, int error = dosError::kOk) {
  LockedSave s;
  s.failure = failure;
  s.error = error;
  return s;
}

// The save proper, made while this editor holds the save lock: the directory is read again
// and the entry placed by it (its own record, the record another editor filed it under, or
// the next free one when it is new), the block written and flushed, and only then the
// directory record that names a new entry. A failed write leaves the file as it was: the
// length it had, and its directory.
LockedSave saveUnderLock(Files& files, NotesSession& session, const EditBuffer& buffer) {
  const int handle = session.handle;
  std::string directory(notesDirectoryBytes, ' ');
  int actual = 0;
  files.seek(handle, 1);
  int err = files.readBlock(handle, directory.data(), notesDirectoryBytes, actual);
  // An empty file is one this editor or another has just created: nothing is filed in it.
  const bool emptyFile = err == dosError::kShort && actual == 0;
  NotesDirectory onDisk;
  int entryCount = 0;
  int32_t length = 0;
  if (!emptyFile) {
    if (err != dosError::kOk || actual != notesDirectoryBytes) return failed("Cannot read ", err);
    length = files.fileLength(handle);
    if (length < notesDirectoryBytes) return failed("Cannot read ");
    entryCount = parseDirectory(directory, session.documentKind, session.entryName, onDisk);
    if (pageCountFrom(onDisk[notesDirectoryRecords]) != session.pagesPerEntry) return failed("Cannot write ");
  }

  int entry = 0;
  if (session.currentEntry >= 1 && session.currentEntry <= entryCount &&
      onDisk[session.currentEntry] == session.entryName)
    entry = session.currentEntry;
  for (int r = 1; entry == 0 && r <= entryCount; ++r)
    if (onDisk[r] == session.entryName) entry = r;
  const bool adding = entry == 0;
  if (adding) {
    if (entryCount >= notesMaxEntries) {
      LockedSave full;
      full.result = LockedSave::Result::noRoom;
      return full;
    }
    entry = entryCount + 1;
  }
  const int blockBytes = session.maxLines * notesLineRecordSize;
  const int64_t offset = entryBlockOffset(entry, session.maxLines);

  if (!adding) {
    std::string found;
    if (length > offset) {
      const int present = static_cast<int>(std::min<int64_t>(blockBytes, length - offset));
      found.assign(static_cast<size_t>(present), ' ');
      files.seek(handle, static_cast<int32_t>(offset + 1));
      err = files.readBlock(handle, found.data(), present, actual);
      if (err != dosError::kOk || actual != present) return failed("Cannot read ", err);
    }
    found = blockContent(std::move(found));
    if (found != session.blockSeen) {
      LockedSave changed;
      changed.result = LockedSave::Result::changedByOther;
      changed.seen = std::move(found);
      return changed;
    }
  }

  std::string bytes = entryBlockBytes(buffer.lines, session.maxLines, session.cipher);
  std::string written = blockContent(bytes);
  // A new file gets its directory, naming nothing yet, in the same transfer. A block whose
  // predecessors were never written would leave a hole: the gap is written as blank blocks,
  // which open as never-written entries.
  int64_t start = offset;
  if (emptyFile) {
    bytes.insert(0, directoryBytes(NotesDirectory{}, session.pagesPerEntry));
    start = 0;
  } else if (length < offset) {
    bytes.insert(0, static_cast<size_t>(offset - length), ' ');
    start = length;
  }
  const int count = static_cast<int>(bytes.size());
  files.seek(handle, static_cast<int32_t>(start + 1));
  err = files.writeBlock(handle, bytes.data(), count, actual);
  if (err == dosError::kOk && actual == count) err = files.flush(handle);
  if (err != dosError::kOk || actual != count) {
    if (start + count > length) files.truncate(handle, length);
    return failed("Cannot write ", err);
  }

  if (adding) {
    onDisk[entry] = session.entryName;
    const std::string named = directoryBytes(onDisk, session.pagesPerEntry);
    files.seek(handle, 1);
    err = files.writeBlock(handle, named.data(), notesDirectoryBytes, actual);
    if (err == dosError::kOk && actual == notesDirectoryBytes) err = files.flush(handle);
    if (err != dosError::kOk || actual != notesDirectoryBytes) {
      if (!emptyFile) {
        files.seek(handle, 1);
        files.writeBlock(handle, directory.data(), notesDirectoryBytes, actual);
      }
      files.truncate(handle, length);
      files.flush(handle);
      return failed("Cannot write ", err);
    }
  }
  session.directory = onDisk;
  session.entryCount = std::max(entryCount, entry);
  session.currentEntry = entry;
  session.blockSeen = std::move(written);
  LockedSave done;
  done.result = LockedSave::Result::written;
  return done;
}

}  // namespace

void readEntry(Run& run, NotesSession& session, EditBuffer& buffer) {
  Files& files = run.files();
  const int blockBytes = session.maxLines * notesLineRecordSize;
  const int64_t offset = entryBlockOffset(session.currentEntry, session.maxLines);
  session.blockMissing = false;
  for (FileErrorAnswer answer = FileErrorAnswer::Retry;;) {
    if (answer == FileErrorAnswer::GiveUp) {
      session.editorCancelled = true;
      return;
    }
    if (auto failed = ensureOpen(run, session, "Cannot read ")) {
      answer = *failed;
      continue;
    }
    // Every notes file holds at least its directory: a shorter length means the length could
    // not be learnt, never that the block is missing.
    const int32_t length = files.fileLength(session.handle);
    if (length < notesDirectoryBytes) {
      answer = failOnOpenFile(run, session, "Cannot read ");
      continue;
    }
    if (length <= offset) {
      session.blockMissing = true;
      session.blockSeen.clear();
      return;
    }
    // A file cut off inside the block (a save cut short by an older program, a copy that
    // stopped): the lines that are there are read, the rest is empty.
    const int present = static_cast<int>(std::min<int64_t>(blockBytes, length - offset));
    std::string bytes(static_cast<size_t>(present), ' ');
    int actual = 0;
    files.seek(session.handle, static_cast<int32_t>(offset + 1));
    const int err = files.readBlock(session.handle, bytes.data(), present, actual);
    if (err != dosError::kOk || actual != present) {
      answer = failOnOpenFile(run, session, "Cannot read ", err);
      continue;
    }
    session.blockSeen = blockContent(bytes);
    const bool cut = present < blockBytes;
    bytes.resize(static_cast<size_t>(blockBytes), ' ');
    // Without its two header lines whole the entry cannot be recognised: it is begun again.
    if (cut && present < 2 * notesLineRecordSize) bytes.assign(static_cast<size_t>(blockBytes), ' ');
    DecipherOutcome outcome;
    const BlockStatus status = decodeEntryBlock(bytes, session.maxLines, session.cipher, buffer, outcome);
    if (status == BlockStatus::blank) {
      session.blockMissing = true;
      if (cut && !session.blockSeen.empty()) warnEntryCut(run, session);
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
    if (cut) {
      warnEntryCut(run, session);
      // The entry is not whole on the disk until it is saved again.
      buffer.changed = true;
    }
    return;
  }
}

bool saveDirectory(Run& run, NotesSession& session) {
  Files& files = run.files();
  for (FileErrorAnswer answer = FileErrorAnswer::Retry;;) {
    if (answer == FileErrorAnswer::GiveUp) return false;
    if (const std::vector<std::string> missing = notesFileMissing(run, session); !missing.empty()) {
      const int handle = session.handle;
      session.handle = -1;
      answer = showFileError(run,
                             {missing[0], missing[1], "Check disk/drive and press Enter to try again",
                              "or press Esc to cancel."},
                             handle);
      continue;
    }
    if (!session.newNotesFile) return true;
    // Another editor created the file since the opening: the entry goes into that file
    // (writeEntry files it there), which is never emptied.
    if (filePresent(files, session.notesFileName)) {
      session.newNotesFile = false;
      return true;
    }
    closeNotesFile(run, session);
    int handle = -1;
    if (files.create(session.notesFileName, fileAttr::kNormal | fileAttr::kNoAccessForOthers, handle) !=
        dosError::kOk) {
      answer = showFileError(run, {"Could not create new file: " + session.notesFileName});
      continue;
    }
    files.close(handle);
    // From now on the file is there, empty until writeEntry fills it: a retry must never
    // create it again over what another editor may have filed in it meanwhile.
    session.newNotesFile = false;
    return true;
  }
}

bool writeEntry(Run& run, NotesSession& session, EditBuffer& buffer) {
  Files& files = run.files();
  for (FileErrorAnswer answer = FileErrorAnswer::Retry;;) {
    if (answer == FileErrorAnswer::GiveUp) return false;
    if (auto failed = ensureOpen(run, session, "Cannot write ")) {
      answer = *failed;
      continue;
    }
    const int lockError = files.lockRegion(session.handle, notesSaveLockOffset, notesSaveLockLength);
    if (lockError != dosError::kOk) {
      answer = failOnOpenFile(run, session, "Cannot write ", lockError);
      continue;
    }
    const LockedSave saved = saveUnderLock(files, session, buffer);
    files.unlockRegion(session.handle, notesSaveLockOffset, notesSaveLockLength);
    switch (saved.result) {
      case LockedSave::Result::written:
        session.firstEncipher = false;
        session.newNotesFile = false;
        session.newEntry = false;
        session.blockMissing = false;
        buffer.changed = false;
        buffer.changedByExport = false;
        return true;
      case LockedSave::Result::changedByOther:
        if (!askOverwriteChanged(run)) {
          run.resultState = Run::kResultCancelled;
          return false;
        }
        // What was found is what the user chose to write over; a further change by another
        // user before the lock is taken again is asked about again.
        session.blockSeen = saved.seen;
        continue;
      case LockedSave::Result::noRoom: {
        // Other editors filled the directory since the opening: the entry stays in the editor.
        const int handle = session.handle;
        session.handle = -1;
        showFileError(run, {"Not enough room for more Notes."}, handle);
        run.resultState = Run::kResultCancelled;
        return false;
      }
      case LockedSave::Result::failed:
        answer = failOnOpenFile(run, session, saved.failure, saved.error);
        continue;
    }
  }
}

bool removeEntry(Run& run, NotesSession& session) {
  Files& files = run.files();
  const int64_t blockStart = entryBlockOffset(session.currentEntry, session.maxLines);
  for (FileErrorAnswer answer = FileErrorAnswer::Retry;;) {
    if (answer == FileErrorAnswer::GiveUp) {
      session.editorCancelled = true;
      return false;
    }
    if (auto failed = ensureOpen(run, session, "Cannot write ")) {
      answer = *failed;
      continue;
    }
    // The file is cut at the start of this entry's own block (the last one: entries go from
    // the highest down), never below it, so that an entry whose block was never written does
    // not take its predecessor's block with it.
    const int32_t length = files.fileLength(session.handle);
    if (length < notesDirectoryBytes) {
      answer = failOnOpenFile(run, session, "Cannot write ");
      continue;
    }
    if (length > blockStart &&
        files.truncate(session.handle, static_cast<int32_t>(blockStart)) != dosError::kOk) {
      answer = failOnOpenFile(run, session, "Cannot write ");
      continue;
    }
    const std::string blank(notesRecordSize, ' ');
    files.seek(session.handle, (session.currentEntry - 1) * notesRecordSize + 1);
    int actual = 0;
    const int err = files.writeBlock(session.handle, blank.data(), notesRecordSize, actual);
    if (err != dosError::kOk || actual != notesRecordSize) {
      answer = failOnOpenFile(run, session, "Cannot write ");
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

void exportAllNotes(Run& run, NotesSession& session, EditBuffer& buffer) {
  for (int e = session.entryCount; e >= 1; --e) {
    session.currentEntry = e;
    run.resultState = 0;
    readEntry(run, session, buffer);
    bool ok = !session.editorCancelled;
    // An entry whose block was never written holds no notes: nothing to export.
    if (ok && !session.blockMissing) ok = exportLines(run, buffer, 1, buffer.lastLine, session.exportFileName);
    if (ok) ok = removeEntry(run, session);
    if (!ok) {
      session.editorCancelled = true;
      const int handle = session.handle;
      session.handle = -1;
      showFileError(run, {"Could not export " + session.notesFileName + " data to " + session.exportFileName + "."},
                    handle);
      return;
    }
  }
  closeNotesFile(run, session);
  run.files().remove(session.notesFileName);
}

bool askFirstEncipher(Run& run, const NotesSession& session) {
  OpenBox box = showMessageBox(
      run,
      {"For the first time, these notes will be saved",
       "in encrypted format with the teacher's name:", session.cipher.teacherName,
       "Press Enter to go ahead, or Esc to cancel."},
      {run.colours[Colour::LightMagenta], run.colours[Colour::Black], texts::kBoxTitle});
  const Key key = waitKey(run, false, MouseMode::Buttons);
  box.close();
  return key.isChar(keys::kEnter);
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
  announceRecoveryFiles(run, notesRecoveryBase(session), "the notes on " + withoutTrailingBlanks(session.entryName));
  return true;
}

std::string notesRecoveryBase(const NotesSession& session) {
  return session.notesFileName + "." + std::to_string(session.currentEntry);
}

std::string NotesStore::keepUnsavedText(const EditBuffer& buffer) {
  const std::string header = "Unsaved notes on " + withoutTrailingBlanks(session_.entryName) + ", entry " +
                             std::to_string(session_.currentEntry) + " of " + session_.notesFileName +
                             ": plain text, not enciphered.";
  return keepInRecoveryFile(run_, notesRecoveryBase(session_), header, buffer);
}

NotesStore::~NotesStore() { closeNotesFile(run_, session_); }

std::string NotesStore::title() const {
  std::string name = session_.entryName;
  if (session_.documentKind == documentKind::kTestNotes)
    name = withoutTrailingBlanks(name.substr(0, 6));
  return "Notes on " + name;
}

void NotesStore::save(Editor& editor) {
  // A save, and each of its two halves, starts the host's result word afresh.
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
    const Answer answer = askSaveChanges(run_, "Quit Notes", buffer.changedByExport);
    if (answer == Answer::Cancel) return false;
    if (answer == Answer::No) return true;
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
