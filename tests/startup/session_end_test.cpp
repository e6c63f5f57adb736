// A session that ends while the editor is open (a signal, the terminal gone): the unsaved
// text goes to a recovery file beside the document, never over anything, and the next
// opening of that document or entry says so.
#include <gtest/gtest.h>

#include <csignal>

#include "editor/editor.h"
#include "startup/run_editor.h"
#include "storage/notes_fixture.h"
#include "storage/plan_fixture.h"

namespace orvex::test {
namespace {

// Three lines, as many as the editor shows at least: Ctrl-End stays on the last one.
const std::string kLetter = "12-12-2026    Letter\r\n\r\nDear Nelly,\r\n";

// The session ends at the first wait after the keys have run out, as a signal ends it.
void endSessionAfterKeys(FakeKeyboard& keyboard, std::function<void()> onEachWait) {
  keyboard.onWait = [&keyboard, onEachWait] {
    if (onEachWait) onEachWait();
    if (keyboard.remaining() == 0) throw SessionEnded{SIGHUP};
  };
}

// Opens the first document of the list, types the keys and ends the session there.
void editDocumentUntilTheEnd(PlanRun& t, const std::string& keys) {
  endSessionAfterKeys(t.fake.keyboard, [&t] { t.seen.push_back(screenText(t.fake.screen)); });
  t.keys("<Down><Enter>" + keys);
  int16_t notesAction = 0, documentKind = 4;
  EXPECT_THROW(runEditor(t.run, notesAction, documentKind), SessionEnded);
}

TEST(SessionEnd, UnsavedDocumentGoesToTheFirstFreeRecoveryFile) {
  struct Case {
    const char* what;
    std::vector<std::string> taken;  // recovery files there before
    std::string written;
  };
  const Case cases[] = {
      {"first", {}, "EDITNOTE.001.SAV"},
      {"the first name taken", {"EDITNOTE.001.SAV"}, "EDITNOTE.001.2.SAV"},
      {"a gap is used", {"EDITNOTE.001.SAV", "EDITNOTE.001.3.SAV"}, "EDITNOTE.001.2.SAV"},
  };
  for (const auto& c : cases) {
    PlanRun t;
    t.write("EDITNOTE.001", kLetter);
    for (const auto& name : c.taken) t.write(name, "older");
    // The notice of earlier files is answered first.
    editDocumentUntilTheEnd(t, std::string(c.taken.empty() ? "" : "<Enter>") + "<C-End> Hello");
    EXPECT_EQ(t.read(c.written), "12-12-2026    Letter\r\n\r\nDear Nelly, Hello\r\n") << c.what;
    for (const auto& name : c.taken) EXPECT_EQ(t.read(name), "older") << c.what;
    EXPECT_EQ(t.read("EDITNOTE.001"), kLetter) << c.what;
    ASSERT_EQ(t.run.exitNotices.size(), 1u) << c.what;
    EXPECT_EQ(t.run.exitNotices[0], "orvex: the unsaved text of EDITNOTE.001 is in " + t.fake.path(c.written));
  }
}

TEST(SessionEnd, NothingIsWrittenWithoutUnsavedChanges) {
  for (const std::string keys : {"", "x<A-s>"}) {
    PlanRun t;
    t.write("EDITNOTE.001", kLetter);
    editDocumentUntilTheEnd(t, keys);
    EXPECT_FALSE(t.has("EDITNOTE.001.SAV")) << keys;
    EXPECT_TRUE(t.run.exitNotices.empty()) << keys;
  }
}

TEST(SessionEnd, EveryNameTakenIsToldAndNothingIsOverwritten) {
  PlanRun t;
  t.write("EDITNOTE.001", kLetter);
  t.write("EDITNOTE.001.SAV", "older");
  for (int n = 2; n <= 9; ++n) t.write("EDITNOTE.001." + std::to_string(n) + ".SAV", "older");
  editDocumentUntilTheEnd(t, "<Enter>x");
  EXPECT_EQ(t.read("EDITNOTE.001.SAV"), "older");
  EXPECT_EQ(t.read("EDITNOTE.001.9.SAV"), "older");
  ASSERT_EQ(t.run.exitNotices.size(), 1u);
  EXPECT_EQ(t.run.exitNotices[0],
            "orvex: the unsaved text of EDITNOTE.001 could not be kept: every recovery file name is taken");
}

TEST(SessionEnd, NoticeOfARecoveryFileAtTheOpeningOfItsDocument) {
  PlanRun t;
  t.write("EDITNOTE.001", kLetter);
  t.write("EDITNOTE.001.SAV", "older");
  t.write("EDITNOTE.001.2.SAV", "older");
  editDocumentUntilTheEnd(t, "<Esc>");
  const std::string notice = t.firstSeenWith("that was never saved");
  ASSERT_FALSE(notice.empty());
  EXPECT_NE(notice.find("Text of EDITNOTE.001 that was never saved is in"), std::string::npos) << notice;
  EXPECT_NE(notice.find("EDITNOTE.001.SAV and 1 more"), std::string::npos) << notice;
  EXPECT_TRUE(t.sawText("Text Editor: EDITNOTE.001")) << "the editor opens after it";
  // Another document has none.
  PlanRun other;
  other.write("EDITNOTE.002", kLetter);
  other.write("EDITNOTE.001.SAV", "older");
  endSessionAfterKeys(other.fake.keyboard, [&other] { other.seen.push_back(screenText(other.fake.screen)); });
  other.keys("<Down><Enter>");
  int16_t notesAction = 0, documentKind = 4;
  EXPECT_THROW(runEditor(other.run, notesAction, documentKind), SessionEnded);
  EXPECT_FALSE(other.sawText("never saved"));
}

TEST(SessionEnd, NotesEntryIsKeptInPlainTextUnderAHeaderAndAnnouncedNextTime) {
  NotesRig rig;
  endSessionAfterKeys(rig.fp.keyboard, [&rig] { rig.seen.push_back(screenText(rig.fp.screen)); });
  rig.type("<Enter>Private words");
  EXPECT_THROW(rig.edit(1), SessionEnded);
  EXPECT_FALSE(rig.has("MATH7.STU")) << "the notes file is not written";
  const std::string kept = rig.bytes("MATH7.STU.1.SAV");
  EXPECT_EQ(kept.rfind("Unsaved notes on Ann Lee, entry 1 of MATH7.STU: plain text, not enciphered.\r\n"
                       "Class: MATH7      Student: Ann Lee\r\n",
                       0),
            0u)
      << kept;
  EXPECT_NE(kept.find("\r\nPrivate words\r\n"), std::string::npos) << kept;

  rig.seen.clear();
  rig.fp.keyboard.onWait = [&rig] { rig.seen.push_back(screenText(rig.fp.screen)); };
  rig.type("<Enter><Enter><A-q>y");  // the new file's pages, the notice, the quit
  rig.edit(1);
  EXPECT_TRUE(rig.saw("Text of the notes on Ann Lee that was never saved is in"));
  EXPECT_TRUE(rig.saw("MATH7.STU.1.SAV"));
}

}  // namespace
}  // namespace orvex::test
