// Undo and redo in the editor: where the view goes, and operations wrapped as one step.
#include "editor/undo.h"

#include <gtest/gtest.h>

#include "editor/editor_fixture.h"

namespace orvex::test {
namespace {

TEST(Undo, PutsTheCursorAndTheWindowWhereTheChangeWas) {
  EditorHarness h;
  h.loadNumbered(60);
  h.open();
  h.keys("<C-Home><Down><Down><Down><Down><End>x<C-End>");
  ASSERT_GT(h.view().topLine, 30);
  h.keys("<C-z>");
  EXPECT_EQ(h.buffer().line(5), "line 5");
  EXPECT_EQ(h.view().topLine, 1);
  EXPECT_EQ(h.cursor(), (std::vector<int>{5, 6, 13}));
  EXPECT_EQ(h.shown(6), "line 5");
  EXPECT_EQ(h.shown(2), "line 1");
  // Redo goes to the end of the change.
  h.keys("<C-End><C-y>");
  EXPECT_EQ(h.cursor(), (std::vector<int>{5, 6, 14}));
  EXPECT_EQ(h.shown(6), "line 5x");
  // Lines that an undone Enter had pushed down come back up on the screen.
  h.keys("<Enter><C-z>");
  EXPECT_EQ(h.shown(6), "line 5x");
  EXPECT_EQ(h.shown(7), "line 6");
  EXPECT_EQ(h.buffer().lastLine, 60);
}

TEST(Undo, UnmarksABlockFirst) {
  EditorHarness h;
  h.loadNumbered(5);
  h.open();
  h.keys("x<Up><Up><S-Down><C-z>");
  EXPECT_FALSE(h.buffer().blockMarked);
  EXPECT_EQ(h.buffer().line(5), "line 5");
  EXPECT_TRUE(attrAt(h.screen(), 4, 7, 66, kTextAttr));
}

// An operation made of several edits (a paste, a replace of every match) wraps them in one
// ChangeScope: one Ctrl-Z takes all of it back, one Ctrl-Y brings it all again.
TEST(Undo, AChangeScopeAroundSeveralEditsMakesOneStep) {
  EditorHarness h;
  h.load({"one", "two", "three"});
  h.open();
  {
    ChangeScope paste(*h.editor);
    h.keys("ab<Enter>cd<Up><Home><BS><Tab>");
  }
  const std::vector<std::string> edited(h.buffer().lines.begin() + 1,
                                        h.buffer().lines.begin() + 1 + h.buffer().lastLine);
  ASSERT_EQ(edited, (std::vector<std::string>{"one", "twothreeab    ", "cd"}));
  h.keys("<C-z>");
  EXPECT_EQ(h.buffer().lastLine, 3);
  EXPECT_EQ(h.buffer().line(2), "two");
  EXPECT_EQ(h.buffer().line(3), "three");
  EXPECT_EQ(h.buffer().line(4), "");
  EXPECT_EQ(h.editor->history.undoSteps(), 0u);
  h.keys("<C-y>");
  EXPECT_EQ(std::vector<std::string>(h.buffer().lines.begin() + 1, h.buffer().lines.begin() + 4), edited);
  EXPECT_EQ(h.editor->history.undoSteps(), 1u);
}

}  // namespace
}  // namespace orvex::test
