// Ctrl-Z and Ctrl-Y through the whole program: key scripts against the bytes of the file
// after a save.
#include <gtest/gtest.h>

#include "startup/run_editor.h"
#include "storage/notes_fixture.h"
#include "storage/plan_fixture.h"

namespace orvex::test {
namespace {

std::string repeat(const std::string& key, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += key;
  return s;
}

// A document as the document editor saves it, so that a save of the unchanged text gives the
// same bytes. The editor opens with the cursor at the end of "delta" (line 4, column 12).
const std::string kOriginal = "12-12-2026    Old\r\nalpha\r\nbeta gamma\r\ndelta\r\n";

// Opens EDITNOTE.001 in the document editor (every line editable, as in a document editor
// run), runs the keys, and gives the file afterwards.
std::string runDocument(PlanRun& t, const std::string& keys) {
  t.run.editLockOverride = true;
  t.write("EDITNOTE.001", kOriginal);
  t.keys("<Down><Enter>" + keys);
  int16_t notesAction = 0, documentKind = 4;
  runEditor(t.run, notesAction, documentKind);
  EXPECT_EQ(t.fake.keyboard.remaining(), 0u) << keys << ": keys left over";
  return t.read("EDITNOTE.001");
}

// The same, ending with a save and a quit.
std::string editDocument(const std::string& keys) {
  PlanRun t;
  return runDocument(t, keys + "<A-s><A-q>y");
}

TEST(UndoKeys, EveryKindOfChangeIsUndoneAndRedoneStepByStep) {
  struct Case {
    const char* what;
    std::string keys;
    std::string edited;  // the file after the keys and a save
    int steps;           // Ctrl-Z presses that give back the original
  };
  const std::string head = "12-12-2026    Old\r\nalpha\r\n";
  const Case cases[] = {
      {"typing on one line", "xyz", head + "beta gamma\r\ndeltaxyz\r\n", 1},
      {"typing broken by a move", "ab<Left><Left>c", head + "beta gamma\r\ndeltacab\r\n", 2},
      {"overstrike typing", "<Ins><Home>DE", head + "beta gamma\r\nDElta\r\n", 1},
      {"Enter", "<Left><Left><Enter>", head + "beta gamma\r\ndel\r\nta\r\n", 1},
      {"typing, Enter, typing", "ab<Enter>cd", head + "beta gamma\r\ndeltaab\r\ncd\r\n", 3},
      {"Backspace joins", "<Home><BS>", head + "beta gammadelta\r\n", 1},
      {"Backspace and Del, one step each", "<BS><Home><Del>", head + "beta gamma\r\nelt\r\n", 2},
      {"Del at the end of a line changes nothing", "<Up><End><Del>x", head + "beta gammax\r\ndelta\r\n", 1},
      {"Tab", "<Home><Tab>", head + "beta gamma\r\n    delta\r\n", 1},
      {"Alt-D", "<Up><Home><Right><Right><Right><Right><A-d>", head + "beta\r\ndelta\r\n", 1},
      {"block delete", "<Up><Up><S-Down><BS>y", "12-12-2026    Old\r\nbeta gamma\r\ndelta\r\n", 1},
      {"block delete down to three lines, after typing", "x<Up><Up><Up><S-Down><S-Down><BS>y",
       "beta gamma\r\ndeltax\r\n\r\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(editDocument(c.keys), c.edited);
    EXPECT_EQ(editDocument(c.keys + repeat("<C-z>", c.steps)), kOriginal);
    if (c.steps > 1) {
      EXPECT_NE(editDocument(c.keys + repeat("<C-z>", c.steps - 1)), kOriginal);
    }
    // More presses than steps do nothing more; redoing them all gives the edit back.
    EXPECT_EQ(editDocument(c.keys + repeat("<C-z>", c.steps + 2)), kOriginal);
    EXPECT_EQ(editDocument(c.keys + repeat("<C-z>", c.steps + 2) + repeat("<C-y>", c.steps + 2)), c.edited);
  }
}

TEST(UndoKeys, ANewChangeAfterUndoDropsTheRedoSteps) {
  EXPECT_EQ(editDocument("ab<Enter>cd<C-z><C-z>q<C-y><C-y>"),
            "12-12-2026    Old\r\nalpha\r\nbeta gamma\r\ndeltaabq\r\n");
  // Without the new change both steps come back.
  EXPECT_EQ(editDocument("ab<Enter>cd<C-z><C-z><C-y><C-y>"),
            "12-12-2026    Old\r\nalpha\r\nbeta gamma\r\ndeltaab\r\ncd\r\n");
}

TEST(UndoKeys, UndoOrRedoAfterASaveMakesTheQuitDialogAskAgain) {
  const std::string withX = "12-12-2026    Old\r\nalpha\r\nbeta gamma\r\ndeltax\r\n";
  struct Case {
    std::string keys;  // then the quit question is answered No
    std::string file;
  };
  const Case cases[] = {{"x<A-s><C-z><A-q>n", withX}, {"x<C-z><A-s><C-y><A-q>n", kOriginal}};
  for (const Case& c : cases) {
    PlanRun t;
    EXPECT_EQ(runDocument(t, c.keys), c.file) << c.keys;
    EXPECT_TRUE(t.sawText("Changes have been made to this file.")) << c.keys;
  }
}

// Lines 1 and 2 of a lesson plan change only while the lock is overridden (Alt-O); an undo
// that would change them waits until the lock is lifted again.
TEST(UndoKeys, ALockedHeaderLineIsNeverChangedByUndo) {
  struct Case {
    const char* what;
    std::string keys;  // after the header line was edited with the lock lifted
    bool headerEdited;
    bool thirdLineEdited;
  };
  const Case cases[] = {
      {"locked again: refused", "<A-o><C-z>", true, false},
      {"locked again, then lifted: undone", "<A-o><C-z><A-o><C-z>", false, false},
      {"a later change below the headers is still undone", "<A-o>3<C-z><C-z>", true, false},
      {"without relocking: undone", "<C-z>", false, false},
      {"refused undo leaves the redo list alone", "<A-o>3<C-z><C-z><C-y>", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlanRun t(true);
    // Begin plan 001, lift the lock, type H at the start of line 1.
    t.keys("<Enter>001<Enter>Cells<Enter><A-o><C-Home>H" + c.keys + "<A-s><A-q>y");
    int16_t notesAction = 0, documentKind = 4;
    runEditor(t.run, notesAction, documentKind);
    const std::string file = t.read("CLASS.001");
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.substr(0, 1) == "H", c.headerEdited) << file.substr(0, 40);
    const size_t third = file.find("\r\n", file.find("\r\n") + 2) + 2;
    EXPECT_EQ(file.substr(third, 1) == "3", c.thirdLineEdited) << file.substr(third, 20);
  }
}

namespace fx = notesFixture;

// The whole-entry export empties the buffer down to a fresh header; Ctrl-Z gives the notes
// back (and the question about saving no longer speaks of the export), Ctrl-Y empties again.
TEST(UndoKeys, ExportEmptyingIsOneStep) {
  const std::vector<std::string> ann = {"Class: MATH7      Student: Ann Lee", "Teacher: Ms Smith", "",
                                        "four", "five"};
  auto editAnn = [&](const std::string& keys, NotesRig& rig) {
    rig.put("MATH7.STU", fx::directory({"Ann Lee"}, 1) + fx::block(1, ann, "Ms Smith"));
    rig.type(keys);
    rig.edit(1);
    return rig.bytes("MATH7.STU");
  };
  NotesRig plain, undone, redone, exported;
  const std::string saved = editAnn("<A-s><A-q>y", plain);
  const std::string emptied = editAnn("<A-e><Enter><A-s><A-q>y", exported);
  ASSERT_NE(saved, emptied);
  EXPECT_TRUE(sameBytes(editAnn("<A-e><Enter><C-z><A-q>y", undone), saved, 1));
  EXPECT_TRUE(undone.saw("Changes have been made to this file."));
  EXPECT_FALSE(undone.saw("due to EXPORT."));
  EXPECT_TRUE(sameBytes(editAnn("<A-e><Enter><C-z><C-y><A-q>y", redone), emptied, 1));
  EXPECT_TRUE(redone.saw("Changes have been made due to EXPORT."));
}

// A paste and a replace of every occurrence are many edits each, and each is exactly one
// step: between a typed character before it and one after it, every Ctrl-Z takes back one
// of the three, and the operation is never merged with its neighbour. The paste spans three
// lines and is wrapped, so it splits and inserts lines; the replace changes six occurrences
// on four lines.
TEST(UndoKeys, APasteAndAReplaceAllAreOneStepEach) {
  PastedText paste;
  paste.text = "first pasted line\n" + std::string(40, 'p') + " " + std::string(40, 'q') + "\nlast ";
  const std::string replaceAll = "<C-r>a<Enter>AA<Enter>a<Enter>";
  // The keys in order; an empty string stands for the paste.
  auto edit = [&](const std::vector<std::string>& parts, const std::string& after) {
    PlanRun t;
    t.run.editLockOverride = true;
    t.write("EDITNOTE.001", kOriginal);
    t.keys("<Down><Enter><Up><Home>");
    for (const std::string& part : parts) {
      if (part.empty()) t.fake.keyboard.typePaste(paste);
      else t.keys(part);
    }
    t.keys(after + "<A-s><A-q>y");
    int16_t notesAction = 0, documentKind = 4;
    runEditor(t.run, notesAction, documentKind);
    EXPECT_EQ(t.fake.keyboard.remaining(), 0u) << after << ": keys left over";
    return t.read("EDITNOTE.001");
  };
  const std::string head = "12-12-2026    Old\r\nalpha\r\n";
  EXPECT_EQ(edit({""}, ""), head + "first pasted line\r\n" + std::string(40, 'p') + "\r\n" +
                                std::string(40, 'q') + "\r\nlast beta gamma\r\ndelta\r\n");
  EXPECT_EQ(edit({replaceAll}, ""), "12-12-2026    Old\r\nAAlphAA\r\nbetAA gAAmmAA\r\ndeltAA\r\n");

  for (const std::string& operation : {std::string(), replaceAll}) {
    SCOPED_TRACE(operation.empty() ? "paste" : "replace all");
    const std::vector<std::string> parts = {"x", operation, "<Down>z"};
    const std::string edited = edit(parts, "");
    for (size_t undos = 1; undos <= parts.size(); ++undos) {
      SCOPED_TRACE(undos);
      // n presses of Ctrl-Z give what the keys without the last n changes gave.
      const std::vector<std::string> kept(parts.begin(), parts.end() - static_cast<long>(undos));
      EXPECT_EQ(edit(parts, repeat("<C-z>", static_cast<int>(undos))), kept.empty() ? kOriginal : edit(kept, ""));
    }
    EXPECT_EQ(edit(parts, repeat("<C-z>", 3) + repeat("<C-y>", 3)), edited);
  }
}

}  // namespace
}  // namespace orvex::test
