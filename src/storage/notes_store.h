// Loading and saving notes entries: reading an entry's block into the edit buffer, writing
// it back in place (the one block, then the directory when the entry is new), the save
// command with the first-encipher question, the quit dialog, and the host's export of all
// entries (each read, appended to the export file and removed). Several editors may have one notes file open at once: every save takes
// the file's save lock, places the entry by the directory as it is then, and asks before it
// writes over another user's save of the same entry.
#pragma once

#include <string>

#include "editor/editor.h"
#include "storage/notes_file.h"

namespace orvex {

// Reads entry session.currentEntry into buffer (sized for the session's pages) and
// deciphers it. Sets session.editorCancelled when the user gives up or access is denied.
// A block lying wholly beyond the end of the file, or all blank, was never written: the
// entry is then marked blockMissing and the buffer left empty (the caller builds the header).
// A block the file holds only in part opens with the lines that are there, after a warning,
// and counts as changed.
void readEntry(Run& run, NotesSession& session, EditBuffer& buffer);

// The first half of a save: creates the notes file when it is new and nobody else has created
// it meanwhile. False when the user gave up (Esc in an error box).
bool saveDirectory(Run& run, NotesSession& session);
// The second half, under the save lock: reads the directory again; writes the entry's block
// (in one transfer, flushed) at the entry's record, or for a new entry at the next free
// record, and only then the directory that names it. A write that fails puts back the file's
// length and directory. When the entry's block on the disk is not what this editor last read
// or wrote, the user is asked first; Esc there leaves the entry unsaved. Clears the flags of
// session and buffer on success; false when the user gave up.
bool writeEntry(Run& run, NotesSession& session, EditBuffer& buffer);
// Removes entry currentEntry while all notes are exported: cuts its block off the end of the
// file and blanks its directory record. Sets editorCancelled and returns false on giving up.
bool removeEntry(Run& run, NotesSession& session);

// The host's request to export every entry (notesAction -1): from the highest entry down,
// each is read, appended to the export file and removed from the notes file; the notes file
// is deleted when all are done. On a failure "Could not export " ... is shown and the
// remaining entries stay (session.editorCancelled set).
void exportAllNotes(Run& run, NotesSession& session, EditBuffer& buffer);

// The first-encipher question: true only when the user answers Enter.
bool askFirstEncipher(Run& run, const NotesSession& session);

// The opening of a notes entry for editing: opens the file, then builds a new entry's header
// or reads the stored one, then makes the opening additions. True when the editor is to be
// shown; false when it closes at once (cancelled, all notes exported, or nothing to edit).
bool openNotesEntry(Editor& editor, NotesSession& session);

// The name the recovery files of the session's entry are made from: the notes file's name,
// a point and the entry's number.
std::string notesRecoveryBase(const NotesSession& session);

// The store behind an editor showing a notes entry. Owns the session; closes the notes file
// when the editor is done with it.
class NotesStore : public DocumentStore {
 public:
  NotesStore(Run& run, NotesSession session) : run_(run), session_(std::move(session)) {}
  ~NotesStore() override;
  NotesStore(const NotesStore&) = delete;
  NotesStore& operator=(const NotesStore&) = delete;

  std::string title() const override;
  void save(Editor& editor) override;
  bool quit(Editor& editor) override;
  void exportCommand(Editor& editor) override;
  // "<notesFileName>.<entry number>.SAV" in the data folder, in plain text under a header
  // line that says so.
  std::string keepUnsavedText(const EditBuffer& buffer) override;

  NotesSession& session() { return session_; }

 private:
  Run& run_;
  NotesSession session_;
};

}  // namespace orvex
