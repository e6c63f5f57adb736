// Loading and saving notes entries: reading an entry's block into the edit buffer, writing
// it back in place (the directory only when it changed, then the one block), the save
// command with the first-encipher question, the quit dialog, and removing an entry while all
// notes are exported.
#pragma once

#include <string>

#include "editor/editor.h"
#include "storage/notes_file.h"

namespace orvex {

// Reads entry session.currentEntry into buffer (sized for the session's pages) and
// deciphers it. Sets session.editorCancelled when the user gives up or access is denied.
// A block lying wholly beyond the end of the file, or all blank, was never written: the
// entry is then marked blockMissing and the buffer left empty (the caller builds the header).
void readEntry(Run& run, NotesSession& session, EditBuffer& buffer);

// The first half of a save: creates a new file, and writes the directory when the file or
// the entry is new. False when the user gave up (resultState 27).
bool saveDirectory(Run& run, NotesSession& session);
// The second half: writes the entry's block in place, in one transfer. Clears the flags of
// session and buffer on success; false when the user gave up.
bool writeEntry(Run& run, NotesSession& session, EditBuffer& buffer);
// Removes entry currentEntry while all notes are exported: cuts its block off the end of the
// file and blanks its directory record. Sets editorCancelled and returns false on giving up.
bool removeEntry(Run& run, NotesSession& session);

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
