// Printing to a real CUPS queue: a private scheduler with its own configuration, socket and
// spool in a temporary folder, whose one queue (the default) hands each job to a backend
// that writes it to a file. ORVEX_LPT1 is unset, so LPT1 goes through `lp`.
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "output/output_fixture.h"
#include "output/printing.h"
#include "output/test_env.h"
#include "platform/devices/printer_devices.h"

namespace orvex {
namespace {

using namespace std::chrono_literals;

// The test is skipped when either program is missing or not executable.
const char* const kCupsd = "/usr/sbin/cupsd";
const char* const kCupsExec = "/usr/lib/cups/daemon/cups-exec";

// True only when a listener accepts a stream connection on the Unix socket at this path.
bool canConnect(const std::string& socketPath) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address {};
  address.sun_family = AF_UNIX;
  // The address is zero-filled and at most sizeof sun_path - 1 bytes are copied, so the path
  // always ends in a zero byte, cut short if too long.
  socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

// A scheduler of our own, stopped when the test ends.
class PrivateCups {
 public:
  explicit PrivateCups(const std::string& root) : root_(root) {
    namespace fs = std::filesystem;
    // The folders the configuration files below point to, all under one root.
    for (const char* sub : {"etc", "state", "cache", "spool", "tmp", "log", "out",
                            "bin/backend", "bin/daemon", "bin/filter"})
      fs::create_directories(root + "/" + sub);
    // The jobs' backend runs as the scheduler's own user: it must reach the output folder.
    ::chmod(root.c_str(), 0755);
    ::chmod((root + "/out").c_str(), 0777);
    // The scheduler expects cups-exec in its ServerBin daemon folder, which here is under the
    // root.
    fs::create_symlink(kCupsExec, root + "/bin/daemon/cups-exec");
    // With no arguments the backend reports its device for discovery; otherwise it writes the job
    // to the path after "capture:" in DEVICE_URI, taking the job from the file in its sixth
    // argument or else from standard input.
    test::writeScript(root + "/bin/backend/capture",
                      "if [ $# -eq 0 ]; then echo 'direct capture \"Unknown\" \"Capture\"'; exit 0; fi\n"
                      "out=\"${DEVICE_URI#capture:}\"\n"
                      "if [ -n \"$6\" ]; then cat \"$6\" > \"$out\"; else cat > \"$out\"; fi\n");
    // The scheduler listens only on the socket under the root, with browsing and the web interface
    // off.
    test::writeFileBytes(root + "/etc/cupsd.conf",
                         "LogLevel warn\nListen " + socket() +
                             "\nBrowsing No\nWebInterface No\n"
                             "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                             "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                             "</Policy>\n");
    test::writeFileBytes(root + "/etc/cups-files.conf",
                         "ServerRoot " + root + "/etc\nServerBin " + root + "/bin\nStateDir " +
                             root + "/state\nCacheDir " + root + "/cache\nRequestRoot " + root +
                             "/spool\nTempDir " + root + "/tmp\nErrorLog " + root +
                             "/log/error_log\nAccessLog " + root + "/log/access_log\nPageLog " +
                             root + "/log/page_log\nPrintcap " + root + "/printcap\n");
    // One queue, "orvex", set as the default, whose device URI points the capture backend at
    // output().
    test::writeFileBytes(root + "/etc/printers.conf",
                         "<DefaultPrinter orvex>\nInfo orvex test queue\n"
                         "MakeModel Local Raw Printer\nDeviceURI capture:" + output() +
                             "\nState Idle\nAccepting Yes\nShared No\n</DefaultPrinter>\n");
  }
  ~PrivateCups() {
    // Only a scheduler still running is stopped; it is then waited for so no zombie is left.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  // Starts the scheduler; false when it does not answer within a few seconds.
  bool start() {
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setsid();
      std::string log = root_ + "/log/stdout";
      FILE* out = std::freopen(log.c_str(), "w", stdout);
      if (out) ::dup2(::fileno(out), 2);
      std::string conf = root_ + "/etc/cupsd.conf", files = root_ + "/etc/cups-files.conf";
      ::execl(kCupsd, kCupsd, "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr);
      ::_exit(127);
    }
    // Polls every 50 ms for up to 5 seconds; a scheduler that exits early is reaped and pid_
    // cleared so the destructor sends no signal.
    for (auto waited = 0ms; waited < 5000ms; waited += 50ms) {
      if (canConnect(socket())) return true;
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
      }
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }
  std::string socket() const { return root_ + "/cups.sock"; }
  std::string output() const { return root_ + "/out/printout"; }
  std::string log() const {
    return test::readFileBytes(root_ + "/log/stdout") + test::readFileBytes(root_ + "/log/error_log");
  }

 private:
  std::string root_;
  pid_t pid_ = -1;
};

TEST(PrintingToCups, DefaultPrinterThroughLp) {
  if (::access(kCupsd, X_OK) != 0) GTEST_SKIP() << "no CUPS scheduler at " << kCupsd;
  if (::access(kCupsExec, X_OK) != 0) GTEST_SKIP() << "no " << kCupsExec;
  // The test needs LPT1 to be routed to a command, which the header comment says is lp.
  if (printerRoute(1).kind != PrinterRoute::Kind::Command) GTEST_SKIP() << "no lp command on PATH";
  test::TempDir root;
  PrivateCups cups(root.path());
  if (!cups.start()) GTEST_SKIP() << "the CUPS scheduler did not start:\n" << cups.log();
  // CUPS_SERVER sends lp to the private scheduler, and unsetting ORVEX_LPT1 keeps LPT1 on the lp
  // route.
  test::ScopedEnv server("CUPS_SERVER", cups.socket());
  test::ScopedEnv lpt1("ORVEX_LPT1", std::nullopt);

  test::OutputRun r;
  ASSERT_TRUE(installPrinterDevices(*r.fp.files));
  r.run.settings.printerPort = 1;
  // This init string must come first in the printed bytes.
  r.run.settings.printerInit = "\x1b" "E";
  r.run.printerName = "LPT1";
  std::vector<std::string> lines = {"", "Dear parents,", "", "Term report \xfa ready."};
  r.fp.keyboard.type("<Enter>");
  int key = 0;
  PrintChannel channel;
  prepareToPrint(r.run, key, Nlq::NoCode, channel);
  ASSERT_TRUE(channel.open());
  printDocument(r.run, channel, lines, false, 0, 0, 3);
  EXPECT_FALSE(r.shown("PRINT"));  // neither error alert

  // The init string, three blank lines, the page header and two more line ends come first; each
  // text line follows, indented seven spaces, with CR LF line ends.
  const std::string expected = "\x1b" "E\r\n\r\n\r\n" + pageHeader(1, 1) + "\r\n\r\n" +
                               "       Dear parents,\r\n\r\n       Term report \xfa ready.\r\n";
  std::string printed;
  // The job reaches the backend asynchronously, so the output file is read again every 50 ms for
  // up to 10 seconds.
  for (auto waited = 0ms; waited < 10000ms && printed != expected; waited += 50ms) {
    std::this_thread::sleep_for(50ms);
    printed = test::readFileBytes(cups.output());
  }
  // On a mismatch the scheduler's logs are shown with the failure.
  EXPECT_EQ(printed, expected) << cups.log();
}

}  // namespace
}  // namespace orvex
