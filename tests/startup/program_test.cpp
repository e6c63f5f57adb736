/*
 * Tests runProgram end to end on a fake platform: usage text, standalone runs with built-in
 * settings and a start screen, and host runs that read ORVEX.DAT, open the editor and write a
 * two-byte result word back. The fixture stands in for the editor through options.openEditor. Each
 * call records an Opening (document kind, notes action, result state on entry, cursor, screen
 * copy), then takes the next queued EditorResult to set run.resultState and say whether to open
 * again. Host runs write HostParameters bytes and pass "\xEA" as the command line; unreadable or
 * unusable files end with word 27 and the host's screen untouched. Later tests cover ending in the
 * middle, hang-ups, unwritable results, random files and the real editor.
 */
#include "startup/program.h"

#include <gtest/gtest.h>

#include <csignal>
#include <deque>
#include <filesystem>
#include <random>

#include "startup/command_line.h"
#include "output/printer_setup.h"
#include "startup/parameter_bytes.h"
#include "support/fakes.h"
#include "support/screen_check.h"

namespace orvex {
namespace {

using test::HostParameters;
namespace field = test::field;

constexpr uint8_t kStartScreenText = 0x17;   // white on blue
constexpr uint8_t kStartScreenFrame = 0x13;  // cyan on blue

// One opening of the editor as the run loop made it.
struct Opening {
  int documentKind;
  int notesAction;
  int resultStateOnEntry;
  bool cursorVisible;
  // A copy of all cells at entry, row-major with 80 per row, so cell (row, col) is at (row-1)*80 +
  // col-1.
  std::vector<Cell> screen;
};

class StartupProgram : public ::testing::Test {
 protected:
  // The row count sizes the fake screen; StartupProgram50 passes 50.
  explicit StartupProgram(int rows = 25) : fp(rows) {
    options.consoleLine = [this](const std::string& line) { console.push_back(line); };
    // Records the state on entry before changing anything, so resultStateOnEntry shows what the
    // run loop left in resultState.
    options.openEditor = [this](orvex::Run& r, int16_t& notesAction, int16_t& documentKind) {
      openings.push_back({documentKind, notesAction, r.resultState, r.screen().cursorVisible(),
                          r.screen().cells()});
      // With nothing queued the editor just closes, so tests that queue nothing get exactly one
      // opening and whatever resultState holds.
      if (editorResults.empty()) return EditorEnd::Closed;
      const EditorResult result = editorResults.front();
      editorResults.pop_front();
      // The queued word is put where the real editor leaves its result, and the run loop writes it
      // to the host from there.
      r.resultState = result.word;
      return result.end;
    };
  }

