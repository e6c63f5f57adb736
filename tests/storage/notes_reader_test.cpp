// Reading notes files from outside the editor: the reader itself on files the editor saved,
// damaged files, the text and JSON it prints, and orvex --read-notes run as a user runs it.
#include "storage/notes_reader.h"

#include <gtest/gtest.h>

#include "storage/notes_fixture.h"
#include "support/run_orvex.h"
#include "support/tempdir.h"

namespace orvex::test {
namespace {

namespace fx = notesFixture;
using Status = NotesReadEntry::Status;

// One page of an entry block: 58 lines of 66 bytes, 3828 bytes.
constexpr size_t kBlock1 = 58 * 66;

// MATH7.STU (one page per entry) as the editor saves it: Ann Lee written with no teacher name
// (plain), Bob Hart under Ms Smith, Cy Dunn under Mr Jones.
std::string savedByTheEditor() {
  NotesRig rig;
  SettingsRecord& s = rig.run.settings;
  struct Save {
    std::string student, teacher, keys;
  } saves[] = {
      {"Ann Lee", kNoTeacher, "<Left><Enter>Plain note<A-s><A-q>y"},
      {"Bob Hart", "Ms Smith", "Bob note<A-s><A-q>y"},
      {"Cy Dunn", "Mr Jones", "Cy note<A-s><A-q>y"},
  };
  // All saves share one rig, so each run adds an entry to the same file. Only the first run meets
  // the new-file dialog, where Left then Enter chooses one page; the later runs find the file and
  // type the note straight away.
  for (const Save& save : saves) {
    s.studentName = save.student;
    s.teacherName = save.teacher;
    rig.type(save.keys);
    rig.edit(1);
  }
  return rig.bytes("MATH7.STU");
}

const std::string& threeEntries() {
  // Built once per test process and shared, since each build runs the editor three times.
  static const std::string bytes = savedByTheEditor();
  return bytes;
}

std::vector<Status> statuses(const NotesReading& r) {
  std::vector<Status> s;
  for (const auto& e : r.entries) s.push_back(e.status);
  return s;
}

TEST(NotesReader, EntriesAsTheEditorSavedThem) {
  const std::string& file = threeEntries();
  ASSERT_EQ(file.size(), 3864 + 3 * kBlock1);
  // The second entry's teacher name is given, so that entry opens; the first was saved plain and
  // needs no key.
  const NotesReading r = readNotesBytes(file, std::string("Ms Smith"));
  EXPECT_TRUE(r.problems.empty());
  EXPECT_EQ(r.pagesPerEntry, 1);
  ASSERT_EQ(r.entries.size(), 3u);

  const NotesReadEntry& ann = r.entries[0];
  EXPECT_EQ(ann.name, "Ann Lee");
  EXPECT_FALSE(ann.enciphered);
  EXPECT_EQ(ann.status, Status::read);
  ASSERT_EQ(ann.lines.size(), 7u);
  // Shown as stored: the reader does not put the given teacher's name into a plain entry.
  EXPECT_EQ(ann.lines[1], "Teacher: " + kNoTeacher);
  // The note is the seventh line, at index 6.
  EXPECT_EQ(ann.lines[6], "Plain note");

  const NotesReadEntry& bob = r.entries[1];
  EXPECT_TRUE(bob.enciphered);
  EXPECT_EQ(bob.status, Status::read);
  ASSERT_EQ(bob.lines.size(), 7u);
  EXPECT_EQ(bob.lines[0], "Class: MATH7      Student: Bob Hart");
  EXPECT_EQ(bob.lines[1], "Teacher: Ms Smith");
  EXPECT_EQ(bob.lines[6], "Bob note");
  EXPECT_EQ(bob.pagesUsed, 1);

  const NotesReadEntry& cy = r.entries[2];
  EXPECT_EQ(cy.record, 3);
  EXPECT_TRUE(cy.enciphered);
  EXPECT_EQ(cy.status, Status::otherTeacher);
  // An entry under another teacher's key is listed, but none of its lines are given.
  EXPECT_TRUE(cy.lines.empty());
}

TEST(NotesReader, EachTeachersKeyOpensOnlyTheirEntries) {
  struct Case {
    std::optional<std::string> teacher;
    std::vector<Status> expected;
  } cases[] = {
      {std::nullopt, {Status::read, Status::noTeacher, Status::noTeacher}},
      {std::string("Mr Jones"), {Status::read, Status::otherTeacher, Status::read}},
      {std::string("ms smith"), {Status::read, Status::otherTeacher, Status::otherTeacher}},
  };
  // Without a teacher only the plain entry reads. The lowercase name's byte sum is 64 higher than
  // the saved one, so its key matches neither enciphered entry.
  for (const Case& c : cases) {
    const NotesReading r = readNotesBytes(threeEntries(), c.teacher);
    EXPECT_EQ(statuses(r), c.expected) << c.teacher.value_or("(none)");
    EXPECT_TRUE(r.problems.empty());
  }
  // With the right key, the third entry's note reads back.
  EXPECT_EQ(readNotesBytes(threeEntries(), std::string("Mr Jones")).entries[2].lines[6], "Cy note");
}

TEST(NotesReader, DamagedFilesSayWhatAndKeepWhatCanBeRead) {
  const std::string& good = threeEntries();
  std::string noPageCount = good;
  // An unreadable page count marks every entry damaged, since no block can be located.
  noPageCount.replace(3840, 24, fx::record("x"));
  std::string unsaved = good;  // a fourth name whose block was never written: not damage
  // Record 4 gets a name and a blank block is appended; it reads as an empty entry, with no
  // problem.
  unsaved.replace(3 * 24, 24, fx::record("Dee"));
  unsaved += std::string(kBlock1, ' ');
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<Status> expected;
    size_t problems;
    size_t bobLines;
  } cases[] = {
      {"shorter than the directory", good.substr(0, 3000), {}, 1, 0},
      {"no page count", noPageCount, {Status::damaged, Status::damaged, Status::damaged}, 1, 0},
      {"cut inside Bob's block after 10 lines", good.substr(0, 3864 + kBlock1 + 10 * 66 + 5),
       {Status::read, Status::damaged, Status::damaged}, 2, 7},
      {"cut inside Bob's line 5", good.substr(0, 3864 + kBlock1 + 4 * 66 + 30),
       {Status::read, Status::damaged, Status::damaged}, 2, 2},
      {"cut after Bob's line 1", good.substr(0, 3864 + kBlock1 + 66),
       {Status::read, Status::damaged, Status::damaged}, 2, 0},
      {"a named entry never saved", unsaved, {Status::read, Status::read, Status::otherTeacher, Status::empty}, 0, 7},
  };
  // Each cut leaves the first entry whole. A cut inside the second block keeps what was read of it
  // and also makes the third damaged, giving two problems; a file shorter than the directory
  // yields no entries and one problem.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const NotesReading r = readNotesBytes(c.bytes, std::string("Ms Smith"));
    EXPECT_EQ(statuses(r), c.expected);
    EXPECT_EQ(r.problems.size(), c.problems);
    // The second entry's lines are checked only when the directory could be read.
    if (r.entries.size() > 1) {
      EXPECT_EQ(r.entries[1].lines.size(), c.bobLines);
      if (c.bobLines >= 2) {
        EXPECT_EQ(r.entries[1].lines[1], "Teacher: Ms Smith");
      }
    }
  }
}

