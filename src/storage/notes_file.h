// Notes files: one file per class and kind holding a 161-record directory and, for every
// entry (a student, a test, or the course outline), a fixed-size block of 66-byte line
// records, so that any entry is found by arithmetic and rewritten in place.
//
// Layout (no signature, version or length field):
//   bytes 0..3863     the directory: record r (1..161) of 24 bytes at (r - 1) * 24;
//                     records 1..160 the entry names (space-filled; all spaces = free),
//                     record 161 the pages per entry (1-8) as decimal text
//   3864 + (e-1) * B  the block of entry e, B = maxLines * 66, maxLines = pages * 58
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "editor/edit_buffer.h"
#include "state/run.h"
#include "storage/file_errors.h"
#include "storage/notes_cipher.h"

namespace orvex {

constexpr int notesRecordSize = 24;
constexpr int notesDirectoryRecords = 161;
constexpr int notesDirectoryBytes = notesRecordSize * notesDirectoryRecords;  // 3864
constexpr int notesMaxEntries = 160;
constexpr int notesLineRecordSize = lineWidth;  // 66
constexpr int notesPageBytes = linesPerPage * notesLineRecordSize;  // 3828
// Every save holds an exclusive lock on this byte while it reads the directory again and
// writes the entry, so that two editors' saves never interleave. The byte lies beyond any
// position the file services reach (they speak of 32-bit positions), so the lock never meets
// data or a lock that a host program takes on the data.
constexpr int64_t notesSaveLockOffset = int64_t{1} << 32;
constexpr int64_t notesSaveLockLength = 1;

// The directory in memory: element r is record r without its trailing spaces ("" = free).
struct NotesDirectory {
  std::array<std::string, notesDirectoryRecords + 1> names;  // index 0 unused
  std::string& operator[](int r) { return names.at(static_cast<size_t>(r)); }
  const std::string& operator[](int r) const { return names.at(static_cast<size_t>(r)); }
};

// Everything one opening of the editor knows about its notes file and entry.
struct NotesSession {
  int documentKind = documentKind::kStudentNotes;
  int notesAction = 0;
  std::string notesFileName;   // e.g. "MATH7.STU"
  std::string exportFileName;  // e.g. "MATH7.EXS"
  std::string entryName;       // the name the entry is filed under
  NotesDirectory directory;
  int entryCount = 0;    // highest used record below 161 (0 = none)
  int currentEntry = 0;  // 1..160
  int pagesPerEntry = 2;
  int maxLines = 2 * linesPerPage;
  bool newNotesFile = false;  // the file is created at the first save
  bool newEntry = false;      // the entry's record and block were never written
  // The directory names the entry but its block was never written (a save given up between
  // the directory and the block): it opens with fresh header lines and the next save writes
  // its block at its place; the directory is already right.
  bool blockMissing = false;
  bool editorCancelled = false;
  bool firstEncipher = false;
  // The entry's block as this editor last read or wrote it, trailing blanks removed ("" for
  // a block never written). A save that finds something else there asks before it writes:
  // another user saved the entry meanwhile.
  std::string blockSeen;
  NotesCipher cipher;
  // The notes file stays open, with the run's share mode, from its opening until the editor
  // closes, so that under a denying mode a second editor on the same file waits (" is in use
  // by another user.") until this one is done. -1 while not open (it is closed before every
  // error box and opened again by the retry).
  int handle = -1;
};

// The line of the box for a failure (e.g. "Cannot read ") of the notes file with error word
// error: a sharing or lock violation says instead that another user has the file.
std::string notesFailureLine(const NotesSession& session, const std::string& failure, int error);
// The block's bytes as blockSeen keeps them: trailing blanks removed.
std::string blockContent(std::string bytes);

// Closes the session's notes file if it is open.
void closeNotesFile(Run& run, NotesSession& session);

// ".STU"/".STP" (students) or ".TST"/".TTP" (tests and the outline); the second of each
// pair on screens other than 25 rows. kind is 1 for students, 2 or more for tests.
std::string notesExtension(int kind, int screenRows);
// ".EXS"/".XSP" or ".EXT"/".XTP", the export file that goes with the notes file.
std::string exportExtension(int kind, int screenRows);

// The name the entry is filed under: the student, the test (label from column 1, suffix from
// column 11 of an 18-character field) or the class for the outline. Trailing blanks are
// removed and the name cut to 24 characters, as the directory stores it, so that the next
// opening finds the same entry.
std::string entryNameFor(const SettingsRecord& settings, int kind);

// A session for kind and notesAction from the settings: names, cipher, nothing opened yet.
NotesSession makeNotesSession(const SettingsRecord& settings, int kind, int notesAction);

// Reads the 3864 directory bytes into directory and returns entryCount. For the course
// outline (kind 3) the highest record below 161 whose name has 1 to 8 characters is
// renamed className in memory (an outline filed under an older class name).
int parseDirectory(const std::string& bytes, int kind, const std::string& className,
                   NotesDirectory& directory);
// The 3864 bytes of the directory, record 161 holding pagesPerEntry.
std::string directoryBytes(const NotesDirectory& directory, int pagesPerEntry);
// The page count of record 161: leading blanks skipped, digits up to the first other
// character; 0 when that is not a number from 1 to 8 (a damaged file).
int pageCountFrom(const std::string& record161);

// Byte offset of entry e's block.
int64_t entryBlockOffset(int entry, int maxLines);
// The maxLines * 66 bytes of a block from lines[1..maxLines] (enciphered when on).
std::string entryBlockBytes(const std::vector<std::string>& lines, int maxLines,
                            const NotesCipher& cipher);
// Splits block bytes into lines[1..maxLines], each without its trailing spaces.
void blockToLines(const std::string& bytes, int maxLines, std::vector<std::string>& lines);

// What reading a block found.
enum class BlockStatus {
  read,    // the entry is in the buffer, deciphered; lastLine set
  blank,   // every byte a space: a block never written (the buffer is left empty)
  denied,  // enciphered under another teacher name, or none set (the buffer is emptied)
};
// Puts the block's lines into buffer (sized for maxLines), recognises the entry's form and
// deciphers it; lastLine becomes the last non-empty line from 3 on, or 2.
BlockStatus decodeEntryBlock(const std::string& bytes, int maxLines, const NotesCipher& cipher,
                             EditBuffer& buffer, DecipherOutcome& outcome);

// A whole notes file held in memory, read the way the editor reads it: the directory, the
// page count, and every named entry's block recognised and deciphered. Used to check files
// from outside the editor (and by the fuzz target).
struct NotesImageSummary {
  bool readable = false;  // a directory and a page count of 1 to 8
  int pagesPerEntry = 0;
  int entryCount = 0;
  int entriesRead = 0;
  int entriesDenied = 0;
  int entriesMissing = 0;  // block beyond the end of the image or blank
  int entriesCut = 0;      // block cut off part-way
};
NotesImageSummary readNotesImage(const std::string& bytes, int kind, const std::string& className,
                                 const NotesCipher& cipher);

// Removes every leading and trailing byte of value 0x20 or less.
std::string trimBoth(const std::string& text);

// The steps below use the dialogs and the files of the run.

// True when the file is there. A file held by another program with a denying share mode
// fails the existence test (which opens it) but is still found by the folder search, and
// must never be taken for a missing file and created (emptied) anew.
bool filePresent(Files& files, const std::string& name);

// Makes dataDrive and dataFolder current: nothing when it could; otherwise the answer to the
// error box "Cannot access " + dataFolder.
std::optional<FileErrorAnswer> accessDataFolder(Run& run);

// Opens the notes file of session: finds or adds the entry (notesAction 0), or reads the
// directory only (other notesAction). On return either session.editorCancelled is set, or
// the directory, the page count and (notesAction 0) currentEntry and the flags are valid.
// Writes nothing to the disk.
void openNotesFile(Run& run, NotesSession& session);

// The new-file dialog: the user chooses the pages per entry (Left/Right, wrapping 1-8).
// True with Enter (session.pagesPerEntry set), false with Esc.
bool askNewFilePages(Run& run, NotesSession& session);

// Fills the emptied buffer with the header lines of the current entry; sets lastLine.
void buildEntryHeader(const Run& run, const NotesSession& session, EditBuffer& buffer);

}  // namespace orvex