  // Raw text goes through normaliseCommandLine first, in the same way as each test that calls
  // runProgram directly with text already in normal form.
  int start(const std::string& raw) { return runProgram(run, normaliseCommandLine(raw), options); }
  int startHost(const HostParameters& p) {
    test::writeFileBytes(datPath(), p.bytes());
    // Writes the parameter bytes first, because the host run reads them at start.
    return start("\xEA");
  }
  std::string datPath() const { return fp.path("ORVEX.DAT"); }
  std::string resultFile() const { return test::readFileBytes(datPath()); }
  // Gives the bytes writeResultWord puts in the file, low byte first: -1 gives ff ff and 13 gives
  // 0d 00.
  static std::string word(int16_t v) {
    const auto u = static_cast<uint16_t>(v);
    return std::string{static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
  }
  // Something on the screen, as a host leaves it.
  void paintHostScreen() {
    // Fills every row with text and a colour that no run draws, so any change the run makes to the
    // host's screen shows up.
    for (int row = 1; row <= fp.screen.rows(); ++row)
      fp.screen.writeText(row, 1, "host row " + std::to_string(row), 0x4E);
  }

  test::FakePlatform fp;
  orvex::Run run{fp.platform};
  RunOptions options;
  std::vector<std::string> console;
  std::vector<Opening> openings;
  // What each opening of the editor leaves: the host's word, and whether to open it again.
  struct EditorResult {
    // Implicit on purpose: a braced {13} in a deque initialiser becomes a word that closes the
    // editor.
    EditorResult(int16_t w, EditorEnd e = EditorEnd::Closed) : word(w), end(e) {}
    int16_t word;
    EditorEnd end;
  };
  std::deque<EditorResult> editorResults;
};

class StartupProgram50 : public StartupProgram {
 protected:
  StartupProgram50() : StartupProgram(50) {}
};

// Any '?' in the command line, even inside other text or after options, gives only the usage text:
// status 0, no editor, the file unread and unwritten, the screen blank.
TEST_F(StartupProgram, UsageTextAndNothingElse) {
  test::writeFileBytes(datPath(), "untouched");
  for (const char* raw : {"?", "x?y", "mp1 ?"}) {
    console.clear();
    EXPECT_EQ(start(raw), 0);
    const std::vector<std::string> expected = {
        "",
        "orvex [1|2|3|4] [P] [E] [M] [S]",
        "Example: orvex mp1",
        "",
        "1 = Use COM1 for autodialing instead of COM2 default.",
        "P = Use Pulse for autodialing instead of Tone default.",
        "E = Use Epson printer codes instead of HP default.",
        "    (HP default used only if SET_UP.MTG or SET_UPM.TGP",
        "     not found.)",
        "M = Run in monochrome instead of color default.",
        "S = When printing, skip the first (description) line,",
        "    e.g. Letter to Nelly  <- this line won't print,",
        "         Dear Nelly:      <- this line will.",
        "",
    };
    EXPECT_EQ(console, expected) << raw;
  }
  EXPECT_TRUE(openings.empty());
  EXPECT_EQ(resultFile(), "untouched");
  EXPECT_EQ(test::rowText(fp.screen, 1), std::string(80, ' '));
}

TEST_F(StartupProgram, UsageGoesToTheScreenWithoutAConsole) {
  // With no console callback, the usage lines are written on the screen from row 1, so the first
  // text line is on row 2.
  options.consoleLine = nullptr;
  start("?");
  EXPECT_TRUE(test::textAt(fp.screen, 2, 1, "orvex [1|2|3|4] [P] [E] [M] [S]"));
  EXPECT_TRUE(test::textAt(fp.screen, 13, 1, "         Dear Nelly:      <- this line will."));
}

// startDisplay must run only when the screen will be drawn: not for usage, not for a parameter
// file too short to load, but for standalone runs and usable host runs. When it runs, the screen
// is already sized to settings.screenRows and blank.
TEST_F(StartupProgram, DisplayStartsOnlyForARunThatDraws) {
  int starts = 0;
  options.startDisplay = [&](orvex::Run& r) {
    ++starts;
    EXPECT_EQ(r.screen().rows(), r.settings.screenRows);
    EXPECT_EQ(r.screen().cells(), std::vector<Cell>(static_cast<size_t>(r.screen().rows()) * 80, Cell{}));
  };
  start("?");
  EXPECT_EQ(starts, 0);
  test::writeFileBytes(datPath(), "short");
  start("\xEA");
  EXPECT_EQ(starts, 0);
  start("");
  EXPECT_EQ(starts, 1);
  HostParameters p;
  p.integers[field::kScreenRows] = 50;
  test::writeFileBytes(datPath(), p.bytes());
  start("\xEA");
  EXPECT_EQ(starts, 2);
}

// A keyboard whose repeat rate can be set (a processor code above 1).
struct RateKeyboard : test::FakeKeyboard {
  using FakeKeyboard::FakeKeyboard;
  // Any value above 1 counts as settable, and 4 is one such value.
  int repeatRateSettable() const override { return 4; }
  void setRepeatRate(int delayCode, int rateCode) override { rates.push_back({delayCode, rateCode}); }
  std::vector<std::pair<int, int>> rates;
};

TEST_F(StartupProgram, KeyboardRateOnlyWhereItCanBeSet) {
  RateKeyboard keyboard(fp.clock);
  Platform platform{fp.screen, keyboard, fp.clock, *fp.files, fp.machine, fp.serialPorts};
  orvex::Run standalone(platform);
  runProgram(standalone, "", options);
  // A standalone run sets two delay and rate codes in this order; a host run sets none.
  EXPECT_EQ(keyboard.rates, (std::vector<std::pair<int, int>>{{0, 2}, {1, 8}}));

  keyboard.rates.clear();
  orvex::Run host(platform);
  test::writeFileBytes(datPath(), HostParameters{}.bytes());
  runProgram(host, "\xEA", options);
  EXPECT_TRUE(keyboard.rates.empty());
}

TEST_F(StartupProgram, StandaloneStartScreen) {
  // Keys typed before the run must be discarded by its end; the last three checks look for that.
  fp.keyboard.typeAhead("xyz");
  EXPECT_EQ(start(""), 0);
  ASSERT_EQ(openings.size(), 1u);
  EXPECT_EQ(openings[0].documentKind, 4);
  EXPECT_FALSE(openings[0].cursorVisible);

  // Rebuilds a 25-row buffer from the row-major copy so the text and attribute helpers can check
  // it.
  VideoBuffer shown(25);
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col)
      shown.at(row, col) = openings[0].screen[static_cast<size_t>((row - 1) * 80 + col - 1)];
  EXPECT_TRUE(test::textAt(shown, 1, 1, "\xc9" + std::string(78, '\xcd') + "\xbb"));
  EXPECT_TRUE(test::textAt(shown, 25, 1, "\xc8" + std::string(78, '\xcd') + "\xbc"));
  for (int row = 2; row <= 24; ++row) {
    EXPECT_TRUE(test::textAt(shown, row, 1, "\xba" + std::string(78, ' ') + "\xba"));
    EXPECT_TRUE(test::attrAt(shown, row, 1, 1, kStartScreenFrame));
    EXPECT_TRUE(test::attrAt(shown, row, 2, 78, kStartScreenText));
    EXPECT_TRUE(test::attrAt(shown, row, 80, 1, kStartScreenFrame));
  }
  EXPECT_TRUE(test::attrAt(shown, 1, 1, 80, kStartScreenFrame));
  EXPECT_TRUE(test::attrAt(shown, 25, 1, 80, kStartScreenFrame));