// A name and a line holding quotes, a backslash, a code page 437 letter and control bytes.
std::string awkwardFile() {
  const std::string name = "Zo\x89 \"Q\\";
  return fx::directory({name}, 1) +
         fx::block(1, {"Class: ART      Student: " + name, "Teacher: " + kNoTeacher, "a\x01" "b\x1b[2Jc\x7f"}, kNoTeacher);
}

TEST(NotesReader, TextAndJsonShowTheGlyphsEscaped) {
  const NotesReading r = readNotesBytes(awkwardFile(), std::nullopt);
  const std::string text = notesReadingText(r, "ART.STU");
  // The text header shows record number, name, pages and line count.
  EXPECT_NE(text.find("--- 1: Zoë \"Q\\ (1 page, 3 lines)\n"), std::string::npos) << text;
  // Control bytes come out as their screen glyphs, never as themselves.
  EXPECT_NE(text.find("\na☺b←[2Jc⌂\n"), std::string::npos) << text;
  // No raw escape byte reaches the output.
  EXPECT_EQ(text.find('\x1b'), std::string::npos);

  const std::string json = notesReadingJson(r, "ART.STU");
  // JSON escapes the quote and the backslash and writes the letter as UTF-8.
  EXPECT_NE(json.find(R"("name": "Zoë \"Q\\")"), std::string::npos) << json;
  EXPECT_NE(json.find(R"("a☺b←[2Jc⌂"])"), std::string::npos) << json;
}

TEST(NotesReader, TeacherNameTypedInUtf8) {
  // A letter with a code page 437 byte is converted: ü becomes 0x81.
  EXPECT_EQ(utf8TextToCp437("Mme Müller"), "Mme M\x81ller");
  EXPECT_EQ(utf8TextToCp437("Ω½"), "\xEA\xAB");
  // The input comes back unchanged when a character has no such byte, when it is not valid UTF-8,
  // or when a sequence is cut short.
  EXPECT_EQ(utf8TextToCp437("☺€"), "☺€");  // no byte a name may hold: kept
  EXPECT_EQ(utf8TextToCp437("bad\xFF"), "bad\xFF");  // not UTF-8: kept
  EXPECT_EQ(utf8TextToCp437("\xE2\x82"), "\xE2\x82");  // cut short: kept
}

// orvex --read-notes as a user runs it.
class ReadNotesRun : public ::testing::Test {
 protected:
  std::string put(const std::string& name, const std::string& bytes) {
    writeFileBytes(dir.path() + "/" + name, bytes);
    // Returns the full path, so tests can pass it on the command line.
    return dir.path() + "/" + name;
  }
  Ran read(const std::vector<std::string>& words) {
    std::vector<std::string> all = {"--read-notes"};
    all.insert(all.end(), words.begin(), words.end());
    return runOrvex(dir.path(), all);
  }
  TempDir dir;
};

TEST_F(ReadNotesRun, TextOfEachEntry) {
  const std::string path = put("MATH7.STU", threeEntries());
  const Ran ran = read({path, "--teacher", "Ms Smith"});
  EXPECT_EQ(ran.status, 0);
  EXPECT_EQ(ran.err, "");
  // The first output line is the path, followed by the pages per entry and the entry count.
  EXPECT_EQ(ran.out.substr(0, ran.out.find('\n')), path + ": 1 page per entry, 3 entries");
  EXPECT_NE(ran.out.find("--- 2: Bob Hart (1 page, 7 lines, enciphered)\nClass: MATH7      Student: Bob Hart\n"
                         "Teacher: Ms Smith\n"),
            std::string::npos)
      << ran.out;
  // The third entry prints only its name and why it was not read; its note never appears.
  EXPECT_NE(ran.out.find("\n\n--- 3: Cy Dunn (enciphered under another teacher's name)\n"), std::string::npos);
  EXPECT_EQ(ran.out.find("Cy note"), std::string::npos);
  // Reading leaves the file untouched.
  EXPECT_EQ(readFileBytes(path), threeEntries());
}

TEST_F(ReadNotesRun, JsonParses) {
  const std::string path = put("MATH7.STU", threeEntries());
  const Ran ran = read({path, "--format", "json", "--teacher", "Mr Jones"});
  ASSERT_EQ(ran.status, 0) << ran.err;
  const std::string json = put("out.json", ran.out);
  const std::string summary = put("summary.txt", "");
  // json.tool fails on output that does not parse; then a short script prints one line per entry,
  // plus the page count and problems, into summary.
  const std::string check =
      "python3 -m json.tool " + shQuoted(json) + " >/dev/null && python3 -c 'import json,sys\n"
      "d = json.load(open(sys.argv[1]))\n"
      "for e in d[\"entries\"]: print(e[\"record\"], e[\"name\"], e[\"pages\"], e[\"enciphered\"], e[\"status\"], "
      "e[\"lines\"][-1:])\n"
      "print(d[\"pagesPerEntry\"], d[\"problems\"])' " +
      shQuoted(json) + " >" + shQuoted(summary);
  ASSERT_EQ(std::system(check.c_str()), 0) << ran.out;
  // Under the other teacher's key, the second entry is the one refused, with pages 0 and no lines.
  EXPECT_EQ(readFileBytes(summary),
            "1 Ann Lee 1 False read ['Plain note']\n"
            "2 Bob Hart 0 True another teacher []\n"
            "3 Cy Dunn 1 True read ['Cy note']\n"
            "1 []\n");
}

TEST_F(ReadNotesRun, GlyphsAndEscapesSurviveAJsonParser) {
  const std::string path = put("ART.STU", awkwardFile());
  const Ran ran = read({path, "--format", "json"});
  ASSERT_EQ(ran.status, 0) << ran.err;
  const std::string json = put("out.json", ran.out);
  const std::string back = put("back.txt", "");
  const std::string check = "python3 -c 'import json,sys\nd = json.load(open(sys.argv[1], encoding=\"utf-8\"))\n"
                            "e = d[\"entries\"][0]\nprint(e[\"name\"] + \"|\" + e[\"lines\"][2])' " +
                            shQuoted(json) + " >" + shQuoted(back);
  // Python is told to write UTF-8, so the glyphs compare as bytes.
  ASSERT_EQ(std::system(("PYTHONIOENCODING=utf-8 " + check).c_str()), 0) << ran.out;
  EXPECT_EQ(readFileBytes(back), "Zoë \"Q\\|a☺b←[2Jc⌂\n");
}

TEST_F(ReadNotesRun, TeacherNameWithALetterOutsideAscii) {
  NotesRig rig;
  // The teacher name is saved in its code page 437 form.
  rig.run.settings.teacherName = "Mme M\x81ller";
  rig.type("<Enter>Bien<A-s><A-q>y");
  rig.edit(1);
  const std::string path = put("MATH7.STU", rig.bytes("MATH7.STU"));
  // Given in UTF-8 on the command line, the name converts to the same bytes, so the key matches
  // and the header prints in UTF-8.
  const Ran ran = read({path, "--teacher", "Mme Müller"});
  EXPECT_EQ(ran.status, 0);
  EXPECT_NE(ran.out.find("\nTeacher: Mme Müller\n"), std::string::npos) << ran.out;
  EXPECT_NE(ran.out.find("\nBien\n"), std::string::npos) << ran.out;
}

TEST_F(ReadNotesRun, DamagedAndMissingFiles) {
  // Ten whole lines of the second block remain, and the third block is gone.
  const std::string cut = threeEntries().substr(0, 3864 + kBlock1 + 10 * 66);
  const std::string path = put("CUT.STU", cut);
  Ran ran = read({path, "--teacher", "Ms Smith"});
  // Damage gives exit status 1 but still prints everything readable; each problem goes to standard
  // error as one line.
  EXPECT_EQ(ran.status, 1);
  EXPECT_NE(ran.out.find("\nPlain note\n"), std::string::npos) << ran.out;  // still printed
  EXPECT_NE(ran.out.find("\nBob note\n"), std::string::npos) << ran.out;
  EXPECT_EQ(ran.err, "orvex: " + path + ": entry 2 (Bob Hart): the file ends inside its block, after 10 of its 58 lines\n" +
                         "orvex: " + path + ": entry 3 (Cy Dunn): its block is missing (the file ends at byte " +
                         std::to_string(cut.size()) + ")\n");
  EXPECT_EQ(readFileBytes(path), cut);

  // A missing file gives status 1 and no output, and the file is not created.
  ran = read({dir.path() + "/NONE.STU"});
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.out, "");
  EXPECT_EQ(ran.err, "orvex: " + dir.path() + "/NONE.STU: no such file\n");
  EXPECT_FALSE(fileExists(dir.path() + "/NONE.STU"));

  // A directory path is refused as not readable.
  ran = read({dir.path()});
  EXPECT_EQ(ran.status, 1);
  EXPECT_NE(ran.err.find("not a file that can be read"), std::string::npos);
}

}  // namespace
}  // namespace orvex::test
