/*
 * Tests how printer ports choose where output goes, from the ORVEX_LPTn environment values and
 * from PATH, and what opening, writing and closing them reports. printerRoute and printerPortOf
 * are checked directly. PrinterDevices is driven through open, a raw write on the returned
 * descriptor, then close. A failing command's exit status only shows up at close, as a write
 * fault. The last test installs the devices into the POSIX file services, so that DOS paths naming
 * a printer reach them.
 */
#include "platform/printer_devices.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "output/test_env.h"
#include "platform/posix_files.h"
#include "support/tempdir.h"

namespace orvex {
namespace {

using test::ScopedEnv;
using test::TempDir;
using test::readFileBytes;
using test::writeFileBytes;
using test::writeScript;

// A single ::write call, cast to int so it compares directly with the expected byte counts; -1
// comes back on failure.
int writeAll(int fd, const std::string& text) {
  return static_cast<int>(::write(fd, text.data(), text.size()));
}

TEST(PrinterRoute, SettingsAndDefaults) {
  TempDir bin;
  // PATH holds only the empty temp directory, so whether lp is found depends only on the script
  // written below.
  ScopedEnv path("PATH", bin.path());
  ScopedEnv lpt1("ORVEX_LPT1", std::nullopt);
  // The leading "|" marks a command, and the expected argv for LPT2 shows its words split on any
  // run of blanks or tabs, with the outer blanks dropped.
  ScopedEnv lpt2("ORVEX_LPT2", "  |lp  -d\toffice  ");
  // A value with no "|" is taken as a device file path.
  ScopedEnv lpt3("ORVEX_LPT3", "/dev/usb/lp0");
  // No lp installed: LPT1 goes nowhere; with lp on the path it is the default.
  EXPECT_EQ(printerRoute(1).kind, PrinterRoute::Kind::None);
  writeScript(bin.path() + "/lp", "cat >/dev/null\n");
  EXPECT_EQ(printerRoute(1).kind, PrinterRoute::Kind::Command);
  EXPECT_EQ(printerRoute(1).argv, (std::vector<std::string>{"lp"}));
  EXPECT_EQ(printerRoute(2).argv, (std::vector<std::string>{"lp", "-d", "office"}));
  EXPECT_EQ(printerRoute(3).kind, PrinterRoute::Kind::DeviceFile);
  EXPECT_EQ(printerRoute(3).deviceFile, "/dev/usb/lp0");
  EXPECT_EQ(printerRoute(4).kind, PrinterRoute::Kind::None);  // only LPT1 falls back on lp

  // PRN counts as port 1; names that are neither PRN nor LPTn give 0.
  EXPECT_EQ(printerPortOf("PRN"), 1);
  EXPECT_EQ(printerPortOf("LPT2"), 2);
  EXPECT_EQ(printerPortOf("COM1"), 0);
  EXPECT_EQ(printerPortOf("AUX"), 0);
}

TEST(PrinterDevices, CommandGetsThePrintoutWithoutAShell) {
  TempDir dir;
  const std::string script = dir.path() + "/print.sh";
  // Records its arguments and its input; a shell would have expanded or split these words.
  writeScript(script, "printf '%s\\n' \"$@\" > \"$0.args\"\ncat > \"$0.out\"\n");
  // The words after the script hold a ";", "$HOME", backquotes and a ">" redirect. The .args file
  // must list them verbatim and no file x may appear, so the argv goes straight to the program.
  ScopedEnv lpt1("ORVEX_LPT1", "|" + script + " a;b $HOME `id` >x");
  PrinterDevices devices;
  int fd = -1;
  ASSERT_EQ(devices.open("PRN", access::kWrite, fd), 0);
  EXPECT_EQ(writeAll(fd, "line 1\r\n"), 8);
  // The script's last command is cat, so it exits with 0 and close reports success.
  EXPECT_EQ(devices.close(fd), 0);
  EXPECT_EQ(readFileBytes(script + ".out"), "line 1\r\n");
  EXPECT_EQ(readFileBytes(script + ".args"), "a;b\n$HOME\n`id`\n>x\n");
  EXPECT_FALSE(test::fileExists(dir.path() + "/x"));
}

TEST(PrinterDevices, FailingCommandsAreReportedWhenClosed) {
  TempDir dir;
  const std::string script = dir.path() + "/fail.sh";
  writeScript(script, "cat > \"$0.out\"\nexit 3\n");
  PrinterDevices devices;
  int fd = -1;
  {
    ScopedEnv lpt1("ORVEX_LPT1", "|" + script);
    ASSERT_EQ(devices.open("LPT1", access::kWrite, fd), 0);
    EXPECT_EQ(writeAll(fd, "text"), 4);
    // Exit status 3 surfaces only at close, as kWriteFault, yet the text was still delivered to
    // the command.
    EXPECT_EQ(devices.close(fd), dosError::kWriteFault);
    EXPECT_EQ(readFileBytes(script + ".out"), "text");
  }
  {
    // A command named only by its bare name, with nothing written to it, still fails at close.
    ScopedEnv lpt1("ORVEX_LPT1", "|false");
    ASSERT_EQ(devices.open("LPT1", access::kWrite, fd), 0);
    EXPECT_EQ(devices.close(fd), dosError::kWriteFault);
  }
  {
    // A program that is not there is a printer that is not ready, found at once.
    ScopedEnv lpt1("ORVEX_LPT1", "|" + dir.path() + "/no-such-program");
    EXPECT_EQ(devices.open("LPT1", access::kWrite, fd), dosError::kNotReady);
  }
}

TEST(PrinterDevices, DeviceFilesAndPortsThatGoNowhere) {
  TempDir dir;
  TempDir emptyBin;
  ScopedEnv path("PATH", emptyBin.path());
  const std::string device = dir.path() + "/lp0";
  // The device file already has content; the expected "before|after" shows that opening appends
  // rather than truncates.
  writeFileBytes(device, "before|");
  ScopedEnv lpt2("ORVEX_LPT2", device);
  ScopedEnv lpt3("ORVEX_LPT3", dir.path() + "/missing");
  ScopedEnv lpt1("ORVEX_LPT1", std::nullopt);
  PrinterDevices devices;
  int fd = -1;
  ASSERT_EQ(devices.open("LPT2", access::kWrite, fd), 0);
  writeAll(fd, "after");
  EXPECT_EQ(devices.close(fd), 0);
  EXPECT_EQ(readFileBytes(device), "before|after");
  // A device path that doesn't exist gives kNotReady and is not created by the open.
  EXPECT_EQ(devices.open("LPT3", access::kWrite, fd), dosError::kNotReady);
  EXPECT_FALSE(test::fileExists(dir.path() + "/missing"));
  EXPECT_EQ(devices.open("LPT1", access::kWrite, fd), dosError::kNotReady);  // no lp
  // Printer ports are write-only: asking to read gives kAccessDenied.
  EXPECT_EQ(devices.open("LPT2", access::kRead, fd), dosError::kAccessDenied);
  for (const char* other : {"COM1", "COM3", "AUX", "CON"}) {
    EXPECT_EQ(devices.open(other, access::kWrite, fd), dosError::kNotReady) << other;
  }
}

TEST(PrinterDevices, ThroughTheFileServices) {
  TempDir dir;
  DriveMap map;
  // The temp dir is both the root at index 2 and the working directory handed to makePosixFiles.
  map.roots[2] = dir.path();
  bool ok = false;
  auto files = makePosixFiles(map, dir.path(), ok);
  ASSERT_TRUE(ok);
  ASSERT_TRUE(installPrinterDevices(*files));
  const std::string script = dir.path() + "/fail.sh";
  writeScript(script, "cat > \"$0.out\"\nexit 1\n");
  ScopedEnv lpt1("ORVEX_LPT1", "|" + script);
  int handle = 0;
  int actual = 0;
  // The printer name sits inside a directory and carries an extension, yet the open still reaches
  // LPT1: the script's exit 1 comes back as kWriteFault from closeReporting.
  ASSERT_EQ(files->open("C:\\REPORTS\\LPT1.TXT", access::kWrite, sharing::kCompatibility, handle), 0);
  EXPECT_EQ(files->writeText(handle, "page", actual), 0);
  EXPECT_EQ(files->closeReporting(handle), dosError::kWriteFault);
  EXPECT_EQ(readFileBytes(script + ".out"), "page");
  // COM ports opened through the file services also give kNotReady.
  EXPECT_EQ(files->open("COM2", access::kWrite, sharing::kCompatibility, handle), dosError::kNotReady);
}

}  // namespace
}  // namespace orvex
