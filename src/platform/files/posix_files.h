// The file services over POSIX folders: drive letters map to host folders.
//
// Names resolve folder by folder inside the drive's folder, without regard to case (an exact
// match wins); new files and folders take the name as written. ".." stops at the drive's
// folder, so a name can never climb out of it. Every file and folder is opened beneath the
// drive's folder (beneath.h): a symbolic link is followed only while it stays inside, and a
// name that would lead out is refused (5, access denied). Removing or renaming a link acts
// on the link itself. See docs/file-safety.md.
//
// Sharing modes hold between processes and between handles of one process: each handle takes
// open-file-description locks on reserved bytes far beyond any file data.
//
// Device names (NUL, CON, AUX, PRN, LPT1-LPT9, COM1-COM9, with any extension, in any folder)
// are devices: NUL is a sink (writes succeed, reads meet the end of file); the others go to
// the device opener, and without one they are not ready (error 21).
#pragma once

#include <sys/types.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "platform/files/files.h"

namespace orvex {

// Opens a printer or serial device: deviceName is the name upper-cased without folder or
// extension ("LPT1", "PRN", "COM2", "AUX", "CON"); accessMode as for open. Returns an error
// word; on 0, fd is an open descriptor that the file services own from then on.
using DeviceOpener = std::function<int(const std::string& deviceName, int accessMode, int& fd)>;
// Closes a descriptor that the opener gave (reaping a print command, say); without one the
// descriptor is simply closed.
using DeviceCloser = std::function<void(const std::string& deviceName, int fd)>;
// Like DeviceCloser, and reports what the device said when it was closed: an error word (a
// print command that failed: 29 write fault), which Files::closeReporting returns. Used
// instead of the plain closer when set.
// stopNow: the output was ended by the user (Files::closeStopping), or the files are going
// away: a print command is stopped rather than waited for.
using ReportingDeviceCloser =
    std::function<int(const std::string& deviceName, int fd, bool stopNow)>;
// Writes to a descriptor that the opener gave, as writeBlock does (a printer that is slow to
// take its data is waited for without blocking the program).
using DeviceWriter = std::function<int(const std::string& deviceName, int fd, const void* data,
                                       int count, int& actual)>;

struct DriveMap {
  // Host folder of each drive A-Z; empty = the drive does not exist.
  std::array<std::string, 26> roots;
  // ORVEX_DRIVE_A .. ORVEX_DRIVE_Z; C: is "/" unless set.
  static DriveMap fromEnvironment();
  DeviceOpener deviceOpener;
  DeviceCloser deviceCloser;
  ReportingDeviceCloser reportingDeviceCloser;
  DeviceWriter deviceWriter;
};

// Files over the mapped folders. The current drive and folder start from hostWorkingFolder
// (the mapped drive whose folder holds it, longest match). ok is false when no drive holds it.
std::unique_ptr<Files> makePosixFiles(const DriveMap& drives, const std::string& hostWorkingFolder,
                                      bool& ok);

// Installs the device opener (and closer) on files made by makePosixFiles; false when files
// is some other implementation.
bool setDeviceOpener(Files& files, DeviceOpener opener, DeviceCloser closer = nullptr);
// Reads the whole of a host file for a look from outside the editor: opened read-only with
// deny-none sharing (so an editor or host that holds it keeps working, and can open it
// while it is read), never written. An error word: 0, or 32 when an open that denies reading
// holds it, 5 for a folder or device, 2 for a missing file.
int readHostFileShared(const std::string& hostPath, std::string& bytes);

// Installs the reporting closer on files made by makePosixFiles; false for other files.
bool setReportingDeviceCloser(Files& files, ReportingDeviceCloser closer);
// Installs the device writer on files made by makePosixFiles; false for other files.
bool setDeviceWriter(Files& files, DeviceWriter writer);

// write() on a device that may be a pipe to a command that has ended: EPIPE, never SIGPIPE.
ssize_t writeWithoutSigpipe(int fd, const void* data, size_t count);

}  // namespace orvex
