// The file services: DOS names (drive letter, "\" folders, 8.3 names) mapped onto host
// folders, 16-bit handles and integer error words. Nothing here throws.
//
// Error words: 0 success, -1 short transfer / end of file, else the DOS error number:
// 2 file not found, 3 path not found, 4 too many open files, 5 access denied, 15 invalid
// drive, 19 write-protected, 21 not ready, 29 write fault, 30 read fault, 32 sharing
// violation, 33 lock violation, 39 disk full, 80 file exists; also 6 invalid handle, 17 not the same drive,
// 18 no more files (a search found nothing more), 31 general failure.
#pragma once

#include <cstdint>
#include <string>

namespace orvex {

namespace dosError {
constexpr int kOk = 0;
constexpr int kShort = -1;
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kTooManyOpen = 4;
constexpr int kAccessDenied = 5;
constexpr int kInvalidHandle = 6;
constexpr int kInvalidDrive = 15;
constexpr int kNotSameDevice = 17;
constexpr int kNoMoreFiles = 18;
constexpr int kWriteProtected = 19;
constexpr int kNotReady = 21;
constexpr int kWriteFault = 29;
constexpr int kReadFault = 30;
constexpr int kGeneralFailure = 31;
constexpr int kSharingViolation = 32;
constexpr int kLockViolation = 33;
constexpr int kDiskFull = 39;
constexpr int kFileExists = 80;
}  // namespace dosError

namespace access {
constexpr int kRead = 0;
constexpr int kWrite = 1;
constexpr int kReadWrite = 2;
}  // namespace access

namespace sharing {
constexpr int kCompatibility = 0;
constexpr int kDenyAll = 1;
constexpr int kDenyWrite = 2;
constexpr int kDenyRead = 3;
constexpr int kDenyNone = 4;
}  // namespace sharing

namespace fileAttr {
constexpr int kNormal = 0;
constexpr int kReadOnly = 1;
constexpr int kHidden = 2;
constexpr int kSystem = 4;
constexpr int kFolder = 16;  // search attribute: folders too
constexpr int kArchive = 32;
// Not a DOS attribute: a file that create or createNew makes new gets no access for other
// users (0660 less the umask instead of 0666 less the umask). Notes files are made so.
constexpr int kNoAccessForOthers = 0x100;
// Not a DOS attribute: a file made new that only its owner may read or write (0600), for
// text kept outside its enciphered home (a recovery file of notes).
constexpr int kOwnerOnly = 0x200;
}  // namespace fileAttr

class Files {
 public:
  virtual ~Files() = default;

  // -1 (true) when the file opens for reading with deny-none sharing, else 0.
  virtual bool exists(const std::string& name) = 0;
  virtual int open(const std::string& name, int accessMode, int sharingMode, int& handle) = 0;
  virtual int create(const std::string& name, int attributes, int& handle) = 0;
  // Creates a file that must not exist yet, for reading and writing: 80 (file exists) when
  // the name is there as anything at all, a symbolic link included, which stays untouched;
  // never opens or cuts what an existing name leads to.
  virtual int createNew(const std::string& name, int attributes, int& handle) = 0;
  virtual void close(int handle) = 0;
  // Closes like close and reports what the device said at the end (a print command that
  // failed or exited non-zero: 29 write fault); 0 for ordinary files.
  virtual int closeReporting(int handle) {
    close(handle);
    return dosError::kOk;
  }
  // Closes at once, for an output the user ended (a printout stopped by a key): a print
  // command is stopped instead of waited for. Like close for files.
  virtual void closeStopping(int handle) { close(handle); }
  // count 0 does nothing and leaves actual unchanged (returns 0).
  virtual int readBlock(int handle, void* data, int count, int& actual) = 0;
  // A printer port that is slow to take the data is waited for while the keyboard is
  // watched: -1 (short) when a key came first (the key is left waiting), 21 (not ready)
  // when the printer took nothing for a long while.
  virtual int writeBlock(int handle, const void* data, int count, int& actual) = 0;
  // Position counted from 1 (position 1 is the first byte).
  virtual void seek(int handle, int32_t position) = 0;
  // Current position counted from 1.
  virtual int32_t tell(int handle) = 0;
  // The file's length; moves the position to the end.
  virtual int32_t endPosition(int handle) = 0;
  // The file's length (0 when unknown); position unchanged.
  virtual int32_t fileLength(int handle) = 0;
  // Moves to position (counted from 0) and ends the file there.
  virtual int truncate(int handle, int32_t position) = 0;
  // Puts the file's data on the disk (fsync).
  virtual int flush(int handle) = 0;
  // Waits for an exclusive lock over length bytes from offset (counted from 0; the range may
  // lie beyond the end of the file and beyond any 32-bit position). The lock belongs to the
  // handle: every other handle, of this process or another, waits for it until unlockRegion
  // or close. 33 (lock violation) when it cannot be had. Data stays readable and writable
  // through other handles meanwhile: the lock only orders those who take it.
  virtual int lockRegion(int handle, int64_t offset, int64_t length) = 0;
  // Gives up a lock taken by lockRegion (closing the handle gives it up too).
  virtual void unlockRegion(int handle, int64_t offset, int64_t length) = 0;
  virtual int remove(const std::string& name) = 0;
  // A rename over an existing file replaces it in one step, and the file that takes its place
  // takes its mode, owner and group (where allowed), ACLs and extended attributes.
  virtual int rename(const std::string& oldName, const std::string& newName) = 0;
  virtual int findFirst(const std::string& pattern, int attributes) = 0;
  virtual int findNext() = 0;
  // Name of the entry just found ("NAME.EXT", at most 12 characters).
  virtual std::string foundName() = 0;
  virtual void selectDrive(const std::string& text) = 0;
  virtual int changeFolder(const std::string& text) = 0;
  virtual int driveTest(const std::string& text) = 0;
  // Free bytes on the drive of the text's first letter (current drive when empty); -1 when
  // the drive does not exist.
  virtual int64_t freeSpace(const std::string& text) = 0;
  virtual void setAttributes(const std::string& name, int attributes) = 0;
  // "C:\FOLDER\SUB" (drive, colon, full current folder).
  virtual std::string currentFolder() = 0;
  // Host path of a DOS name (for a child program); empty when it cannot be resolved.
  virtual std::string hostPath(const std::string& name) = 0;

  // Built on the services above (so a fault injector sees their calls).
  int writeText(int handle, const std::string& text, int& actual);
  // Reads one line into a window of buffer.size() bytes (see files.cpp); buffer's size is
  // the window and stays unchanged; length gets the line's length.
  int readLine(int handle, std::string& buffer, int& length);
};

// The DOS device a name stands for, as the file services open it: the name's last part
// (after a drive "X:" and any "\" or "/" folders), up to its first ".", in upper case and
// without trailing blanks, when that is NUL, CON, AUX, PRN, LPT1-LPT9 or COM1-COM9; "" for
// any other name (a file).
std::string deviceNameOf(const std::string& name);

// Port 1-9 of a printer device as deviceNameOf gives it: "LPT1".."LPT9", or "PRN" (port 1);
// 0 for any other name.
int printerPortOf(const std::string& deviceName);

// What an error word means, in a few words for a message ("access denied", "disk full").
std::string errorWordText(int error);

}  // namespace orvex
