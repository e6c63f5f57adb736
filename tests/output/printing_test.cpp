#include "output/printing.h"

#include <unistd.h>

#include "editor/editor.h"
#include "output/editor_commands.h"
#include "output/output_fixture.h"
#include "output/test_env.h"
#include "platform/devices/printer_devices.h"
#include "support/faulty_files.h"
#include "support/processes.h"

#include <unistd.h>

namespace orvex {
namespace {

using test::OutputRun;
using test::screenText;
using namespace std::chrono_literals;

const std::string kCrLf = "\r\n";
const std::string kInit = "<init>";

// The expected printout, built independently of the program: the set-up line and two empty
// lines, then whatever follows.
std::string setUp(const std::string& nlq = "") { return kInit + kCrLf + kCrLf + kCrLf + nlq; }
std::string header(int page, int pages) {
  std::string text = "Page " + std::to_string(page) + " of " + std::to_string(pages);
  return std::string(7, ' ') + std::string(66 - text.size(), ' ') + text + kCrLf;
}
std::string textLine(const std::string& text) {
  return text.empty() ? kCrLf : "       " + text + kCrLf;
}
std::string lineText(int n) { return "Line " + std::to_string(n); }

struct PrintRun : OutputRun {
  PrintRun() {
    run.settings.printerPort = 1;
    run.settings.printerInit = kInit;
    run.printerName = "PROGRESS.RPT";
  }
  void document(int count) {
    buffer.setPages(8);
    for (int n = 1; n <= count; ++n) buffer.line(n) = lineText(n);
    buffer.lastLine = count;
  }
  // Ready box, then the printout (when not cancelled).
  int print(Nlq nlqChoice = Nlq::NoCode) {
    int key = 0;
    PrintChannel channel;
    prepareToPrint(run, key, nlqChoice, channel);
    if (key != 27) {
      printDocument(run, channel, buffer.lines, buffer.blockMarked, buffer.blockStart,
                    buffer.blockEnd, buffer.lastLine);
    }
    return key;
  }
  std::string printout() { return hostFile("PROGRESS.RPT"); }
  EditBuffer buffer;
};

TEST(Printing, ThreeLineDocument) {
  PrintRun r;
  r.document(3);
  r.buffer.line(2) = "";
  const std::string before = screenText(r.fp.screen);
  r.fp.keyboard.type("<Enter>");
  r.print();
  EXPECT_EQ(r.printout(), setUp() + header(1, 1) + kCrLf + textLine("Line 1") + kCrLf +
                              textLine("Line 3"));
  EXPECT_EQ(header(1, 1), std::string(7 + 55, ' ') + "Page 1 of 1\r\n");
  EXPECT_EQ(screenText(r.fp.screen), before);
  EXPECT_EQ(r.run.openBox, nullptr);
  EXPECT_TRUE(r.run.clock.clockRedraw);
  EXPECT_EQ(r.run.resultState, 0);
}

TEST(Printing, PagesOfFiftyEightLines) {
  for (int count : {58, 59, 117}) {
    SCOPED_TRACE(count);
    PrintRun r;
    r.document(count);
    r.fp.keyboard.type("<Enter>");
    r.print();
    const int pages = (count + 57) / 58;
    std::string expected = setUp() + header(1, pages) + kCrLf;
    for (int n = 1; n <= count; ++n) {
      expected += textLine(lineText(n));
      if (n % 58 == 0 && n < count) expected += kCrLf + kCrLf + header(n / 58 + 1, pages) + kCrLf;
    }
    EXPECT_EQ(r.printout(), expected);
  }
}

TEST(Printing, MarkedBlocks) {
  PrintRun r;
  r.document(80);
  r.buffer.blockMarked = true;
  r.buffer.blockStart = 10;
  r.buffer.blockEnd = 12;
  r.fp.keyboard.type("<Enter>");
  r.print();
  std::string first = setUp() + kCrLf + kCrLf + textLine("Line 10") + textLine("Line 11") +
                      textLine("Line 12");
  EXPECT_EQ(r.printout(), first);

  // A block longer than a page: five empty lines and no header start its second page.
  r.buffer.blockStart = 2;
  r.buffer.blockEnd = 61;
  r.fp.keyboard.type("<Enter>");
  r.print();
  std::string second = setUp() + kCrLf + kCrLf;
  for (int n = 2; n <= 61; ++n) {
    second += textLine(lineText(n));
    if (n == 59) second += kCrLf + kCrLf + kCrLf + kCrLf + kCrLf;
  }
  EXPECT_EQ(r.printout(), first + second);  // each printout appended after the last
}

TEST(Printing, OptionSPrintsLineOneEmpty) {
  PrintRun r;
  r.document(4);
  r.run.skipFirstLine = true;
  r.fp.keyboard.type("<Enter>");
  r.print();
  std::string expected = setUp() + header(1, 1) + kCrLf + kCrLf;
  for (int n = 2; n <= 4; ++n) expected += textLine(lineText(n));
  EXPECT_EQ(r.printout(), expected);

  r.buffer.blockMarked = true;
  r.buffer.blockStart = 2;
  r.buffer.blockEnd = 3;
  r.fp.keyboard.type("<Enter>");
  r.print();
  EXPECT_EQ(r.printout(), expected + setUp() + kCrLf + kCrLf + textLine("Line 2") +
                              textLine("Line 3"));
}

TEST(Printing, NearLetterQualityCodesBeforeTheHeader) {
  PrintRun r;
  r.document(1);
  r.run.settings.printerNlq = std::string("\x1bx1\0", 4);
  r.fp.keyboard.type("<Enter>");
  r.print(Nlq::Yes);
  r.fp.keyboard.type("<Enter>");
  r.print(Nlq::No);
  EXPECT_EQ(r.printout(), setUp(r.run.settings.printerNlq) + header(1, 1) + kCrLf +
                              textLine("Line 1") + setUp() + header(1, 1) + kCrLf +
                              textLine("Line 1"));
}

TEST(Printing, ReadyBoxWordingsAndKeys) {
  struct Case {
    std::string destination;
    std::string init;
    std::string wording;
  };
  const Case cases[] = {
      {"PROGRESS.RPT", "\x1b(s10H", "This report will print to PROGRESS.RPT"},
      {"LPT1", "\x1b" "E\x1b(s10H", "Be sure paper tray is stocked with letter size paper."},
      {"LPT1", "\x1b@\x1bP", "Turn printer on, with print head at perforation."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination + " " + c.wording);
    PrintRun r;
    r.run.printerName = c.destination;
    r.run.settings.printerInit = c.init;
    const std::string before = screenText(r.fp.screen);
    // Keys without a character code do not end the box; Esc cancels.
    r.fp.keyboard.type("<Up><F1><Esc>");
    EXPECT_EQ(r.print(), 27);
    EXPECT_EQ(r.waitScreens.size(), 3u);
    EXPECT_TRUE(r.shown(c.wording));
    EXPECT_TRUE(r.shown("Press Enter when ready or Esc to cancel."));
    EXPECT_TRUE(r.shown("Ready To Print"));
    EXPECT_EQ(screenText(r.fp.screen), before);
  }
  // Esc creates no file.
  PrintRun r;
  r.fp.keyboard.type("<Esc>");
  r.print();
  EXPECT_FALSE(test::fileExists(r.fp.path("PROGRESS.RPT")));
}

TEST(Printing, AKeyStopsThePrintoutAfterTheCurrentLine) {
  PrintRun r;
  r.document(400);
  const std::string before = screenText(r.fp.screen);
  r.fp.keyboard.releaseOnPoll = true;  // the x arrives while the lines are being printed
  r.fp.keyboard.type("<Enter>x");
  r.print();
  EXPECT_EQ(r.printout(), setUp() + header(1, 7) + kCrLf + textLine("Line 1"));
  EXPECT_EQ(r.fp.keyboard.remaining(), 0u);
  EXPECT_EQ(screenText(r.fp.screen), before);
  EXPECT_EQ(r.run.openBox, nullptr);
}

TEST(Printing, CannotPrintToShowsTheReadyBoxAgain) {
  PrintRun r;
  r.run.printerName = "NOFOLDER\\X.RPT";
  const std::string before = screenText(r.fp.screen);
  r.fp.keyboard.type("<Enter><Enter><Esc>");
  EXPECT_EQ(r.print(), 27);
  ASSERT_EQ(r.waitScreens.size(), 3u);
  EXPECT_NE(r.waitScreens[1].find("CANNOT PRINT TO: NOFOLDER\\X.RPT"), std::string::npos);
  EXPECT_NE(r.waitScreens[2].find("This report will print to NOFOLDER\\X.RPT"), std::string::npos);
  EXPECT_EQ(screenText(r.fp.screen), before);
}

// A print file named through a folder link or a file link that leads out of the drive is
// refused; nothing outside is created or appended to.
TEST(Printing, APrintFileNeverGoesOutOfTheDrive) {
  for (const std::string name : {"C:\\LINK\\OUT.PRN", "C:\\SLF.TXT"}) {
    PrintRun r;
    r.document(1);
    test::TempDir outside;
    const std::string secret = outside.path() + "/secret.txt";
    test::writeFileBytes(secret, "outside");
    ASSERT_EQ(symlink(outside.path().c_str(), r.fp.path("LINK").c_str()), 0);
    ASSERT_EQ(symlink(secret.c_str(), r.fp.path("SLF.TXT").c_str()), 0);
    const std::string before = test::folderSnapshot(outside.path());
    r.run.printerName = name;
    r.fp.keyboard.type("<Enter><Enter><Esc>");
    EXPECT_EQ(r.print(), 27);
    EXPECT_TRUE(r.shown("CANNOT PRINT TO: " + name)) << name;
    EXPECT_EQ(test::folderSnapshot(outside.path()), before) << name;
  }
}

TEST(Printing, WriteErrors) {
  PrintRun r;
  r.document(5);
  FaultyFiles faulty(*r.fp.files);
  Platform platform{r.fp.screen, r.fp.keyboard, r.fp.clock, faulty, r.fp.machine, r.fp.serialPorts};
  orvex::Run run(platform);
  run.settings = r.run.settings;
  run.screenStore.resize(25);
  run.printerName = "PROGRESS.RPT";
  const std::string before = screenText(r.fp.screen);

  // The set-up codes cannot be written: the ready box again; then it works.
  faulty.failNext("writeBlock", dosError::kDiskFull);
  r.fp.keyboard.type("<Enter><Enter><Enter>");
  int key = 0;
  PrintChannel channel;
  prepareToPrint(run, key, Nlq::NoCode, channel);
  EXPECT_TRUE(r.shown("CANNOT PRINT TO: PROGRESS.RPT"));
  ASSERT_TRUE(channel.open());

  // The third line cannot be written: the lines before it stay printed.
  faulty.failNext("writeBlock", dosError::kDiskFull, 3);
  r.fp.keyboard.type("<Enter>");
  printDocument(run, channel, r.buffer.lines, false, 0, 0, 5);
  EXPECT_TRUE(r.shown("ERROR PRINTING TO: PROGRESS.RPT"));
  EXPECT_EQ(r.printout(), setUp() + header(1, 1) + kCrLf + textLine("Line 1") + textLine("Line 2"));
  EXPECT_FALSE(channel.open());
  EXPECT_EQ(run.resultState, 0);
  EXPECT_EQ(screenText(r.fp.screen), before);
  EXPECT_EQ(run.openBox, nullptr);
}

TEST(Printing, ToAPrinterCommand) {
  PrintRun r;
  r.document(2);
  ASSERT_TRUE(installPrinterDevices(*r.fp.files));
  const std::string script = r.fp.path("print.sh");
  test::writeScript(script, "cat > \"$1\"\n");
  test::ScopedEnv lpt1("ORVEX_LPT1", "|" + script + " " + r.fp.path("paper"));
  r.run.printerName = "LPT1";
  r.fp.keyboard.type("<Enter>");
  r.print();
  EXPECT_EQ(test::readFileBytes(r.fp.path("paper")),
            setUp() + header(1, 1) + kCrLf + textLine("Line 1") + textLine("Line 2"));
  EXPECT_FALSE(r.shown("ERROR"));

  // A command that fails after taking the printout: the user is told.
  test::writeScript(script, "cat > \"$1\"\nexit 2\n");
  r.fp.keyboard.type("<Enter><Enter>");
  r.print();
  EXPECT_TRUE(r.shown("ERROR PRINTING TO: LPT1"));
  EXPECT_TRUE(r.shown("The printer reported a failure."));

  // No printer behind the port at all.
  test::ScopedEnv nowhere("ORVEX_LPT2", std::nullopt);
  r.run.printerName = "LPT2";
  r.waitScreens.clear();
  r.fp.keyboard.type("<Enter><Enter><Esc>");
  r.print();
  EXPECT_TRUE(r.shown("CANNOT PRINT TO: LPT2"));
}

// A printer command that takes nothing: a key ends the printout at once, without a
// message, and the command is gone; without a key, the stall limit ends it with a message.
TEST(Printing, APrinterCommandThatTakesNothing) {
  PrintRun r;
  r.document(3);
  ASSERT_TRUE(installPrinterDevices(*r.fp.files, &r.fp.keyboard, PrinterTimes{60s, 300ms}));
  test::ScopedEnv lpt1("ORVEX_LPT1", "|sleep 1000");
  r.run.printerName = "LPT1";
  const std::string before = screenText(r.fp.screen);

  r.fp.keyboard.releaseOnPoll = true;  // the x arrives while the printout goes out
  r.fp.keyboard.type("<Enter>x");
  r.print();
  EXPECT_TRUE(test::childrenOf(::getpid()).empty());
  EXPECT_FALSE(r.shown("ERROR"));
  EXPECT_EQ(r.fp.keyboard.remaining(), 0u);
  EXPECT_EQ(screenText(r.fp.screen), before);

  ASSERT_TRUE(installPrinterDevices(*r.fp.files, &r.fp.keyboard, PrinterTimes{500ms, 300ms}));
  r.fp.keyboard.releaseOnPoll = false;
  r.fp.keyboard.type("<Enter><Enter>");  // the ready box, the message
  r.print();
  EXPECT_TRUE(r.shown("ERROR PRINTING TO: LPT1"));
  EXPECT_TRUE(r.shown("The printer stopped responding; printing was ended."));
  EXPECT_TRUE(test::childrenOf(::getpid()).empty());
  EXPECT_EQ(screenText(r.fp.screen), before);
}

TEST(Printing, AFileWhoseNameStartsLikeAPrinterIsAppendedTo) {
  PrintRun r;
  r.document(1);
  r.run.printerName = "LPTNOTES.RPT";
  test::writeFileBytes(r.fp.path("LPTNOTES.RPT"), "kept|");
  r.fp.keyboard.type("<Enter>");
  r.print();
  EXPECT_EQ(r.hostFile("LPTNOTES.RPT"), "kept|" + setUp() + header(1, 1) + kCrLf + textLine("Line 1"));
  // A printer port outside 1-4 makes no destination "redirected"; a file is still appended to.
  r.run.settings.printerPort = 7;
  r.run.printerName = "PROGRESS.RPT";
  test::writeFileBytes(r.fp.path("PROGRESS.RPT"), "kept|");
  r.fp.keyboard.type("<Enter>");
  r.print();
  EXPECT_EQ(r.printout(), "kept|" + setUp() + header(1, 1) + kCrLf + textLine("Line 1"));
}

// The file services open a printer only for a name whose last part is one ("LPT1",
// "C:\ORVP\PRN.TXT"); a file whose name merely ends in "LPT1" after another colon is a
// file, appended to like any other and never written over from its start.
TEST(Printing, AFileWhoseNameEndsInAPrinterAfterAColonIsAppendedTo) {
  PrintRun r;
  r.document(1);
  r.run.printerName = "AB:LPT1";
  test::writeFileBytes(r.fp.path("AB:LPT1"), "kept|");
  r.fp.keyboard.type("<Enter>");
  r.print();
  EXPECT_EQ(r.hostFile("AB:LPT1"), "kept|" + setUp() + header(1, 1) + kCrLf + textLine("Line 1"));
}

// Alt-P in the editor: the near-letter-quality question, the printout of the marked block,
// and the block unmarked afterwards.
TEST(Printing, PrintCommandOfTheEditor) {
  OutputRun r;
  r.run.settings.printerInit = kInit;
  r.run.settings.printerNlq = "<nlq>";
  r.run.printerName = "PROGRESS.RPT";
  Editor editor(r.run, documentKind::kLessonPlan);
  editor.buffer.setPages(8);
  for (int n = 1; n <= 12; ++n) editor.buffer.line(n) = lineText(n);
  editor.buffer.lastLine = 12;
  editor.buffer.blockMarked = true;
  editor.buffer.blockStart = 10;
  editor.buffer.blockEnd = 12;
  installOutputCommands(editor.commands);

  r.fp.keyboard.type("<Esc>");  // Esc at the question: nothing at all
  editor.commands.print(editor);
  EXPECT_TRUE(r.shown("Print in Near Letter Quality?"));
  EXPECT_FALSE(test::fileExists(r.fp.path("PROGRESS.RPT")));
  EXPECT_TRUE(editor.buffer.blockMarked);

  r.fp.keyboard.type("<Enter><Enter>");  // Yes, then the ready box
  editor.commands.print(editor);
  EXPECT_EQ(r.hostFile("PROGRESS.RPT"), setUp("<nlq>") + kCrLf + kCrLf + textLine("Line 10") +
                                            textLine("Line 11") + textLine("Line 12"));
  EXPECT_FALSE(editor.buffer.blockMarked);
  EXPECT_TRUE(r.run.nlqChosen);
}

}  // namespace
}  // namespace orvex
