// Every file call of opening, saving, exporting and exporting all made to fail in turn: the
// message shown, a retry that ends as a run without the fault did, and Esc that gives up
// without touching any other entry's bytes.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "storage/notes_export.h"
#include "storage/notes_fixture.h"
#include "storage/notes_store.h"

namespace orvex::test {
namespace {

namespace fx = notesFixture;

const std::string kTeacher = "Teacher: Ms Smith";

std::vector<std::string> student(const std::string& name, const std::string& text) {
  return {"Class: MATH7      Student: " + name, kTeacher, "", text};
}

const std::set<std::string> kNeverFailed = {"close", "seek", "tell", "endPosition", "selectDrive",
                                            "setAttributes", "foundName", "currentFolder", "hostPath",
                                            "unlockRegion"};

struct Result {
  std::string notes;    // "" when the notes file is gone
  std::string exported; // "" when there is no export file
  bool notesThere = false;
  std::vector<std::string> calls;
};

using Prepare = std::function<void(NotesRig&)>;
using Scenario = std::function<void(NotesRig&)>;

// Runs scenario on a fresh rig; failAt > 0 makes that call (1-based, counted from the start
// of the scenario) fail with error.
Result runOnce(const Prepare& setup, const Scenario& scenario, int failAt, int error, const std::string& keys,
               std::vector<std::string>* seen = nullptr) {
  NotesRig rig;
  setup(rig);
  rig.type(keys);
  rig.files.calls.clear();
  if (failAt > 0) rig.files.failNth(failAt, error);
  scenario(rig);
  Result r;
  r.notesThere = rig.has("MATH7.STU");
  if (r.notesThere) r.notes = rig.bytes("MATH7.STU");
  if (rig.has("MATH7.EXS")) r.exported = rig.bytes("MATH7.EXS");
  r.calls = rig.files.calls;
  if (seen) *seen = rig.seen;
  return r;
}

std::string boxText(const std::vector<std::string>& seen, const std::set<std::string>& messages) {
  for (const auto& screen : seen)
    for (const auto& m : messages)
      if (screen.find(m) != std::string::npos) return m;
  return "";
}

// Opening and saving one entry, calling the storage steps as the editor does.
void openEditSave(NotesRig& rig) {
  NotesSession s = makeNotesSession(rig.run.settings, 1, 0);
  EditBuffer b;
  openNotesFile(rig.run, s);
  if (s.editorCancelled) return;
  b.setPages(s.pagesPerEntry);
  if (!s.newEntry) {
    readEntry(rig.run, s, b);
    if (s.editorCancelled) return;
  }
  if (s.newEntry || s.blockMissing) buildEntryHeader(rig.run, s, b);
  b.line(4) = "typed today";
  b.lastLine = std::max(b.lastLine, 4);
  b.changed = true;
  if (saveDirectory(rig.run, s)) writeEntry(rig.run, s, b);
  closeNotesFile(rig.run, s);
}

const std::set<std::string> kStoreMessages = {"Cannot access C:\\", "Cannot read MATH7.STU", "Cannot write MATH7.STU",
                                              "Could not create new file: MATH7.STU", "Not enough room for more Notes.",
                                              "Not enough room for new file: MATH7.STU"};

// The message a failure of call number i (0-based) of a clean run must show.
std::string expectedStoreMessage(const std::vector<std::string>& calls, size_t i, size_t saveStart) {
  const std::string& name = calls[i];
  if (name == "changeFolder") return "Cannot access C:\\";
  if (name == "create") return "Could not create new file: MATH7.STU";
  if (name == "freeSpace") return "Not enough room for ";
  if (name == "exists" || name == "findFirst") return "";
  // The save reads the directory (and an existing entry's block) again under its lock.
  if (name == "readBlock" || name == "fileLength") return "Cannot read MATH7.STU";
  return i < saveStart ? "Cannot read MATH7.STU" : "Cannot write MATH7.STU";
}

struct StoreCase {
  const char* what;
  std::string student;
  bool fileThere;
};

TEST(NotesFaults, OpeningAndSaving) {
  const std::string ann = fx::block(1, student("Ann", "A"), "Ms Smith");
  const std::string bob = fx::block(1, student("Bob", "B"), "Ms Smith");
  const std::string original = fx::directory({"Ann", "Bob"}, 1) + ann + bob;
  for (const StoreCase& c : {StoreCase{"existing entry", "Bob", true}, StoreCase{"new entry", "Cal", true},
                             StoreCase{"new file", "Ann", false}}) {
    const Prepare setup = [&](NotesRig& rig) {
      rig.run.settings.studentName = c.student;
      if (c.fileThere) rig.put("MATH7.STU", original);
    };
    // The new-file dialog takes the first key; the boxes take the rest.
    const std::string lead = c.fileThere ? "" : "<Enter>";
    const Result clean = runOnce(setup, openEditSave, 0, 0, lead);
    ASSERT_TRUE(clean.notesThere);
    size_t saveStart = clean.calls.size();
    for (size_t i = 0; i < clean.calls.size(); ++i)
      if (clean.calls[i] == "create" || clean.calls[i] == "lockRegion") {
        saveStart = i;
        break;
      }
    // The save's own open, when the file was closed, also counts as writing.
    for (size_t i = 0; i < clean.calls.size(); ++i) {
      const std::string& call = clean.calls[i];
      if (kNeverFailed.count(call)) continue;
      SCOPED_TRACE(std::string(c.what) + ": call " + std::to_string(i + 1) + " " + call);
      const std::string expected = expectedStoreMessage(clean.calls, i, saveStart);
      // A fault before the dialog meets Enter first: retry, then the dialog.
      const std::string retryKeys = lead + "<Enter><Enter><Enter>";
      std::vector<std::string> seen;
      const Result retried = runOnce(setup, openEditSave, static_cast<int>(i + 1), dosError::kAccessDenied, retryKeys, &seen);
      const std::string shown = boxText(seen, kStoreMessages);
      if (expected.empty()) {
        EXPECT_EQ(shown, "");
      } else {
        EXPECT_EQ(shown.substr(0, expected.size()), expected);
      }
      if (expected == "Not enough room for ") {
        EXPECT_EQ(retried.notesThere, c.fileThere);
        if (c.fileThere) {
          EXPECT_EQ(retried.notes, original);
        }
        continue;
      }
      EXPECT_TRUE(sameBytes(retried.notes, clean.notes, 1));

      const Result gaveUp = runOnce(setup, openEditSave, static_cast<int>(i + 1), dosError::kAccessDenied,
                                    lead + "<Esc><Esc>");
      if (expected.empty()) continue;
      if (!c.fileThere) {
        // Nothing of value was on the disk: no file, an empty one, a directory alone, or (a
        // flush that failed after the write) the whole entry.
        EXPECT_TRUE(!gaveUp.notesThere || gaveUp.notes.size() <= 3864u || gaveUp.notes == clean.notes);
        continue;
      }
      // Every byte of the other entries, and of the file's page count, is as it was.
      ASSERT_GE(gaveUp.notes.size(), original.size());
      const int keep = c.student == "Bob" ? 1 : 2;  // entries untouched by this save
      EXPECT_EQ(gaveUp.notes.substr(0, keep * 24), original.substr(0, keep * 24));
      EXPECT_EQ(gaveUp.notes.substr(3840, 24), original.substr(3840, 24));
      EXPECT_EQ(gaveUp.notes.substr(3864, keep * 58 * 66), original.substr(3864, keep * 58 * 66));
      if (c.student == "Bob") {
        // Only Bob's own block may differ (a flush that failed after the write).
        EXPECT_EQ(gaveUp.notes.size(), original.size());
        EXPECT_EQ(gaveUp.notes.substr(0, 3864), original.substr(0, 3864));
      }
    }
  }
}

// Exporting lines 1-4 of an entry to an export file that already holds an earlier export.
TEST(NotesFaults, Exporting) {
  const std::string earlier = "earlier\r\n" + std::string(66, '*') + "\r\n\r\n";
  for (bool exportFileThere : {true, false}) {
    const Prepare setup = [&](NotesRig& rig) {
      if (exportFileThere) rig.put("MATH7.EXS", earlier);
    };
    bool lastResult = false;
    const Scenario scenario = [&](NotesRig& rig) {
      EditBuffer b;
      b.setPages(1);
      b.lastLine = 4;
      b.line(1) = "one";
      b.line(4) = "four";
      lastResult = exportLines(rig.run, b, 1, 4, "MATH7.EXS");
    };
    const Result clean = runOnce(setup, scenario, 0, 0, "");
    ASSERT_TRUE(lastResult);
    EXPECT_EQ(clean.exported, (exportFileThere ? earlier : "") + "one\r\n\r\n\r\nfour\r\n" + std::string(66, '*') + "\r\n\r\n");
    const std::set<std::string> messages = {"Cannot access C:\\", "Not enough room to export data.",
                                            "Could not create new file: MATH7.EXS", "Cannot access MATH7.EXS",
                                            "Cannot write MATH7.EXS"};
    for (size_t i = 0; i < clean.calls.size(); ++i) {
      const std::string& call = clean.calls[i];
      if (kNeverFailed.count(call)) continue;
      SCOPED_TRACE("call " + std::to_string(i + 1) + " " + call + (exportFileThere ? "" : " (no file yet)"));
      std::vector<std::string> seen;
      const Result retried = runOnce(setup, scenario, static_cast<int>(i + 1), dosError::kAccessDenied, "<Enter><Enter>", &seen);
      const std::string shown = boxText(seen, messages);
      std::string expected = call == "changeFolder" ? "Cannot access C:\\"
                             : call == "freeSpace"  ? "Not enough room to export data."
                             : call == "create"     ? "Could not create new file: MATH7.EXS"
                             : call == "open"       ? "Cannot access MATH7.EXS"
                             : (call == "writeBlock" || call == "flush") ? "Cannot write MATH7.EXS"
                                                                         : "";
      EXPECT_EQ(shown, expected);
      if (call == "freeSpace") {
        EXPECT_FALSE(lastResult);
        EXPECT_EQ(retried.exported, exportFileThere ? earlier : "");
        continue;
      }
      EXPECT_TRUE(lastResult);
      EXPECT_EQ(retried.exported, clean.exported);
      if (expected.empty()) continue;
      const Result gaveUp = runOnce(setup, scenario, static_cast<int>(i + 1), dosError::kAccessDenied, "<Esc>");
      EXPECT_FALSE(lastResult);
      EXPECT_EQ(gaveUp.exported, exportFileThere ? earlier : "");
    }
  }
}

// Exporting all of a three-entry file: whatever fails, no entry is lost: each is either in the
// export file or still whole in the notes file.
TEST(NotesFaults, ExportingAll) {
  const std::vector<std::vector<std::string>> entries = {student("Ann", "A"), student("Bob", "B"), student("Cal", "C")};
  std::string original = fx::directory({"Ann", "Bob", "Cal"}, 1);
  for (const auto& e : entries) original += fx::block(1, e, "Ms Smith");
  auto exportOf = [](const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out + std::string(66, '*') + "\r\n\r\n";
  };
  const Prepare setup = [&](NotesRig& rig) { rig.put("MATH7.STU", original); };
  const Scenario scenario = [](NotesRig& rig) {
    NotesSession s = makeNotesSession(rig.run.settings, 1, -1);
    EditBuffer b;
    openNotesFile(rig.run, s);
    if (s.editorCancelled) return;
    b.setPages(s.pagesPerEntry);
    exportAllNotes(rig.run, s, b);
    closeNotesFile(rig.run, s);
  };
  const Result clean = runOnce(setup, scenario, 0, 0, "");
  ASSERT_FALSE(clean.notesThere);
  ASSERT_EQ(clean.exported, exportOf(entries[2]) + exportOf(entries[1]) + exportOf(entries[0]));
  size_t firstRead = 0;
  while (clean.calls[firstRead] != "readBlock") ++firstRead;
  for (size_t i = 0; i < clean.calls.size(); ++i) {
    const std::string& call = clean.calls[i];
    if (kNeverFailed.count(call)) continue;
    SCOPED_TRACE("call " + std::to_string(i + 1) + " " + call);
    auto noEntryLost = [&](const Result& r) {
      for (int e = 1; e <= 3; ++e) {
        const size_t at = 3864 + static_cast<size_t>(e - 1) * 58 * 66;
        const bool exported = r.exported.find(exportOf(entries[static_cast<size_t>(e - 1)])) != std::string::npos;
        const bool kept = r.notesThere && r.notes.size() >= at + 58 * 66 &&
                          r.notes.substr(static_cast<size_t>(e - 1) * 24, 24) == original.substr(static_cast<size_t>(e - 1) * 24, 24) &&
                          r.notes.substr(at, 58 * 66) == original.substr(at, 58 * 66);
        EXPECT_TRUE(exported || kept) << "entry " << e << " lost";
      }
    };
    const Result retried = runOnce(setup, scenario, static_cast<int>(i + 1), dosError::kAccessDenied,
                                   "<Enter><Enter><Enter>");
    noEntryLost(retried);
    if (call == "remove") {
      // Deleting the emptied file at the end is not retried: it stays, naming nothing.
      EXPECT_EQ(retried.notes, std::string(3840, ' ') + fx::record("1"));
      EXPECT_EQ(retried.exported, clean.exported);
    } else if (call != "freeSpace") {  // no room gives up at once
      EXPECT_FALSE(retried.notesThere);
      EXPECT_EQ(retried.exported, clean.exported);
    }

    std::vector<std::string> seen;
    const Result gaveUp = runOnce(setup, scenario, static_cast<int>(i + 1), dosError::kAccessDenied, "<Esc><Esc>", &seen);
    noEntryLost(gaveUp);
    const bool duringOpening = i <= firstRead;
    if (gaveUp.notesThere && !duringOpening && call != "remove" && call != "exists") {
      EXPECT_NE(boxText(seen, {"Could not export MATH7.STU data to MATH7.EXS."}), "");
    }
  }
}

}  // namespace
}  // namespace orvex::test
