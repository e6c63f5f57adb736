#include "output/printer_setup.h"

#include <filesystem>

#include "output/output_fixture.h"
#include "support/faulty_files.h"

namespace orvex {
namespace {

using test::OutputRun;
using test::writeFileBytes;

// A set-up file of the host suite: lines ended by CR LF, the given lines 6 and 11.
std::string setUpFile(const std::string& line6, const std::string& line11, int lines = 11) {
  std::string text;
  for (int n = 1; n <= lines; ++n) {
    std::string line = n == 6 ? line6 : n == 11 ? line11 : "line " + std::to_string(n);
    text += line + "\r\n";
  }
  return text;
}

struct SetUpRun : OutputRun {
  SetUpRun() {
    // The folder is made in lower case while the setting names it in capitals, so the lookups must
    // match names regardless of case.
    std::filesystem::create_directories(fp.path("suite"));
    run.settings.setupFolder = "C:\\SUITE";  // no trailing backslash
  }
};

TEST(PrinterSetUp, BuiltInSetsWithoutAFile) {
  SetUpRun r;
  // false selects the 45-byte built-in init and no NLQ code; true selects a shorter init and an
  // NLQ code.
  setUpPrinterCodes(r.run, false);
  EXPECT_EQ(r.run.settings.printerInit,
            "\x1b" "E\x1b(10U\x1b&l1H\x1b&l0O\x1b&l2E\x1b(s10H\x1b&l0L\x1b(s3T\x1b&l7.2C");
  EXPECT_EQ(r.run.settings.printerInit.size(), 45u);
  EXPECT_EQ(r.run.settings.printerNlq, "");
  setUpPrinterCodes(r.run, true);
  EXPECT_EQ(r.run.settings.printerInit, std::string("\x1b@\x1bP"));
  EXPECT_EQ(r.run.settings.printerNlq, std::string("\x1bx1"));
}

TEST(PrinterSetUp, LinesSixAndElevenWithControlCodesRestored) {
  SetUpRun r;
  writeFileBytes(r.fp.path("suite/set_up.mtg"), setUpFile("\xec\xed" "AB\x1b(s10H", "\x1bx1\xec"));
  writeFileBytes(r.fp.path("suite/SET_UPM.TGP"), setUpFile("other", "other"));
  // set_up.mtg is used ahead of SET_UPM.TGP, and the expectations show 0xEC read back as NUL and
  // 0xED as LF.
  setUpPrinterCodes(r.run, true);  // option E counts for nothing when a file is found
  EXPECT_EQ(r.run.settings.printerInit, std::string("\0\nAB\x1b(s10H", 10));
  EXPECT_EQ(r.run.settings.printerNlq, std::string("\x1bx1\0", 4));
}

TEST(PrinterSetUp, SecondFileAndShortFiles) {
  SetUpRun r;
  writeFileBytes(r.fp.path("suite/SET_UPM.TGP"), setUpFile("\x1b@", "", 7));
  setUpPrinterCodes(r.run, false);
  EXPECT_EQ(r.run.settings.printerInit, "\x1b@");
  EXPECT_EQ(r.run.settings.printerNlq, "");
  // A last line without its CR LF still counts.
  writeFileBytes(r.fp.path("suite/SET_UPM.TGP"), setUpFile("init", "", 10) + "nlq");
  setUpPrinterCodes(r.run, false);
  EXPECT_EQ(r.run.settings.printerInit, "init");
  EXPECT_EQ(r.run.settings.printerNlq, "nlq");
}

TEST(PrinterSetUp, AFileThatCannotBeOpenedGivesEmptyCodes) {
  SetUpRun r;
  writeFileBytes(r.fp.path("suite/SET_UP.MTG"), setUpFile("init", "nlq"));
  FaultyFiles faulty(*r.fp.files);
  Platform platform{r.fp.screen, r.fp.keyboard, r.fp.clock, faulty, r.fp.machine, r.fp.serialPorts};
  orvex::Run run(platform);
  // A trailing backslash in the folder is accepted as well.
  run.settings.setupFolder = "C:\\SUITE\\";
  run.settings.printerInit = "old";
  run.settings.printerNlq = "old";
  faulty.failNext("open", dosError::kAccessDenied);
  // A failed open empties both codes rather than keeping the old values.
  setUpPrinterCodes(run, false);
  EXPECT_EQ(run.settings.printerInit, "");
  EXPECT_EQ(run.settings.printerNlq, "");
}

TEST(PrinterSetUp, HostModeKeepsTheParameterFileStrings) {
  SetUpRun r;
  writeFileBytes(r.fp.path("suite/SET_UP.MTG"), setUpFile("file", "file"));
  // Outside standalone mode the existing codes stand even with a set-up file present.
  r.run.standaloneMode = false;
  r.run.settings.printerInit = "\xec\xed";
  r.run.settings.printerNlq = "";
  setUpPrinterCodes(r.run, true);
  EXPECT_EQ(r.run.settings.printerInit, "\xec\xed");
  EXPECT_EQ(r.run.settings.printerNlq, "");
}

TEST(PrinterSetUp, PrinterNameFromThePort) {
  OutputRun r;
  r.run.printerName = "PROGRESS.RPT";
  r.run.settings.printerPort = 2;
  // The port number replaces the file name with LPT2.
  namePrinter(r.run);
  EXPECT_EQ(r.run.printerName, "LPT2");
}

}  // namespace
}  // namespace orvex
