// Test equipment: a file service that wraps another and makes chosen calls fail, and keeps a
// log of every call (service names in order) so that a test can count file operations.
//
// A failed call reaches the wrapped service not at all: a failed readBlock or writeBlock
// moves no bytes (actual 0; but see failNextWriteAfter), a failed open or create gives no
// handle. Services that report no error (close, seek, tell, endPosition, selectDrive,
// setAttributes, foundName, currentFolder, hostPath, unlockRegion) are never failed: a fault
// aimed at one of them waits for the next call that can fail. exists fails as false,
// fileLength as 0, freeSpace as -1.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/files.h"

namespace orvex {

class FaultyFiles : public Files {
 public:
  explicit FaultyFiles(Files& inner) : inner_(inner) {}

  // The n-th call from now (1 = the very next one), counting every service, fails.
  void failNth(int n, int error);
  // The next call of `service` ("writeBlock", "open", ...) after `skip` calls of it fails.
  void failNext(const std::string& service, int error, int skip = 0);
  // The next writeBlock (after `skip` of them) moves only its first `bytes` bytes (fewer when
  // it has fewer) and then fails with error: a write cut short, as on a disk that filled up.
  void failNextWriteAfter(int bytes, int error, int skip = 0);
  // Every call of `service` ("" = of every service that can fail) fails until clear().
  void failFrom(const std::string& service, int error);
  // Drops every pending fault (the log stays).
  void clear();

  // When set, freeSpace answers this for every existing drive.
  std::optional<int64_t> freeSpaceOverride;

  // Names of the services called, in order; and how many faults were delivered.
  std::vector<std::string> calls;
  int faultsDelivered = 0;
  int count(const std::string& service) const;

  bool exists(const std::string& name) override;
  int open(const std::string& name, int accessMode, int sharingMode, int& handle) override;
  int create(const std::string& name, int attributes, int& handle) override;
  int createNew(const std::string& name, int attributes, int& handle) override;
  void close(int handle) override;
  int closeReporting(int handle) override;
  void closeStopping(int handle) override;
  int readBlock(int handle, void* data, int count, int& actual) override;
  int writeBlock(int handle, const void* data, int count, int& actual) override;
  void seek(int handle, int32_t position) override;
  int32_t tell(int handle) override;
  int32_t endPosition(int handle) override;
  int32_t fileLength(int handle) override;
  int truncate(int handle, int32_t position) override;
  int flush(int handle) override;
  int lockRegion(int handle, int64_t offset, int64_t length) override;
  void unlockRegion(int handle, int64_t offset, int64_t length) override;
  int remove(const std::string& name) override;
  int rename(const std::string& oldName, const std::string& newName) override;
  int findFirst(const std::string& pattern, int attributes) override;
  int findNext() override;
  std::string foundName() override;
  void selectDrive(const std::string& text) override;
  int changeFolder(const std::string& text) override;
  int driveTest(const std::string& text) override;
  int64_t freeSpace(const std::string& text) override;
  void setAttributes(const std::string& name, int attributes) override;
  std::string currentFolder() override;
  std::string hostPath(const std::string& name) override;

 private:
  struct Fault {
    std::string service;  // "" = any service that can fail
    int error = 0;
    int skip = 0;         // calls (of the service, or of all services) to let through first
    bool lasting = false;
    int bytesFirst = -1;  // writeBlock: bytes moved before failing (-1: none)
  };
  // Logs the call; returns the error word to fail it with, or 0. bytesFirst gets the
  // delivered fault's bytesFirst.
  int enter(const char* service, bool canFail, int* bytesFirst = nullptr);

  Files& inner_;
  std::vector<Fault> faults_;
};

}  // namespace orvex
