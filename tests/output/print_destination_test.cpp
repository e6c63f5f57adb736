#include "output/print_destination.h"

#include "output/output_fixture.h"

namespace orvex {
namespace {

using test::OutputRun;
using test::screenText;
using test::textAt;

struct DestinationCase {
  const char* typed;
  const char* result;  // the new printerName, or "" when the name is refused
};

// A refused name brings the box back; the Esc after it cancels on the empty field.
TEST(PrintDestination, NamesAcceptedAndRefused) {
  const DestinationCase cases[] = {
      {"progress.rpt", "PROGRESS.RPT"},
      {"LPT2", "LPT2"},
      {"CON", ""},
      {"SCRN:", ""},
      {"CONFIG.RPT", "CONFIG.RPT"},
      {"NOTES.STU", ""},
      {"A:COMMENTS.TXT", ""},
      {"TOOL.EXE", ""},
      {"X.COM1", ""},
      {"MY!FILE", ""},
      {"c:\\orvp\\bartley.sav", "C:\\ORVP\\BARTLEY.SAV"},
      {"set_up.mtg", ""},
      {"~$(){}@#%^&-_'", "~$(){}@#%^&-_'"},
  };
  for (const DestinationCase& c : cases) {
    SCOPED_TRACE(c.typed);
    OutputRun r;
    const std::string before = screenText(r.fp.screen);
    r.run.printerName = "LPT1";
    r.fp.keyboard.type(std::string(c.typed) + "<Enter><Esc>");
    const bool chosen = choosePrintDestination(r.run);
    const bool accepted = *c.result != '\0';
    EXPECT_EQ(r.run.printerName, accepted ? c.result : "LPT1");
    EXPECT_EQ(chosen, accepted);
    EXPECT_EQ(r.fp.keyboard.remaining(), accepted ? 1u : 0u);
    EXPECT_EQ(screenText(r.fp.screen), before);
    EXPECT_EQ(r.run.openBox, nullptr);
  }
}

TEST(PrintDestination, TheBoxAndItsField) {
  OutputRun r;
  r.fp.keyboard.type("report.txt<Enter>");
  choosePrintDestination(r.run);
  ASSERT_FALSE(r.waitScreens.empty());
  // The box as it waits for the first key: title, the three lines on rows 12, 14, 16 and the
  // field at row 16, column 9.
  const std::string& screen = r.waitScreens.front();
  auto row = [&](int n) { return screen.substr(static_cast<size_t>(n - 1) * 81, 80); };
  EXPECT_NE(row(10).find("Print Notes To A File"), std::string::npos);
  EXPECT_EQ(row(12).substr(8, 63),
            "Enter a file name, e.g. PROGRESS.RPT, C:\\ORVP\\BARTLEY.SAV, LPT1");
  EXPECT_NE(row(14).find("To re-direct output to a printer again, just type LPT1 or LPT2"),
            std::string::npos);
  EXPECT_EQ(row(16).substr(8, 46), std::string(46, '\xf9'));
  EXPECT_EQ(r.run.printerName, "REPORT.TXT");
}

TEST(PrintDestination, EscapeEmptiesTheFieldThenCancels) {
  {
    // Esc on a typed name: the field starts again and the box stays.
    OutputRun r;
    r.fp.keyboard.type("ABC<Esc>xyz<Enter>");
    choosePrintDestination(r.run);
    EXPECT_EQ(r.run.printerName, "XYZ");
  }
  {
    OutputRun r;
    r.run.printerName = "PROGRESS.RPT";
    const std::string before = screenText(r.fp.screen);
    r.fp.keyboard.type("ABC<Esc><Esc>");
    EXPECT_FALSE(choosePrintDestination(r.run));
    EXPECT_EQ(r.run.printerName, "PROGRESS.RPT");
    EXPECT_EQ(screenText(r.fp.screen), before);
  }
  {
    // Enter on an empty field shows the box again.
    OutputRun r;
    r.fp.keyboard.type("<Enter>lpt2<Enter>");
    choosePrintDestination(r.run);
    EXPECT_EQ(r.run.printerName, "LPT2");
  }
}

}  // namespace
}  // namespace orvex