  // The start screen is what slot 3 keeps for the editor to return to.
  std::vector<uint16_t> packed;
  for (const Cell& c : openings[0].screen) packed.push_back(c.packed());
  // Slots are numbered from 1 in settings, so startScreenSlot 3 is slots[2]; it must hold the
  // packed cells of the screen the editor saw.
  EXPECT_EQ(run.screenStore.slots[2], packed);

  // At the end: white on black, cleared, no key left waiting.
  EXPECT_EQ(fp.screen.cells(), std::vector<Cell>(25 * 80, Cell{' ', 0x07}));
  EXPECT_GT(fp.keyboard.discards, 0);
  Key k;
  EXPECT_FALSE(fp.keyboard.poll(k));
}

// On 50 rows the frame's bottom row moves to row 50, and every screen-store slot holds 50 × 80 =
// 4000 cells.
TEST_F(StartupProgram50, StandaloneStartScreenOn50Rows) {
  start("");
  ASSERT_EQ(openings.size(), 1u);
  EXPECT_EQ(run.settings.screenRows, 50);
  for (const auto& slot : run.screenStore.slots) EXPECT_EQ(slot.size(), 4000u);
  const auto& cells = openings[0].screen;
  ASSERT_EQ(cells.size(), 4000u);
  auto at = [&](int row, int col) { return cells[static_cast<size_t>((row - 1) * 80 + col - 1)]; };
  EXPECT_EQ(at(50, 1), (Cell{0xc8, kStartScreenFrame}));
  EXPECT_EQ(at(50, 80), (Cell{0xbc, kStartScreenFrame}));
  EXPECT_EQ(at(49, 80), (Cell{0xba, kStartScreenFrame}));
  EXPECT_EQ(at(25, 1), (Cell{0xba, kStartScreenFrame}));
  EXPECT_EQ(at(25, 40), (Cell{' ', kStartScreenText}));
}

// Standalone defaults: 25 rows, colour, document kind 4, slot 3, tone dialling on port 2, and
// every folder set to the current folder.
TEST_F(StartupProgram, StandaloneSettings) {
  start("");
  const SettingsRecord& s = run.settings;
  EXPECT_TRUE(run.standaloneMode);
  EXPECT_TRUE(run.editLockOverride);
  EXPECT_EQ(s.screenRows, 25);
  EXPECT_EQ(s.monochrome, 0);
  // reservedA is -1 only in standalone mode; a failed host load leaves it 0.
  EXPECT_EQ(s.reservedA, -1);
  EXPECT_EQ(s.printerPort, 1);
  EXPECT_EQ(s.dialPort, 2);
  EXPECT_EQ(s.alertColour, 4);
  EXPECT_EQ(s.documentKind, 4);
  EXPECT_EQ(s.startScreenSlot, 3);
  EXPECT_EQ(s.dialMethod, "T");
  EXPECT_EQ(s.className, "EDITNOTE");
  EXPECT_EQ(s.todayDate, "12-12-2026");
  EXPECT_EQ(s.driveRoot, "C:\\");
  EXPECT_EQ(s.setupFolder, fp.files->currentFolder());
  EXPECT_EQ(s.dataDrive, s.setupFolder);
  EXPECT_EQ(s.dataFolder, s.setupFolder);
  EXPECT_EQ(s.startDrive, "C:\\");
  EXPECT_EQ(s.startFolder, s.setupFolder);
  EXPECT_EQ(s.studentName, "");
  EXPECT_EQ(run.colours.alertColour, 4);
  EXPECT_FALSE(run.skipFirstLine);
}

// The digit picks the dial port, and where there are two, the expected values show the first one
// winning ("41" gives 4, "3 1" gives 3). Letters count in either case and are found anywhere in
// the text, so "Please" turns on both P and S.
TEST_F(StartupProgram, StandaloneOptions) {
  struct Case {
    std::string raw;
    int dialPort;
    std::string dialMethod;
    bool monochrome, skipFirstLine;
  } cases[] = {
      {"", 2, "T", false, false},
      {"41", 4, "T", false, false},
      {"21", 2, "T", false, false},
      {"3 1", 3, "T", false, false},
      {"mp1", 1, "P", true, false},
      {"MP1", 1, "P", true, false},
      {"s", 2, "T", false, true},
      {"Please", 2, "P", false, true},  // by containment: P and S
      {"\xEA ", 2, "T", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    // A fresh Run for each case keeps settings from one case out of the next.
    orvex::Run fresh(fp.platform);
    runProgram(fresh, normaliseCommandLine(c.raw), options);
    EXPECT_TRUE(fresh.standaloneMode);
    EXPECT_EQ(fresh.settings.dialPort, c.dialPort);
    EXPECT_EQ(fresh.settings.dialMethod, c.dialMethod);
    EXPECT_EQ(fresh.settings.monochrome != 0, c.monochrome);
    EXPECT_EQ(fresh.skipFirstLine, c.skipFirstLine);
  }
}

// Without E the printer codes are the HP ones; with E both the init and NLQ strings are the Epson
// ones.
TEST_F(StartupProgram, PrinterCodesFromOptionE) {
  start("p");
  EXPECT_EQ(run.settings.printerInit, kHpPrinterInit);
  orvex::Run epson(fp.platform);
  runProgram(epson, "PE", options);
  EXPECT_EQ(epson.settings.printerInit, kEpsonPrinterInit);
  EXPECT_EQ(epson.settings.printerNlq, kEpsonPrinterNlq);

  // The host's strings stand as they are.
  HostParameters p;
  p.texts[1] = "host init";
  orvex::Run host(fp.platform);
  test::writeFileBytes(datPath(), p.bytes());
  runProgram(host, "\xEA", options);
  EXPECT_EQ(host.settings.printerInit, "host init");
  EXPECT_EQ(host.settings.printerNlq, "");
}

TEST_F(StartupProgram, MonochromeColourScheme) {
  options.monochromeDisplay = true;  // NO_COLOR
  start("");
  // The colour map folds to black, grey and white: 0 and 1 map to 0, 2 to 8 map to 7, and 9 to 15
  // map to 15.
  const std::array<int16_t, 16> mono{0, 0, 7, 7, 7, 7, 7, 7, 7, 15, 15, 15, 15, 15, 15, 15};
  EXPECT_EQ(run.colours.colourMap, mono);
  EXPECT_EQ(run.settings.monochrome, -1);
  EXPECT_EQ(run.colours.dialogFg, 0);
  EXPECT_EQ(run.colours.dialogBg, 7);
  EXPECT_EQ(run.colours.titleBarColour, 7);
  EXPECT_EQ(run.colours.alertColour, 7);
  // The start screen: grey on black, its frame too.
  ASSERT_EQ(openings.size(), 1u);
  // Cell 81 is row 2, column 2, inside the frame.
  EXPECT_EQ(openings[0].screen[0], (Cell{0xc9, 0x07}));
  EXPECT_EQ(openings[0].screen[81], (Cell{' ', 0x07}));
}

TEST_F(StartupProgram, ColourSchemeInColour) {
  start("");
  // In colour every colour maps to itself, and dialogs and the title bar use colour 3.
  const std::array<int16_t, 16> identity{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  EXPECT_EQ(run.colours.colourMap, identity);
  EXPECT_EQ(run.colours.dialogFg, 0);
  EXPECT_EQ(run.colours.dialogBg, 3);
  EXPECT_EQ(run.colours.titleBarColour, 3);
}

// A standalone run neither reads nor writes ORVEX.DAT, even when a valid one is there.
TEST_F(StartupProgram, StandaloneLeavesTheParameterFileAlone) {
  HostParameters p;
  p.texts[8] = "HOSTCLASS";
  const std::string bytes = p.bytes();
  test::writeFileBytes(datPath(), bytes);
  start("");
  EXPECT_EQ(resultFile(), bytes);
  EXPECT_EQ(run.settings.className, "EDITNOTE");
}

TEST_F(StartupProgram, StandaloneEndReturnsToTheStartFolder) {
  ASSERT_EQ(fp.files->changeFolder("\\"), 0);
  const std::string startFolder = fp.files->currentFolder();
  ASSERT_EQ(mkdir(fp.path("WORK").c_str(), 0755), 0);
  // An editor that changes folder must not leave the process there, because the run goes back to
  // the folder it started in.
  options.openEditor = [](orvex::Run& r, int16_t&, int16_t&) {
    r.files().changeFolder("\\WORK");
    return EditorEnd::Closed;
  };
  start("");
  EXPECT_EQ(fp.files->currentFolder(), startFolder);
}

// startScreenSlot 2 means slots[1] must keep the host's own screen, since no start screen is drawn
// in host mode.
TEST_F(StartupProgram, HostRunLoadsAndWritesTheResult) {
  paintHostScreen();
  const std::vector<Cell> hostScreen = fp.screen.cells();
  HostParameters p;
  p.integers[field::kDocumentKind] = 3;
  p.integers[field::kStartScreenSlot] = 2;
  p.texts[8] = "HIST101";
  editorResults = {13};
  EXPECT_EQ(startHost(p), 0);

  EXPECT_FALSE(run.standaloneMode);
  EXPECT_FALSE(run.editLockOverride);
  EXPECT_EQ(run.settings.className, "HIST101");
  ASSERT_EQ(openings.size(), 1u);
  EXPECT_EQ(openings[0].documentKind, 3);
  EXPECT_FALSE(openings[0].cursorVisible);
  EXPECT_EQ(openings[0].screen, hostScreen) << "no start screen in host mode";
  std::vector<uint16_t> packed;
  for (const Cell& c : hostScreen) packed.push_back(c.packed());
  EXPECT_EQ(run.screenStore.slots[1], packed);
  EXPECT_EQ(fp.screen.cells(), hostScreen) << "the screen is left as the editor left it";
  EXPECT_EQ(resultFile(), word(13));
}

TEST_F(StartupProgram, HostRunOnAnEmptyDisplayStartsOnTheFrame) {
  // A terminal: nothing of the host's screen is there, so the frame stands in for it.
  options.emptyDisplayAtStart = true;
  HostParameters p;
  p.integers[field::kStartScreenSlot] = 2;
  editorResults = {0};
  EXPECT_EQ(startHost(p), 0);
  ASSERT_EQ(openings.size(), 1u);
  const std::vector<Cell>& shown = openings[0].screen;
  EXPECT_EQ(shown[0], (Cell{0xC9, 0x13}));
  EXPECT_EQ(shown[24 * 80 + 79], (Cell{0xBC, 0x13}));
  EXPECT_EQ(shown[12 * 80 + 40], (Cell{' ', 0x17}));
  EXPECT_EQ(run.screenStore.slots[1][0], (Cell{0xC9, 0x13}.packed()));
  EXPECT_EQ(resultFile(), word(0));
}

// A read-only parameter file still gets the result word, here -1 as ff ff.
TEST_F(StartupProgram, HostRunOverReadOnlyParameterFile) {
  test::writeFileBytes(datPath(), HostParameters{}.bytes());
  ASSERT_EQ(chmod(datPath().c_str(), 0444), 0);
  editorResults = {-1};
  start("\xEA");
  EXPECT_EQ(resultFile(), word(-1));
}

// The host must never read its own parameters as the answer without anybody knowing: a
// result word that cannot be written is told (on standard error, by the caller) and the
// exit status is 1, on the normal end and on the refusal of an unusable file alike.
TEST_F(StartupProgram, ResultWordThatCannotBeWrittenIsReportedWithStatus1) {
  struct Case {
    const char* what;
    int16_t rows;
    const char* result;
  };
  // In the second case ORVEX.DAT is a folder from the start, so nothing loads and the run tries to
  // write 27; in the first case the editor swaps the file for a folder after the load, so the
  // write of 0 fails.
  for (const Case& c : {Case{"after the editor", 25, "0"}, Case{"no parameter file to read", 0, "27"}}) {
    // remove_all because the previous case leaves a folder at this path.
    std::filesystem::remove_all(datPath());
    HostParameters p;
    // In place of the parameter file, once it is read: a folder of that name.
    options.openEditor = [this](orvex::Run&, int16_t&, int16_t&) {
      std::filesystem::remove(datPath());
      std::filesystem::create_directory(datPath());
      return EditorEnd::Closed;
    };
    if (c.rows == 0) std::filesystem::create_directory(datPath());  // nothing can be read
    // Notices are cleared so that exactly one notice can be counted for each case.
    run.exitNotices.clear();
    const int status = c.rows == 0 ? start("\xEA") : startHost(p);
    EXPECT_EQ(status, 1) << c.what;
    ASSERT_EQ(run.exitNotices.size(), 1u) << c.what;
    EXPECT_EQ(run.exitNotices[0], "orvex: the result " + std::string(c.result) + " could not be written to " +
                                      datPath() + ": access denied")
        << c.what;
  }
}

TEST_F(StartupProgram, SessionEndedInHostModeAnswersCancelled) {
  HostParameters p;
  // Ending the session from inside the editor must still make the host's answer 27, whatever
  // resultState held.
  options.openEditor = [](orvex::Run& r, int16_t&, int16_t&) -> EditorEnd {
    r.resultState = 4;  // whatever the editor had in hand
    throw SessionEnded{SIGHUP};
  };
  test::writeFileBytes(datPath(), p.bytes());
  EXPECT_THROW(start("\xEA"), SessionEnded);
  EXPECT_EQ(resultFile(), word(27));
  EXPECT_FALSE(run.endProgram) << "nothing may end the program from the middle any more";
}

// An alert colour from the host is used as it is, unless monochrome is -1: then alert becomes 7
// and Yellow maps to 15.
TEST_F(StartupProgram, HostMonochromeOverridesAlertColour) {
  HostParameters p;
  p.integers[field::kAlertColour] = 12;
  startHost(p);
  EXPECT_EQ(run.colours.alertColour, 12);

  p.integers[field::kMonochrome] = -1;
  orvex::Run mono(fp.platform);
  test::writeFileBytes(datPath(), p.bytes());
  runProgram(mono, "\xEA", options);
  EXPECT_EQ(mono.colours.alertColour, 7);
  EXPECT_EQ(mono.colours[Colour::Yellow], 15);
}

// The host's row count resizes the real screen and every screen-store slot to rows × 80 cells.
TEST_F(StartupProgram, HostRowsSizeTheScreenAndTheStore) {
  for (int rows : {50, 43, 25}) {
    SCOPED_TRACE(rows);
    HostParameters p;
    p.integers[field::kScreenRows] = static_cast<int16_t>(rows);
    orvex::Run r(fp.platform);
    test::writeFileBytes(datPath(), p.bytes());
    runProgram(r, "\xEA", options);
    EXPECT_EQ(fp.screen.rows(), rows);
    for (const auto& slot : r.screenStore.slots) EXPECT_EQ(slot.size(), static_cast<size_t>(rows) * 80);
  }
}

// notesAction 1 opens the editor twice, first with kind 1 and then kind 2, whatever documentKind
// said; the second result (8) is written.
TEST_F(StartupProgram, NotesActionRunsStudentThenTestNotes) {
  HostParameters p;
  p.integers[field::kNotesAction] = 1;
  p.integers[field::kDocumentKind] = 3;
  editorResults = {0, 8};
  startHost(p);
  ASSERT_EQ(openings.size(), 2u);
  EXPECT_EQ(openings[0].documentKind, 1);
  EXPECT_EQ(openings[1].documentKind, 2);
  EXPECT_EQ(run.settings.documentKind, 2);
  EXPECT_EQ(resultFile(), word(8));
}

// With notesAction -1, a first pass that answers 27 stops the sequence, so the queued 0 is never
// used.
TEST_F(StartupProgram, NotesActionStopsAfterCancelledFirstPass) {
  HostParameters p;
  p.integers[field::kNotesAction] = -1;
  editorResults = {27, 0};
  startHost(p);
  ASSERT_EQ(openings.size(), 1u);
  EXPECT_EQ(openings[0].documentKind, 1);
  EXPECT_EQ(openings[0].notesAction, -1);
  EXPECT_EQ(resultFile(), word(27));
}

// OpenAgain reopens with resultState reset to 0, and the final Closed result is the one kept.
TEST_F(StartupProgram, OpenAgainReopensTheEditorWithTheResultCleared) {
  editorResults = {{13, EditorEnd::OpenAgain}, {4, EditorEnd::OpenAgain}, {13}};
  start("");
  ASSERT_EQ(openings.size(), 3u);
  EXPECT_EQ(openings[1].resultStateOnEntry, 0);
  EXPECT_EQ(openings[2].resultStateOnEntry, 0);
  EXPECT_EQ(run.resultState, 13);

  // A result of 4 (an alert closed with Ctrl-D) is only a word for the host.
  openings.clear();
  editorResults = {{4}, {0}};
  startHost(HostParameters{});
  EXPECT_EQ(openings.size(), 1u);
  EXPECT_EQ(resultFile(), word(4));

  openings.clear();
  editorResults = {{0, EditorEnd::OpenAgain}, {27}};
  startHost(HostParameters{});
  EXPECT_EQ(openings.size(), 2u);
  EXPECT_EQ(resultFile(), word(27));
}

// A missing, cut-off or unended file means no editor, status 0, the word 27, and the host's screen
// left as painted.
TEST_F(StartupProgram, UnreadableParameterFileEndsWithCancelled) {
  HostParameters p;
  const std::string full = p.bytes();
  struct Case {
    const char* name;
    std::string bytes;  // empty name: no file
    bool present;
  } cases[] = {
      {"missing", "", false},
      {"10 bytes", full.substr(0, 10), true},
      {"17 lines", full.substr(0, full.size() - 2), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // std::remove is used only to clear the previous case's file, so its result is not checked
    // when nothing is there.
    std::remove(datPath().c_str());
    if (c.present) test::writeFileBytes(datPath(), c.bytes);
    paintHostScreen();
    const std::vector<Cell> hostScreen = fp.screen.cells();
    openings.clear();
    orvex::Run r(fp.platform);
    EXPECT_EQ(runProgram(r, "\xEA", options), 0);
    EXPECT_TRUE(openings.empty());
    EXPECT_EQ(resultFile(), word(27));
    EXPECT_EQ(fp.screen.cells(), hostScreen);
  }
}

// Values a parameter file may hold that the run cannot work with end it as cancelled, with
// the host's screen untouched; any other value is taken as it is.
TEST_F(StartupProgram, BadHostValues) {
  // Per these cases: screenRows 24, 0, 1000 and -25 are refused and 43 is accepted;
  // startScreenSlot must be 1 to 5; documentKind 0, 5 and -32768 are refused; shareMode 0 to 4
  // only. The other fields take any value.
  struct Case {
    int field;
    int16_t value;
    bool usable;
  } cases[] = {
      {field::kScreenRows, 0, false},      {field::kScreenRows, 43, true},
      {field::kScreenRows, 1000, false},   {field::kScreenRows, -25, false},
      {field::kScreenRows, 24, false},     {field::kStartScreenSlot, 0, false},
      {field::kStartScreenSlot, 6, false}, {field::kStartScreenSlot, -1, false},
      {field::kStartScreenSlot, 5, true},  {field::kDocumentKind, 0, false},
      {field::kDocumentKind, 5, false},    {field::kDocumentKind, -32768, false},
      {field::kShareMode, 5, false},       {field::kShareMode, -1, false},
      {field::kShareMode, 4, true},        {field::kAlertColour, 32767, true},
      {field::kAlertColour, -3, true},     {field::kPrinterPort, -5, true},
      {field::kAbsences, -32768, true},    {field::kMonochrome, 12345, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("field " + std::to_string(c.field) + " = " + std::to_string(c.value));
    HostParameters p;
    p.integers[static_cast<size_t>(c.field)] = c.value;
    // A usable earlier case may have resized the screen, so it is set back to 25 rows before
    // painting.
    fp.screen.setRows(25);
    paintHostScreen();
    const std::vector<Cell> hostScreen = fp.screen.cells();
    openings.clear();
    editorResults = {0};
    orvex::Run r(fp.platform);
    test::writeFileBytes(datPath(), p.bytes());
    runProgram(r, "\xEA", options);
    EXPECT_EQ(openings.size(), c.usable ? 1u : 0u);
    EXPECT_EQ(resultFile(), word(c.usable ? 0 : 27));
    if (!c.usable) {
      EXPECT_EQ(fp.screen.cells(), hostScreen);
    }
    // Whatever value is in the file, the alert colour in use must be one of the 16 colours.
    EXPECT_GE(r.colours.alertColour, 0);
    EXPECT_LE(r.colours.alertColour, 15);
  }
}

// With notesAction 1 the kinds come from the notes sequence, so documentKind 99 does not stop the
// run.
TEST_F(StartupProgram, AnyDocumentKindWhenBothNotesKindsAreAsked) {
  HostParameters p;
  p.integers[field::kNotesAction] = 1;
  p.integers[field::kDocumentKind] = 99;
  startHost(p);
  EXPECT_EQ(openings.size(), 2u);
}

// Parameter files of random bytes: whatever they hold, the run ends with a two-byte result
// and opens the editor only with settings it can work with.
TEST_F(StartupProgram, RandomParameterFilesNeverBreakTheRun) {
  // A fixed seed makes every round the same from run to run, so a failure can be repeated.
  std::mt19937 random(20261212);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    std::string bytes;
    // Even rounds build well-formed files with random values; odd rounds are raw bytes. Every
    // fourth round sets 25 or 50 rows and every eighth a valid slot, so some runs do reach the
    // editor.
    if (round % 2 == 0) {
      // Random integers with well-formed lines of random bytes.
      HostParameters p;
      for (auto& v : p.integers) v = static_cast<int16_t>(random());
      if (round % 4 == 0) p.integers[0] = static_cast<int16_t>(25 * (1 + random() % 2));
      if (round % 8 == 0) p.integers[field::kStartScreenSlot] = static_cast<int16_t>(1 + random() % 5);
      for (auto& t : p.texts) {
        t.clear();
        // At most 78 bytes and no CR, so each text stays one line of the file.
        for (size_t n = random() % 79; n > 0; --n) {
          char ch = static_cast<char>(random());
          if (ch != '\r') t += ch;
        }
      }
      bytes = p.bytes();
    } else {
      // Up to 399 bytes, about one in eight of them a CR, so line ends turn up in random places.
      for (size_t n = random() % 400; n > 0; --n) bytes += static_cast<char>(random() % 8 == 0 ? '\r' : random());
    }
    test::writeFileBytes(datPath(), bytes);
    openings.clear();
    orvex::Run r(fp.platform);
    ASSERT_EQ(runProgram(r, "\xEA", options), 0);
    EXPECT_EQ(resultFile().size(), 2u);
    // When the editor was opened, the settings must pass hostSettingsUsable and the screen must
    // have their row count.
    if (!openings.empty()) {
      EXPECT_TRUE(hostSettingsUsable(r.settings));
      EXPECT_EQ(fp.screen.rows(), r.settings.screenRows);
    }
  }
}

}  // namespace
}  // namespace orvex

namespace orvex {
namespace {

// A run ended in the middle (the online manual's folder is gone) tidies up as at the end of a
// run on its own and leaves the parameter file as it was.
TEST_F(StartupProgram, EndProgramTidiesUpAndEnds) {
  // Throwing from endProcess gives control back to the test, where a real end would stop the
  // process.
  struct Ended {};
  options.endProcess = [] { throw Ended{}; };
  ASSERT_EQ(mkdir(fp.path("WORK").c_str(), 0755), 0);
  const std::string startFolder = fp.files->currentFolder();
  options.openEditor = [](orvex::Run& r, int16_t&, int16_t&) {
    r.files().changeFolder("\\WORK");
    r.screen().writeText(5, 5, "editing", 0x1E);
    r.endProgram();
    ADD_FAILURE() << "endProgram returned";
    return EditorEnd::Closed;
  };
  HostParameters p;
  // Texts 17 and 18 are startDrive and startFolder, so a host run has the same folder to go back
  // to.
  p.texts[16] = "C:\\";     // startDrive
  p.texts[17] = startFolder;  // startFolder
  const std::string bytes = p.bytes();
  // Checked both standalone ("") and in host mode ("\xEA").
  for (const char* raw : {"", "\xEA"}) {
    SCOPED_TRACE(raw);
    test::writeFileBytes(datPath(), bytes);
    orvex::Run r(fp.platform);
    EXPECT_THROW(runProgram(r, raw, options), Ended);
    // Ending in the middle clears the screen to grey on black, goes back to the start folder, and
    // leaves the parameter file bytes as written.
    EXPECT_EQ(fp.screen.cells(), std::vector<Cell>(25 * 80, Cell{' ', 0x07}));
    EXPECT_EQ(fp.files->currentFolder(), startFolder);
    EXPECT_EQ(resultFile(), bytes);
  }
}

// The whole run with the real editor: the document list opens on the start screen and Esc
// leaves it.
TEST_F(StartupProgram, RealEditorRun) {
  // nullptr makes runProgram use the real editor.
  options.openEditor = nullptr;
  bool listShown = false;
  // Called each time the fake keyboard waits for a key; it notes whether row 1 had the frame byte
  // 0xcd while the editor waited.
  fp.keyboard.onWait = [&] {
    listShown = listShown || test::rowText(fp.screen, 1).find("\xcd") != std::string::npos;
  };
  fp.keyboard.type("<Esc>");
  EXPECT_EQ(start(""), 0);
  EXPECT_TRUE(listShown);
  // The one Esc must be used up by the document list.
  EXPECT_EQ(fp.keyboard.remaining(), 0u);
  EXPECT_EQ(fp.screen.cells(), std::vector<Cell>(25 * 80, Cell{' ', 0x07}));
}

}  // namespace
}  // namespace orvex
