// Notes files shared by several editors, and saves that fail or are cut short: two editors
// adding entries at once, one entry changed by another user meanwhile, the deny modes, a
// disk that fills up during a save, a file cut off inside an entry, and saves killed at
// random moments.
#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <random>
#include <set>
#include <thread>

#include "storage/notes_fixture.h"
#include "storage/notes_store.h"

namespace orvex::test {
namespace {

namespace fx = notesFixture;

const std::string kTeacher = "Teacher: Ms Smith";
const std::string kChanged = "This entry was changed by another user since you opened it.";

std::vector<std::string> student(const std::string& name, const std::string& text) {
  return {"Class: MATH7      Student: " + name, kTeacher, "", text};
}

const std::string kAnn = fx::block(1, student("Ann Lee", "notes of Ann"), "Ms Smith");
const std::string kBob = fx::block(1, student("Bob Hart", "notes of Bob"), "Ms Smith");
const std::string kAnnAndBob = fx::directory({"Ann Lee", "Bob Hart"}, 1) + kAnn + kBob;

// One editor's entry: opened (read, or begun with its header) and later saved, calling the
// storage steps as the editor does.
struct Editing {
  NotesSession session;
  EditBuffer buffer;
};

Editing openEntry(NotesRig& rig, const std::string& name) {
  rig.run.settings.studentName = name;
  rig.run.resultState = 0;
  Editing e{makeNotesSession(rig.run.settings, 1, 0), EditBuffer{}};
  openNotesFile(rig.run, e.session);
  if (e.session.editorCancelled) return e;
  e.buffer.setPages(e.session.pagesPerEntry);
  if (!e.session.newEntry) {
    rig.run.resultState = 0;
    readEntry(rig.run, e.session, e.buffer);
  }
  if (e.session.newEntry || e.session.blockMissing) buildEntryHeader(rig.run, e.session, e.buffer);
  return e;
}

void typeLine4(Editing& e, const std::string& text) {
  e.buffer.line(4) = text;
  e.buffer.lastLine = std::max(e.buffer.lastLine, 4);
  e.buffer.changed = true;
}

bool save(NotesRig& rig, Editing& e) {
  rig.run.resultState = 0;
  if (!saveDirectory(rig.run, e.session)) return false;
  rig.run.resultState = 0;
  return writeEntry(rig.run, e.session, e.buffer);
}

NotesImageSummary summaryOf(const std::string& bytes) {
  return readNotesImage(bytes, 1, "MATH7", NotesCipher::forTeacher("Ms Smith"));
}

std::set<std::string> namesIn(const std::string& bytes) {
  std::set<std::string> names;
  for (size_t r = 0; r < 160 && (r + 1) * 24 <= bytes.size(); ++r) {
    std::string name = bytes.substr(r * 24, 24);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (!name.empty()) names.insert(name);
  }
  return names;
}

// A child process that begins a new entry for name, says so on `ready`, waits for a byte on
// `go`, sleeps delayMicros and saves. Exit status 0 when the save succeeded.
[[noreturn]] void addEntryInChild(NotesRig& rig, const std::string& name, int ready, int go, int delayMicros) {
  int status = 3;
  try {
    Editing e = openEntry(rig, name);
    char byte = 1;
    (void)!::write(ready, &byte, 1);
    (void)!::read(go, &byte, 1);
    if (!e.session.editorCancelled && e.session.newEntry) {
      typeLine4(e, "notes of " + name);
      ::usleep(static_cast<useconds_t>(delayMicros));
      status = save(rig, e) ? 0 : 1;
    }
  } catch (...) {
    status = 2;  // a box nobody answered
  }
  _exit(status);
}

TEST(NotesSharing, TwoEditorsAddingEntriesAtOnceLoseNeither) {
  NotesRig rig;
  std::mt19937 random(2026);
  std::uniform_int_distribution<int> delay(0, 1500);
  for (int trial = 0; trial < 200; ++trial) {
    rig.put("MATH7.STU", fx::directory({"Ann Lee"}, 1) + kAnn);
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const std::string names[2] = {"Bob New " + std::to_string(trial), "Carl New " + std::to_string(trial)};
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
      const int wait = delay(random);
      children[c] = ::fork();
      ASSERT_GE(children[c], 0);
      if (children[c] == 0) addEntryInChild(rig, names[c], ready[1], go[0], wait);
    }
    ::close(ready[1]);
    char bytes[2];
    // Both have opened the file (or ended) before either saves.
    for (int got = 0; got < 2 && ::read(ready[0], bytes, 1) == 1; ++got) {
    }
    ASSERT_EQ(::write(go[1], "gg", 2), 2);
    ::close(ready[0]);
    ::close(go[0]);
    ::close(go[1]);
    for (pid_t child : children) {
      int status = 0;
      ::waitpid(child, &status, 0);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "trial " << trial << " status " << status;
    }
    const std::string file = rig.bytes("MATH7.STU");
    const NotesImageSummary image = summaryOf(file);
    ASSERT_EQ(image.entryCount, 3) << "trial " << trial;
    ASSERT_EQ(image.entriesRead, 3) << "trial " << trial;
    ASSERT_EQ(namesIn(file), (std::set<std::string>{"Ann Lee", names[0], names[1]})) << "trial " << trial;
    ASSERT_EQ(file.size(), 3864u + 3 * 58 * 66) << "trial " << trial;
  }
}

// What another user's save does to the file between this editor's opening of Bob's entry
// (begun new when `bobThere` is false) and its save.
struct ConflictCase {
  const char* what;
  bool bobThere;
  std::string theirs;  // the whole file after the other user's save
  bool asked;
};

TEST(NotesSharing, AnEntryChangedByAnotherUserIsOverwrittenOnlyWhenTheUserSaysSo) {
  const std::string theirBob = fx::block(1, student("Bob Hart", "their notes"), "Ms Smith");
  const std::string theirAnn = fx::block(1, student("Ann Lee", "their notes"), "Ms Smith");
  const std::vector<ConflictCase> cases = {
      {"Bob's block saved by another", true, fx::directory({"Ann Lee", "Bob Hart"}, 1) + kAnn + theirBob, true},
      {"Bob filed by another while begun here", false, fx::directory({"Ann Lee", "Bob Hart"}, 1) + kAnn + theirBob, true},
      {"another entry saved", true, fx::directory({"Ann Lee", "Bob Hart"}, 1) + theirAnn + kBob, false},
  };
  for (const ConflictCase& c : cases) {
    for (const std::string answer : {"<Esc>", "<Enter>"}) {
      SCOPED_TRACE(std::string(c.what) + " " + answer);
      NotesRig rig;
      rig.put("MATH7.STU", c.bobThere ? kAnnAndBob : fx::directory({"Ann Lee"}, 1) + kAnn);
      Editing mine = openEntry(rig, "Bob Hart");
      ASSERT_FALSE(mine.session.editorCancelled);
      rig.put("MATH7.STU", c.theirs);
      typeLine4(mine, "my notes");
      rig.type(answer);
      const bool saved = save(rig, mine);
      EXPECT_EQ(rig.saw(kChanged), c.asked);
      const std::string annNow = c.theirs.substr(3864, 58 * 66);
      const std::string mineWritten = fx::directory({"Ann Lee", "Bob Hart"}, 1) + annNow +
                                      fx::block(1, student("Bob Hart", "my notes"), "Ms Smith");
      if (c.asked && answer == "<Esc>") {
        EXPECT_FALSE(saved);
        EXPECT_TRUE(mine.buffer.changed) << "the text stays in the editor, unsaved";
        EXPECT_EQ(mine.buffer.line(4), "my notes");
        EXPECT_TRUE(sameBytes(rig.bytes("MATH7.STU"), c.theirs, 1));
        continue;
      }
      EXPECT_TRUE(saved);
      EXPECT_FALSE(mine.buffer.changed);
      EXPECT_TRUE(sameBytes(rig.bytes("MATH7.STU"), mineWritten, 1));
      // What this editor wrote is no change by another: the next save asks nothing.
      rig.seen.clear();
      typeLine4(mine, "my notes again");
      EXPECT_TRUE(save(rig, mine));
      EXPECT_FALSE(rig.saw(kChanged));
      closeNotesFile(rig.run, mine.session);
    }
  }
}

// Other editors took the last free record meanwhile: the entry is not saved, it stays in the
// editor, and the file is as they left it.
TEST(NotesSharing, ANewEntryFindingTheDirectoryFilledMeanwhileStaysInTheEditor) {
  NotesRig rig;
  rig.put("MATH7.STU", kAnnAndBob);
  Editing mine = openEntry(rig, "Carl New");
  ASSERT_TRUE(mine.session.newEntry);
  std::vector<std::string> names;
  for (int r = 1; r <= 160; ++r) names.push_back("Student " + std::to_string(r));
  const std::string filled = fx::directory(names, 1) + kAnn + kBob;
  rig.put("MATH7.STU", filled);
  typeLine4(mine, "my notes");
  rig.type("<Enter>");
  EXPECT_FALSE(save(rig, mine));
  EXPECT_TRUE(rig.saw("Not enough room for more Notes."));
  EXPECT_TRUE(mine.buffer.changed);
  EXPECT_EQ(rig.bytes("MATH7.STU"), filled);
}

TEST(NotesSharing, DenyModesSayTheFileIsInUse) {
  for (int16_t mode : {1, 2, 3}) {
    SCOPED_TRACE("share mode " + std::to_string(mode));
    NotesRig rig;
    rig.put("MATH7.STU", kAnnAndBob);
    rig.run.settings.shareMode = mode;
    int held = -1;
    ASSERT_EQ(rig.fp.files->open("MATH7.STU", access::kReadWrite, mode, held), dosError::kOk);
    rig.type("<Enter><Esc>");
    Editing e = openEntry(rig, "Bob Hart");
    EXPECT_TRUE(e.session.editorCancelled);
    EXPECT_TRUE(rig.saw("MATH7.STU is in use by another user."));
    EXPECT_FALSE(rig.saw("Cannot read"));
    rig.fp.files->close(held);
  }
}

// The disk fills up during the save of a new entry: whichever write is cut short, or whichever
// flush fails, no record names a block that is not whole, and the entries already there are
// untouched; with room again, the same save files the entry whole.
TEST(NotesSaveFailure, ANewEntryIsOnTheDiskWholeOrNotAtAll) {
  const std::string carl = fx::block(1, {"Class: MATH7      Student: Carl New", kTeacher, "", "notes of Carl"}, "Ms Smith");
  const std::string whole = fx::directory({"Ann Lee", "Bob Hart", "Carl New"}, 1) + kAnn + kBob + carl;
  struct FaultCase {
    const char* what;
    std::function<void(FaultyFiles&)> arm;
  };
  const std::vector<FaultCase> faults = {
      {"first write cut short", [](FaultyFiles& f) { f.failNextWriteAfter(1000, dosError::kShort); }},
      {"second write cut short", [](FaultyFiles& f) { f.failNextWriteAfter(1000, dosError::kShort, 1); }},
      {"first flush", [](FaultyFiles& f) { f.failNext("flush", dosError::kDiskFull); }},
      {"second flush", [](FaultyFiles& f) { f.failNext("flush", dosError::kDiskFull, 1); }},
  };
  for (const FaultCase& fault : faults) {
    SCOPED_TRACE(fault.what);
    NotesRig rig;
    rig.put("MATH7.STU", kAnnAndBob);
    Editing e = openEntry(rig, "Carl New");
    ASSERT_TRUE(e.session.newEntry);
    typeLine4(e, "notes of Carl");
    fault.arm(rig.files);
    rig.type("<Esc>");
    EXPECT_FALSE(save(rig, e));
    EXPECT_TRUE(rig.saw("Cannot write MATH7.STU"));
    closeNotesFile(rig.run, e.session);
    const std::string after = rig.bytes("MATH7.STU");
    const NotesImageSummary image = summaryOf(after);
    EXPECT_TRUE(image.readable);
    EXPECT_EQ(image.entriesRead, image.entryCount) << "a record names a block that is not whole";
    EXPECT_EQ(after.substr(0, 48), kAnnAndBob.substr(0, 48));
    EXPECT_EQ(after.substr(3864, 2 * 58 * 66), kAnnAndBob.substr(3864));
    if (image.entryCount == 3) {
      EXPECT_TRUE(sameBytes(after, whole, 1));
    }

    // Room again: the entry opens (as new, or as it was filed) and its save files it whole.
    rig.files.clear();
    rig.seen.clear();
    Editing again = openEntry(rig, "Carl New");
    EXPECT_FALSE(rig.saw("Cannot read"));
    ASSERT_FALSE(again.session.editorCancelled);
    typeLine4(again, "notes of Carl");
    EXPECT_TRUE(save(rig, again));
    closeNotesFile(rig.run, again.session);
    EXPECT_TRUE(sameBytes(rig.bytes("MATH7.STU"), whole, 1));
  }
}

// The same on a small file system of its own that really fills up (in a mount namespace that
// ends with the child process): the write of the block is cut short by the disk.
TEST(NotesSaveFailure, OnAFullFileSystemTheNewEntryIsAbsentAndSavesWholeOnceThereIsRoom) {
  NotesRig rig;
  const std::string folder = rig.fp.path("");
  const int result = [&] {
    pid_t child = ::fork();
    if (child == 0) {
      int code = 0;
      try {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k") != 0)
          _exit(100);
        rig.put("MATH7.STU", kAnnAndBob);
        Editing e = openEntry(rig, "Carl New");
        typeLine4(e, "notes of Carl");
        // Then something else takes all the room there is.
        std::string chunk(4096, 'f');
        int h = -1;
        if (rig.fp.files->create("FILLER.DAT", 0, h) != dosError::kOk) _exit(99);
        int actual = 0;
        while (rig.fp.files->writeBlock(h, chunk.data(), 4096, actual) == dosError::kOk) {
        }
        rig.fp.files->close(h);
        rig.type("<Esc>");
        if (save(rig, e)) code |= 1;
        if (!rig.saw("Cannot write MATH7.STU")) code |= 2;
        closeNotesFile(rig.run, e.session);
        if (rig.bytes("MATH7.STU") != kAnnAndBob) code |= 4;
        ::unlink(rig.fp.path("FILLER.DAT").c_str());
        Editing again = openEntry(rig, "Carl New");
        typeLine4(again, "notes of Carl");
        if (!again.session.newEntry || !save(rig, again)) code |= 8;
        closeNotesFile(rig.run, again.session);
        const NotesImageSummary image = summaryOf(rig.bytes("MATH7.STU"));
        if (image.entryCount != 3 || image.entriesRead != 3) code |= 16;
      } catch (...) {
        code |= 32;
      }
      _exit(code);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
  }();
  if (result == 100) GTEST_SKIP() << "cannot mount a small file system here";
  EXPECT_EQ(result, 0);
}

// A file cut off inside Bob's entry (lines 1-4 whole, 20 bytes of line 5): the entry opens
// with what is there and a warning, and a save puts it back whole.
TEST(NotesOpening, AnEntryCutOffOpensWhatIsThereWithAWarning) {
  const std::vector<std::string> lines = {"Class: MATH7      Student: Bob Hart", kTeacher, "", "notes of Bob",
                                          "a fifth line longer than what is left of it"};
  const std::string bob = fx::block(1, lines, "Ms Smith");
  const std::string full = fx::directory({"Ann Lee", "Bob Hart"}, 1) + kAnn + bob;
  NotesRig rig;
  rig.put("MATH7.STU", full.substr(0, 3864 + 58 * 66 + 4 * 66 + 20));
  rig.run.settings.studentName = "Bob Hart";
  rig.type("<Enter><A-s><A-q>y");
  rig.edit(1);
  EXPECT_TRUE(rig.saw("These notes were cut off in MATH7.STU."));
  EXPECT_FALSE(rig.saw("Cannot read"));
  EXPECT_TRUE(rig.saw("notes of Bob"));
  EXPECT_TRUE(rig.saw("a fifth line longer "));
  EXPECT_FALSE(rig.saw("a fifth line longer than"));
  const std::string file = rig.bytes("MATH7.STU");
  ASSERT_EQ(file.size(), full.size());
  EXPECT_EQ(file.substr(0, 3864 + 58 * 66 + 4 * 66), full.substr(0, 3864 + 58 * 66 + 4 * 66));
  EXPECT_EQ(summaryOf(file).entriesRead, 2);
}

// Two editors adding entry after entry, both killed at a random moment: every entry the
// directory names has its whole block.
TEST(NotesSaving, KilledAtAnyMomentWhileTwoEditorsAddEntriesEveryNamedEntryIsWhole) {
  NotesRig rig;
  std::mt19937 random(77);
  std::uniform_int_distribution<int> delayMicros(0, 20000);
  int entriesAdded = 0;
  for (int trial = 0; trial < 40; ++trial) {
    rig.put("MATH7.STU", fx::directory({"Ann Lee"}, 1) + kAnn);
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
      children[c] = ::fork();
      ASSERT_GE(children[c], 0);
      if (children[c] == 0) {
        try {
          for (int i = 0;; ++i) {
            Editing e = openEntry(rig, "P" + std::to_string(c) + " " + std::to_string(i));
            if (e.session.editorCancelled) break;
            typeLine4(e, "entry " + std::to_string(i));
            save(rig, e);
            closeNotesFile(rig.run, e.session);
          }
        } catch (...) {
        }
        _exit(1);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
    for (pid_t child : children) ::kill(child, SIGKILL);
    for (pid_t child : children) ::waitpid(child, nullptr, 0);
    const std::string file = rig.bytes("MATH7.STU");
    const NotesImageSummary image = summaryOf(file);
    ASSERT_TRUE(image.readable) << "trial " << trial;
    ASSERT_EQ(image.entriesRead, image.entryCount) << "trial " << trial << ": " << image.entriesMissing
                                                   << " missing, " << image.entriesCut << " cut";
    entriesAdded += image.entryCount - 1;
  }
  EXPECT_GT(entriesAdded, 0) << "the kills fell after some saves";
}

}  // namespace
}  // namespace orvex::test
