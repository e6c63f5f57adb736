/*
 * Tests pickFromList with a window of rows 4 to 22 (19 visible items) from column 7, width 68, on
 * a 25-row screen. PickerRun types keys, runs the picker and turns its zero-based choice into a
 * 1-based item number. It reads back the first ten columns of a row, the eight-character markers
 * in the frame rows above and below the list, and the bar row, found as the row whose first cell
 * lacks the list attribute. The tables check wrapping, paging, scrolling, cancelling, the delete
 * request, the frame and mouse movement.
 */
#include "dialogs/list_picker.h"

#include "dialogs/dialog_fixture.h"

namespace orvex {
namespace {

using test::attrAt;
using test::DialogRun;
using test::textAt;

// These are the marker texts expected in the frame rows: kPlain when nothing lies beyond that
// edge, kAbove or kBelow when items are hidden there.
const std::string kPlain(8, '\xcd');
const std::string kAbove = "\x18 More \x18";
const std::string kBelow = "\x19 More \x19";
// 22 - 4 + 1 = 19 rows.
constexpr int kTop = 4, kLeft = 7, kBottom = 22, kWidth = 68;  // V = 19
// 7 + 34 - 4 = 37: an eight-character marker centred on the window.
constexpr int kMarkerColumn = kLeft + kWidth / 2 - 4;
constexpr uint8_t kBarAttr = 0x0F;   // bright white on black
constexpr uint8_t kListAttr = 0x30;  // black on cyan

// The lesson-plan picker's window on a 25-row screen with items "Item 1" .. "Item n".
struct PickerRun : DialogRun {
  explicit PickerRun(int n) {
    for (int i = 1; i <= n; ++i) items.push_back("Item " + std::to_string(i));
  }
  // Picks with the keys; chosen is the item's number (from 1), or stays -7.
  void pick(const std::string& keys, int width = kWidth) {
    fp.keyboard.type(keys);
    result = pickFromList(run, items, {kTop, kLeft, kBottom, width, 0, 3, 15, 0, 0, "Pick"});
    // When the picker cancels, chosen keeps -7, so a test can tell that nothing was picked.
    if (result.chosen) chosen = static_cast<int>(*result.chosen) + 1;
    cancelled = !result.chosen;
  }
  std::string item(int row) const { return test::rowText(fp.screen, row, kLeft + 1, kLeft + 10); }
  std::string topMarker() const {
    return test::rowText(fp.screen, kTop - 1, kMarkerColumn, kMarkerColumn + 7);
  }
  std::string bottomMarker() const {
    return test::rowText(fp.screen, kBottom + 1, kMarkerColumn, kMarkerColumn + 7);
  }
  int barRow() const {
    int found = 0;
    for (int r = kTop; r <= kBottom; ++r)
      if (fp.screen.at(r, kLeft).attr != kListAttr) {
        EXPECT_EQ(found, 0) << "two bar rows";
        found = r;
      }
    return found;
  }
  std::vector<std::string> items;
  Pick result;
  int chosen = -7;
  bool cancelled = false;
};

TEST(ListPicker, ShortListWrapsAroundAndShowsNoMarkers) {
  struct Case {
    const char* keys;
    int chosen;
  };
  // All three items fit, so the keys wrap. Up from 1 gives 3, Left Left gives 3 and then 2, and
  // Right three times gives 2, 3, then 1.
  for (Case c : {Case{"<Up><Enter>", 3}, Case{"<Up><Down><Enter>", 1}, Case{"<Left><Left><Enter>", 2},
                 Case{"<Right><Right><Right><Enter>", 1}, Case{"<End><Enter>", 3},
                 Case{"<Down><Home><Enter>", 1}, Case{"<PgDn><PgUp><Enter>", 1}}) {
    PickerRun p(3);
    p.pick(c.keys);
    EXPECT_EQ(p.chosen, c.chosen) << c.keys;
    EXPECT_FALSE(p.cancelled);
    EXPECT_EQ(p.barRow(), kTop + c.chosen - 1) << c.keys;
    EXPECT_EQ(p.topMarker(), kPlain);
    EXPECT_EQ(p.bottomMarker(), kPlain);
    // The fourth row under the list stays blank.
    EXPECT_EQ(p.item(kTop + 3), std::string(10, ' '));
  }
}

TEST(ListPicker, ThirtyItemsPageDownAndBack) {
  PickerRun p(30);
  std::string startTop, startBottom;
  int waits = 0;
  // The first wait comes before any key, so it shows the markers of the opening page.
  p.fp.keyboard.onWait = [&] {
    if (++waits == 1) {
      startTop = p.topMarker();
      startBottom = p.bottomMarker();
    }
  };
  // PgDn from item 1 reaches item 30 with items 12 to 30 shown (30 - 19 + 1 = 12). The Down then
  // stays on 30.
  p.pick("<PgDn><Down><Enter>");
  EXPECT_EQ(startTop, kPlain);
  EXPECT_EQ(startBottom, kBelow);
  EXPECT_EQ(p.chosen, 30);  // Down on the last item does not wrap
  EXPECT_EQ(p.item(kTop), "Item 12   ");
  EXPECT_EQ(p.barRow(), kBottom);
  EXPECT_EQ(p.topMarker(), kAbove);
  EXPECT_EQ(p.bottomMarker(), kPlain);
  EXPECT_TRUE(attrAt(p.fp.screen, kBottom, kLeft, kWidth, kBarAttr));
}

TEST(ListPicker, ThirtyItemsKeysTable) {
  struct Case {
    const char* keys;
    int chosen;
    int first;  // item on the top row
    int bar;
  };
  // Each row: keys, item chosen, item on the top row, bar row. With 30 items nothing wraps.
  const Case cases[] = {
      {"<PgDn><PgUp><Enter>", 1, 1, kTop},
      {"<End><Enter>", 30, 12, kBottom},
      {"<End><Home><Enter>", 1, 1, kTop},
      {"<Up><Enter>", 1, 1, kTop},  // no wrap when the list does not fit
      {"<Down><Down><Enter>", 3, 1, kTop + 2},
      {"<PgDn><Up><Enter>", 29, 12, kBottom - 1},
      {"<End><PgUp><Enter>", 1, 1, kTop},
  };
  for (const Case& c : cases) {
    PickerRun p(30);
    p.pick(c.keys);
    EXPECT_EQ(p.chosen, c.chosen) << c.keys;
    EXPECT_EQ(p.item(kTop), ("Item " + std::to_string(c.first) + "     ").substr(0, 10)) << c.keys;
    EXPECT_EQ(p.barRow(), c.bar) << c.keys;
  }
}

TEST(ListPicker, ScrollsOneItemAtTheEdges) {
  std::string keys;
  // Nineteen Downs from item 1 reach item 20. The list scrolls by one, so item 2 tops it and both
  // markers show.
  for (int i = 0; i < 19; ++i) keys += "<Down>";
  PickerRun p(30);
  p.pick(keys + "<Enter>");
  EXPECT_EQ(p.chosen, 20);
  EXPECT_EQ(p.item(kTop), "Item 2    ");
  EXPECT_EQ(p.barRow(), kBottom);
  EXPECT_EQ(p.topMarker(), kAbove);
  EXPECT_EQ(p.bottomMarker(), kBelow);

  PickerRun q(30);
  q.pick(keys + "<PgUp><Down><Up><Up><Enter>");  // PgUp: F 1, S 1; then back to item 1
  EXPECT_EQ(q.chosen, 1);
}

TEST(ListPicker, FortyFiveItemsPageDownTwice) {
  PickerRun p(45);
  // One PgDn from item 1 shows items 20 to 38 with the bar on 38. A second PgDn stops at the end,
  // showing 27 to 45 with nothing below.
  p.pick("<PgDn><Enter>");
  EXPECT_EQ(p.chosen, 38);
  EXPECT_EQ(p.item(kTop), "Item 20   ");
  PickerRun q(45);
  q.pick("<PgDn><PgDn><Enter>");
  EXPECT_EQ(q.chosen, 45);
  EXPECT_EQ(q.item(kTop), "Item 27   ");
  EXPECT_EQ(q.bottomMarker(), kPlain);
}

TEST(ListPicker, EscCancelsAndKeepsChosen) {
  PickerRun p(5);
  p.pick("<Down><Esc>");
  EXPECT_TRUE(p.cancelled);
  EXPECT_EQ(p.chosen, -7);
  // Blink is back on after the picker closes, even on Esc.
  EXPECT_TRUE(p.fp.screen.blink());
}

TEST(ListPicker, AltDAsksToDeleteOnlyBelowTheFirstItemOfTheWideList) {
  PickerRun first(5);
  // Alt-D on item 1 does nothing, and Space is ignored as well, so Enter picks item 1.
  first.pick("<A-d><Space><Enter>");
  EXPECT_EQ(first.chosen, 1);
  EXPECT_FALSE(first.result.deleteRequested);

  PickerRun second(5);
  // On item 2 the picker returns without Enter, and the row is recoloured.
  second.pick("<Down><A-d>");
  EXPECT_EQ(second.chosen, 2);
  EXPECT_TRUE(second.result.deleteRequested);
  EXPECT_TRUE(attrAt(second.fp.screen, kTop + 1, kLeft, kWidth, 0x4E));  // yellow on red

  PickerRun narrow(5);
  // At width 60 Alt-D is ignored, and Enter picks item 2.
  narrow.pick("<Down><A-d><Enter>", 60);
  EXPECT_FALSE(narrow.result.deleteRequested);
  EXPECT_EQ(narrow.chosen, 2);
}

TEST(ListPicker, AHostWordOfThirtyTwoIsNoDeleteRequest) {
  PickerRun p(5);
  p.run.resultState = 32;  // e.g. an alert closed with the space bar
  p.pick("<Down><Enter>");
  EXPECT_EQ(p.chosen, 2);
  EXPECT_FALSE(p.result.deleteRequested);
  EXPECT_EQ(p.run.resultState, 32) << "the picker leaves the host's word alone";
  EXPECT_TRUE(attrAt(p.fp.screen, kTop + 1, kLeft, kWidth, kBarAttr));
}

TEST(ListPicker, NothingToPickFrom) {
  PickerRun p(0);
  const std::string before = test::screenText(p.fp.screen);
  // With no items the picker cancels without drawing anything.
  p.pick("");
  EXPECT_TRUE(p.cancelled);
  EXPECT_EQ(test::screenText(p.fp.screen), before);
}

TEST(ListPicker, ChosenLineFlashesAndBlinkIsOffWhileOpen) {
  PickerRun p(5);
  bool blinkWhileOpen = true;
  p.fp.keyboard.onWait = [&] { blinkWhileOpen = p.fp.screen.blink(); };
  p.pick("<Enter>");
  EXPECT_FALSE(blinkWhileOpen);
  EXPECT_TRUE(p.fp.screen.blink());
  // Four ticks are waited for the flash of the chosen line before returning.
  EXPECT_EQ(p.fp.clock.ticksWaited, 4);
  EXPECT_EQ(p.chosen, 1);
}

TEST(ListPicker, WindowFrameAndFullWidthItems) {
  PickerRun p(2);
  // A 66-character item fills the row between one space on each side.
  p.items[1] = std::string(kWidth - 2, 'W');
  p.pick("<Enter>");
  VideoBuffer& s = p.fp.screen;
  EXPECT_TRUE(textAt(s, kTop - 1, kLeft - 1, "\xd5[Pick]"));
  EXPECT_EQ(s.charAt(kTop - 1, kLeft + kWidth), 0xB8);
  EXPECT_TRUE(textAt(s, kTop + 1, kLeft, " " + std::string(kWidth - 2, 'W') + " \xb3"));
  EXPECT_TRUE(attrAt(s, kTop + 1, kLeft, kWidth, kListAttr));
  EXPECT_TRUE(attrAt(s, kTop + 1, kLeft + kWidth + 1, 2, 8));  // shadow
}

TEST(ListPicker, MouseMovesTheBar) {
  PickerRun p(5);
  p.run.settings.mouseEnabled = 1;
  p.fp.keyboard.mouseOn = true;
  p.fp.keyboard.mouseState = MouseState{10, 40, false, false};
  int waits = 0;
  // The row moves from 10 to 13, three rows, which gives Down. The left button then gives Enter.
  p.fp.keyboard.onWait = [&] {
    ++waits;
    if (waits == 1) p.fp.keyboard.mouseState.row = 13;  // Down
    if (waits == 2) p.fp.keyboard.mouseState.left = true;  // Enter
  };
  p.pick("");
  EXPECT_EQ(p.chosen, 2);
}

}  // namespace
}  // namespace orvex
