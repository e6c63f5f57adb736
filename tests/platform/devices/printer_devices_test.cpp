#include "platform/devices/printer_devices.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "output/test_env.h"
#include "platform/files/posix_files.h"
#include "support/processes.h"
#include "support/tempdir.h"

namespace orvex {
namespace {

using test::ScopedEnv;
using test::TempDir;
using test::readFileBytes;
using test::writeFileBytes;
using test::writeScript;

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

int writeAll(int fd, const std::string& text) {
  return static_cast<int>(::write(fd, text.data(), text.size()));
}

// The keyboard as a printout sees it: a key comes a set time after the start; until then
// the printer's descriptor is waited for, as the real keyboard does.
class KeyAt : public KeyWatch {
 public:
  explicit KeyAt(std::chrono::milliseconds after) : at_(Clock::now() + after) {}
  bool waitForKeyOr(int fd, short events, std::chrono::milliseconds timeout) override {
    auto now = Clock::now();
    if (now >= at_) return true;
    auto until = std::min(timeout, std::chrono::ceil<std::chrono::milliseconds>(at_ - now));
    pollfd one{fd, events, 0};
    if (::poll(&one, 1, static_cast<int>(until.count())) > 0) return false;
    return Clock::now() >= at_;
  }

 private:
  Clock::time_point at_;
};

// More than any pipe holds: a command that reads nothing leaves the writer waiting.
const std::string kBigPrintout = [] {
  std::string text;
  for (int n = 0; text.size() < 1024 * 1024; ++n) text += "Line " + std::to_string(n) + "\r\n";
  return text;
}();

bool noChildren() {
  return test::childrenOf(::getpid()).empty();
}

TEST(PrinterRoute, SettingsAndDefaults) {
  TempDir bin;
  ScopedEnv path("PATH", bin.path());
  ScopedEnv lpt1("ORVEX_LPT1", std::nullopt);
  ScopedEnv lpt2("ORVEX_LPT2", "  |lp  -d\toffice  ");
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
  ScopedEnv lpt1("ORVEX_LPT1", "|" + script + " a;b $HOME `id` >x");
  PrinterDevices devices;
  int fd = -1;
  ASSERT_EQ(devices.open("PRN", access::kWrite, fd), 0);
  EXPECT_EQ(writeAll(fd, "line 1\r\n"), 8);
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
    EXPECT_EQ(devices.close(fd), dosError::kWriteFault);
    EXPECT_EQ(readFileBytes(script + ".out"), "text");
  }
  {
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
  EXPECT_EQ(devices.open("LPT3", access::kWrite, fd), dosError::kNotReady);
  EXPECT_FALSE(test::fileExists(dir.path() + "/missing"));
  // A pipe that nobody reads from is not ready at once (opening it for writing would wait).
  ASSERT_EQ(::mkfifo((dir.path() + "/fifo").c_str(), 0600), 0);
  ScopedEnv lpt4("ORVEX_LPT4", dir.path() + "/fifo");
  EXPECT_EQ(devices.open("LPT4", access::kWrite, fd), dosError::kNotReady);
  EXPECT_EQ(devices.open("LPT1", access::kWrite, fd), dosError::kNotReady);  // no lp
  EXPECT_EQ(devices.open("LPT2", access::kRead, fd), dosError::kAccessDenied);
  for (const char* other : {"COM1", "COM3", "AUX", "CON"}) {
    EXPECT_EQ(devices.open(other, access::kWrite, fd), dosError::kNotReady) << other;
  }
}

TEST(PrinterDevices, ThroughTheFileServices) {
  TempDir dir;
  DriveMap map;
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
  ASSERT_EQ(files->open("C:\\REPORTS\\LPT1.TXT", access::kWrite, sharing::kCompatibility, handle), 0);
  EXPECT_EQ(files->writeText(handle, "page", actual), 0);
  EXPECT_EQ(files->closeReporting(handle), dosError::kWriteFault);
  EXPECT_EQ(readFileBytes(script + ".out"), "page");
  EXPECT_EQ(files->open("COM2", access::kWrite, sharing::kCompatibility, handle), dosError::kNotReady);
}

// A key ends a printout to a command that takes nothing, whether the printout is still going
// out or all sent and the command is being waited for: the command and its process group
// are stopped (SIGKILL for one that ignores SIGTERM) and reaped, and the key is left for
// the caller.
TEST(PrinterDevices, AKeyStopsACommandThatTakesNothing) {
  TempDir dir;
  const std::string deaf = dir.path() + "/deaf.sh";
  writeScript(deaf, "trap '' TERM\nsleep 1000 &\necho $! > \"$0.pid\"\nwait\n");
  struct Case {
    std::string command;
    std::string printout;
    int writeResult;  // then the close: -1 (key) when the write went, else stopped at once
  };
  const std::vector<Case> cases = {
      {"sleep 1000", kBigPrintout, dosError::kShort},
      {"sleep 1000", "short", dosError::kOk},
      {deaf, "short", dosError::kOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + " / " + std::to_string(c.printout.size()) + " bytes");
    ScopedEnv lpt1("ORVEX_LPT1", "|" + c.command);
    KeyAt key(300ms);
    PrinterDevices devices(&key, PrinterTimes{60s, 300ms});
    int fd = -1;
    ASSERT_EQ(devices.open("LPT1", access::kWrite, fd), 0);
    int actual = 0;
    EXPECT_EQ(devices.write(fd, c.printout.data(), static_cast<int>(c.printout.size()), actual),
              c.writeResult);
    if (c.writeResult == dosError::kOk) {
      EXPECT_EQ(actual, static_cast<int>(c.printout.size()));
      EXPECT_EQ(devices.close(fd), dosError::kShort);
    } else {
      EXPECT_LT(actual, static_cast<int>(c.printout.size()));
      EXPECT_EQ(devices.close(fd, true), dosError::kOk);
    }
    EXPECT_TRUE(noChildren());
  }
  // The deaf script's own child went with its group.
  std::string grandchild = readFileBytes(deaf + ".pid");
  ASSERT_FALSE(grandchild.empty());
  EXPECT_TRUE(test::processEnded(std::stoi(grandchild)));
}

// Without a key: a printer that takes no byte for the stall limit, or a command that has
// its whole printout and does not end within it, is not ready, and the command is stopped.
// A slow printer that keeps taking its printout is never cut off, however long it takes.
TEST(PrinterDevices, StallLimit) {
  TempDir dir;
  const std::string keeps = dir.path() + "/keeps.sh";
  writeScript(keeps, "cat > /dev/null\nsleep 1000\n");
  const std::string slow = dir.path() + "/slow.sh";
  // 64 KiB a tenth of a second: about two seconds for the printout, each pause shorter than
  // the limit.
  writeScript(slow,
              "while :; do head -c 65536 > \"$0.chunk\"; [ -s \"$0.chunk\" ] || exit 0\n"
              "cat \"$0.chunk\" >> \"$0.out\"; sleep 0.1; done\n");
  struct Case {
    std::string command;
    int writeResult;
    int closeResult;
  };
  const std::vector<Case> cases = {
      {"sleep 1000", dosError::kNotReady, dosError::kOk},
      {keeps, dosError::kOk, dosError::kNotReady},
      {slow, dosError::kOk, dosError::kOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ScopedEnv lpt1("ORVEX_LPT1", "|" + c.command);
    KeyAt never(1h);
    PrinterDevices devices(&never, PrinterTimes{600ms, 300ms});
    int fd = -1;
    ASSERT_EQ(devices.open("LPT1", access::kWrite, fd), 0);
    int actual = 0;
    EXPECT_EQ(devices.write(fd, kBigPrintout.data(), static_cast<int>(kBigPrintout.size()), actual),
              c.writeResult);
    EXPECT_EQ(devices.close(fd, c.writeResult != dosError::kOk), c.closeResult);
    EXPECT_TRUE(noChildren());
  }
  EXPECT_EQ(readFileBytes(slow + ".out"), kBigPrintout);
}

// The program's ways out: a command whose port is still open is stopped and reaped when the
// printer devices, or the file services holding them, go.
TEST(PrinterDevices, NoCommandOutlivesItsOwner) {
  TempDir dir;
  ScopedEnv lpt1("ORVEX_LPT1", "|sleep 1000");
  {
    PrinterDevices devices(nullptr, PrinterTimes{60s, 300ms});
    int fd = -1;
    ASSERT_EQ(devices.open("LPT1", access::kWrite, fd), 0);
    ASSERT_FALSE(noChildren());
  }
  EXPECT_TRUE(noChildren());

  DriveMap map;
  map.roots[2] = dir.path();
  bool ok = false;
  auto files = makePosixFiles(map, dir.path(), ok);
  ASSERT_TRUE(ok);
  ASSERT_TRUE(installPrinterDevices(*files, nullptr, PrinterTimes{60s, 300ms}));
  int handle = 0;
  ASSERT_EQ(files->open("PRN", access::kWrite, sharing::kCompatibility, handle), 0);
  ASSERT_FALSE(noChildren());
  files.reset();
  EXPECT_TRUE(noChildren());
}

}  // namespace
}  // namespace orvex
