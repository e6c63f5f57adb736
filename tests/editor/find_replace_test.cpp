/*
 * Tests text search and replace at two levels: the functions findNext, findFrom and replaceAt
 * working directly on an EditBuffer, and the Ctrl-F, F3 and Ctrl-R commands driven through an
 * EditorHarness by key strings. Both levels share the same rules: case is ignored, locked header
 * lines before the first editable line are never matched, and a search from the cursor wraps to
 * the top once. Replacing asks at each occurrence, answers "a" for all the rest, and skips any
 * replacement that would push a line past 66 characters.
 */
#include "editor/find_replace.h"

#include <gtest/gtest.h>

#include "editor/editor_fixture.h"

namespace orvex::test {
namespace {

EditBuffer bufferOf(const std::vector<std::string>& lines) {
  EditBuffer buffer;
  for (const auto& line : lines) buffer.line(++buffer.lastLine) = line;
  return buffer;
}

std::vector<std::string> linesOf(const EditBuffer& buffer) {
  std::vector<std::string> out;
  for (int n = 1; n <= buffer.lastLine; ++n) out.push_back(buffer.line(n));
  return out;
}

TEST(FindNext, FromAPositionWithWrapAndHeaderLines) {
  const EditBuffer buffer = bufferOf({"Cat header", "cat", "one cat", "Two CATs", "no"});
  struct Case {
    const char* what;
    std::string text;
    // The search begins after this position, so a match starting exactly here is passed over
    // unless wrapping comes back to it.
    TextPosition after;
    // Lines above this one are locked headers and never give a hit, even after wrapping.
    int firstLine;
    // No value means findNext must return nothing.
    std::optional<TextPosition> at;
    bool wrapped;
  };
  const Case cases[] = {
      {"later on the same line", "cat", {3, 0}, 1, TextPosition{3, 4}, false},
      {"the one under the cursor is passed", "cat", {3, 4}, 1, TextPosition{4, 4}, false},
      {"case is ignored both ways", "CaT", {3, 5}, 1, TextPosition{4, 4}, false},
      {"wraps to the top", "cat", {4, 4}, 1, TextPosition{1, 0}, true},
      {"a locked header is never found", "cat", {4, 4}, 3, TextPosition{3, 4}, true},
      {"only one, under the cursor: found by wrapping", "two", {4, 0}, 3, TextPosition{4, 0}, true},
      {"a cursor above the first line starts there", "cat", {1, 0}, 3, TextPosition{3, 4}, false},
      {"across the end of a line there is no match", "catno", {1, 0}, 1, std::nullopt, false},
      {"nowhere", "dog", {3, 0}, 1, std::nullopt, false},
      {"only in a locked header", "header", {3, 0}, 3, std::nullopt, false},
      {"an empty text", "", {3, 0}, 1, std::nullopt, false},
  };
  for (const Case& c : cases) {
    const std::optional<SearchHit> hit = findNext(buffer, c.text, c.after, c.firstLine);
    // ASSERT ends the test on a mismatch, so *c.at below is never read from an empty optional.
    ASSERT_EQ(hit.has_value(), c.at.has_value()) << c.what;
    if (!hit) continue;
    EXPECT_EQ(hit->at, *c.at) << c.what;
    EXPECT_EQ(hit->wrapped, c.wrapped) << c.what;
  }
}

TEST(FindNext, AMatchRunningIntoTheEndPositionStillCounts) {
  // findFrom bounds where a match starts, not where it ends.
  const EditBuffer buffer = bufferOf({"abcdef"});
  // "cde" starts at 2: an end of {1,3} admits it and an end of {1,2} does not, so the start must
  // lie strictly before the end.
  EXPECT_EQ(findFrom(buffer, "cde", {1, 0}, {1, 3}), (TextPosition{1, 2}));
  EXPECT_EQ(findFrom(buffer, "cde", {1, 0}, {1, 2}), std::nullopt);
}

TEST(ReplaceAt, RefusesALineLongerThanSixtySix) {
  // The line is 62 characters long, so replacing "ab" at 60 with 6 characters gives exactly 66.
  EditBuffer buffer = bufferOf({std::string(60, 'x') + "ab"});
  EXPECT_TRUE(replaceAt(buffer, {1, 60}, 2, "abcdef"));  // exactly 66
  EXPECT_EQ(buffer.line(1), std::string(60, 'x') + "abcdef");
  EXPECT_FALSE(replaceAt(buffer, {1, 0}, 1, "yy"));  // 67: nothing changes
  EXPECT_EQ(buffer.line(1), std::string(60, 'x') + "abcdef");
  // An empty replacement deletes the 6 characters, bringing the line back to 60.
  EXPECT_TRUE(replaceAt(buffer, {1, 60}, 6, ""));
  EXPECT_EQ(buffer.line(1), std::string(60, 'x'));
}

// --- The commands, driven by keys ---

// A lesson plan in host mode: its header lines are locked.
EditorSetup lockedPlan() {
  // Used with lines "h1" and "h2" (or a header) first, which the tests treat as locked headers.
  EditorSetup setup;
  setup.standalone = false;
  setup.lockOverride = false;
  return setup;
}

// Opens the lines with the cursor at the end of the last one.
void openWith(EditorHarness& h, const std::vector<std::string>& lines) {
  h.load(lines);
  h.open();
}

TEST(FindCommand, MovesToTheNextOccurrenceAndF3GoesOn) {
  EditorHarness h(lockedPlan());
  openWith(h, {"Plan: apples", "Teacher: x", "Apples and pears", "", "more APPLES",
                                "end"});
  ASSERT_EQ(h.cursor(), (std::vector<int>{6, 7, 10}));
  h.keys("<C-f>apples<Enter>");
  // From the end: wraps past the locked header (which also holds the word) to line 3.
  EXPECT_EQ(h.cursor(), (std::vector<int>{3, 4, 7}));
  // screenWith gives a captured screen that held the text, empty when none did.
  const std::string boxShot = h.screenWith("Text to find:");
  ASSERT_FALSE(boxShot.empty());
  EXPECT_NE(boxShot.find("Find"), std::string::npos) << "the box has its title";
  h.keys("<F3>");
  EXPECT_EQ(h.cursor(), (std::vector<int>{5, 6, 12}));
  EXPECT_FALSE(h.buffer().changed);
  EXPECT_EQ(h.buffer().line(1), "Plan: apples");
}

TEST(FindCommand, WrappingShowsANoteForAMoment) {
  EditorHarness h(lockedPlan());
  openWith(h, {"h1", "h2", "first word", "second", "third"});
  std::string noteShot;
  // The clock is ticked only while the note waits, so this captures the screen with the note on
  // it.
  h.clock.onTicks = [&](int) { noteShot = screenText(h.screen()); };
  h.keys("<C-f>word<Enter>");
  EXPECT_EQ(h.cursor(), (std::vector<int>{3, 4, 13}));
  EXPECT_NE(noteShot.find("Reached the end: found from the top"), std::string::npos) << noteShot;
  // The note is gone afterwards; a find without wrapping shows none.
  EXPECT_EQ(screenText(h.screen()).find("Reached the end"), std::string::npos);
  noteShot.clear();
  h.keys("<C-Home><C-f>third<Enter>");
  EXPECT_EQ(h.cursor(), (std::vector<int>{5, 6, 7}));
  EXPECT_TRUE(noteShot.empty());
}

TEST(FindCommand, NotFoundSaysSoAndLeavesTheCursor) {
  EditorHarness h(lockedPlan());
  openWith(h, {"secret header", "h2", "body"});
  h.keys("<C-f>secret<Enter>x");  // x: the key that closes the box, not typed
  EXPECT_FALSE(h.screenWith("Not found: secret").empty());
  EXPECT_EQ(h.cursor(), (std::vector<int>{3, 4, 11}));
  EXPECT_EQ(h.buffer().line(3), "body");
  // The box is gone and the text as it was.
  EXPECT_EQ(h.shown(12), "");
  EXPECT_EQ(h.shown(4), "body");
}

TEST(FindCommand, EscAndEmptyTextSearchNothing) {
  // Three ways to end the dialog without a text: Esc, Enter on an empty field, and Esc twice after
  // typing part of a word.
  for (const std::string keys : {"<C-f><Esc>", "<C-f><Enter>", "<C-f>bo<Esc><Esc>"}) {
    EditorHarness h(lockedPlan());
  openWith(h, {"h1", "h2", "body", "body"});
    h.keys(keys + "<F3><Esc>");  // F3 with nothing searched yet asks for a text
    EXPECT_EQ(h.cursor(), (std::vector<int>{4, 5, 11})) << keys;
    // Nothing was searched, so no search text is kept for F3.
    EXPECT_EQ(h.editor->lastSearch, "") << keys;
    // Esc in the dialog must not be taken as quitting the editor.
    EXPECT_EQ(h.store->quits, 0) << keys << ": Esc stayed in the dialog";
  }
}

TEST(FindCommand, ScrollsTheWindowToAnOccurrenceOutOfView) {
  EditorHarness h;
  h.loadNumbered(60);
  h.buffer().line(5) = "needle here";
  h.open();  // the window shows lines 40 .. 60
  h.keys("<C-f>NEEDLE<Enter>");
  EXPECT_EQ(h.view().cursorLine, 5);
  // "needle" starts at position 0, which is screen column 7.
  EXPECT_EQ(h.view().cursorColumn, 7);
  EXPECT_EQ(h.shown(h.view().cursorRow), "needle here");
  // Row 2 is the first text row, so it must show the new top line.
  EXPECT_EQ(h.shown(2), "line " + std::to_string(h.view().topLine));
}

TEST(FindCommand, IgnoredWhileABlockIsMarked) {
  EditorHarness h;
  h.load({"one", "two", "three"});
  h.open();
  h.keys("<Up><Up><S-Down><C-f><C-r><F3>");
  EXPECT_TRUE(h.buffer().blockMarked);
  EXPECT_TRUE(h.screenWith("Text to find:").empty());
}

TEST(ReplaceCommand, AsksAtEachOccurrence) {
  EditorHarness h(lockedPlan());
  openWith(h, {"cat header", "h2", "cat cat", "the cat", "cat"});
  // From the end of line 5: wraps; line 3 twice (yes, no), line 4 (yes), line 5 (yes).
  h.keys("<C-r>cat<Enter>dog<Enter>ynyy<Enter>");
  EXPECT_EQ(linesOf(h.buffer()),
            (std::vector<std::string>{"cat header", "h2", "dog cat", "the dog", "dog"}));
  EXPECT_TRUE(h.buffer().changed);
  // Three answers were yes, so three were replaced and none was skipped.
  EXPECT_FALSE(h.screenWith("Replaced: 3").empty());
  EXPECT_FALSE(h.screenWith("Skipped, the line would be too long: 0").empty());
  EXPECT_EQ(h.cursor(), (std::vector<int>{5, 6, 7})) << "on the last one replaced";

  // While asked, the occurrence is marked and the question box leaves it in view.
  const std::string asked = h.screenWith("Replace?");
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(EditorHarness::rowOf(asked, 4).substr(6, 7), "cat cat");
  int boxRow = 0;
  for (int row = 2; row <= 24 && boxRow == 0; ++row)
    if (EditorHarness::rowOf(asked, row).find("Y = Yes") != std::string::npos) boxRow = row;
  // The occurrence is on row 4, so the question box is drawn in the lower half, below row 12.
  EXPECT_GT(boxRow, 12);
}

TEST(ReplaceCommand, AllReplacesTheRestAndSkipsWhatWouldNotFit) {
  // 65 characters: replacing "ab" with "abcd" would make 67, so this one is skipped.
  const std::string longLine = std::string(63, '-') + "ab";
  EditorHarness h(lockedPlan());
  openWith(h, {"ab", "ab", "xab", longLine, "ab ab", "end"});
  h.keys("<C-Home><C-r>AB<Enter>abcd<Enter>a<Enter>");
  EXPECT_EQ(linesOf(h.buffer()), (std::vector<std::string>{"ab", "ab", "xabcd", longLine,
                                                           "abcd abcd", "end"}));
  EXPECT_FALSE(h.screenWith("Replaced: 3").empty());
  EXPECT_FALSE(h.screenWith("Skipped, the line would be too long: 1").empty());
  // Asked once only, before the first.
  int asked = 0;
  // waitScreens holds a screen for each wait for a key, so counting them counts the questions
  // asked.
  for (const auto& shot : h.waitScreens)
    if (shot.find("Replace?") != std::string::npos) ++asked;
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(h.cursor(), (std::vector<int>{5, 6, 12}));
}

TEST(ReplaceCommand, EscStopsAndKeepsWhatWasReplaced) {
  EditorHarness h(lockedPlan());
  openWith(h, {"h1", "h2", "a1 a2", "a3"});
  // "y" replaces "a1", Esc stops at "a2", and the last Enter closes the count box.
  h.keys("<C-Home><C-r>a<Enter>b<Enter>y<Esc><Enter>");
  EXPECT_EQ(linesOf(h.buffer()), (std::vector<std::string>{"h1", "h2", "b1 a2", "a3"}));
  EXPECT_FALSE(h.screenWith("Replaced: 1").empty());
  EXPECT_EQ(h.store->quits, 0);
  // "a2" begins at position 3, column 10.
  EXPECT_EQ(h.cursor(), (std::vector<int>{3, 4, 10})) << "on the occurrence asked last";
}

TEST(ReplaceCommand, ReplacementHoldingTheTextIsNotReplacedAgain) {
  EditorHarness h(lockedPlan());
  openWith(h, {"h1", "h2", "a a"});
  // The search goes on after the inserted "aa", so each original "a" is replaced once: "a a"
  // becomes "aa aa".
  h.keys("<C-Home><C-r>a<Enter>aa<Enter>a<Enter>");
  EXPECT_EQ(h.buffer().line(3), "aa aa");
  EXPECT_FALSE(h.screenWith("Replaced: 2").empty());
}

TEST(ReplaceCommand, FromTheMiddleWrapsAndStopsWhereItBegan) {
  // Begun at the "-": the replacements made before it after wrapping move that place on,
  // so the second "a" is still reached and the new "a"s after it are not replaced again.
  EditorHarness h(lockedPlan());
  openWith(h, {"h1", "h2", "aa-a"});
  // Two Lefts from the end of "aa-a" put the cursor at position 2, on the "-".
  h.keys("<Left><Left><C-r>a<Enter>ab<Enter>a<Enter>");
  EXPECT_EQ(h.buffer().line(3), "abab-ab");
  EXPECT_FALSE(h.screenWith("Replaced: 3").empty());
}

TEST(ReplaceCommand, NothingFoundAndCancelledChangeNothing) {
  EditorHarness h(lockedPlan());
  openWith(h, {"word", "h2", "body"});
  // "x" is the replacement text; the last Enter closes the not-found box.
  h.keys("<C-r>word<Enter>x<Enter><Enter>");
  EXPECT_FALSE(h.screenWith("Not found: word").empty()) << "the locked header does not count";
  // Esc at the replacement prompt cancels before anything is searched or changed.
  h.keys("<C-r>body<Enter><Esc>");
  EXPECT_EQ(linesOf(h.buffer()), (std::vector<std::string>{"word", "h2", "body"}));
  EXPECT_FALSE(h.buffer().changed);
  EXPECT_EQ(h.store->quits, 0);
}

TEST(ReplaceCommand, WithNothingDeletes) {
  EditorHarness h(lockedPlan());
  openWith(h, {"h1", "h2", "a-b-c"});
  // The Enter straight after the text gives an empty replacement, and "a" removes both dashes.
  h.keys("<C-r>-<Enter><Enter>a<Enter>");
  EXPECT_EQ(h.buffer().line(3), "abc");
}

TEST(ReplaceCommand, HeaderLinesAreReplacedOnlyWhileTheLockIsLifted) {
  EditorHarness h;  // a document: every line editable
  h.load({"cat", "cat", "cat"});
  h.open();
  h.keys("<C-r>cat<Enter>dog<Enter>a<Enter>");
  EXPECT_EQ(linesOf(h.buffer()), (std::vector<std::string>{"dog", "dog", "dog"}));
}

}  // namespace
}  // namespace orvex::test
