/*
 * Wraps another Files, inner_, for tests. Each service call is first recorded by name in calls and
 * passed through enter, which may hand back an error word queued by failNth, failNext or failFrom.
 * On 0 the call goes on to inner_. Queued faults are checked in queue order on every call. A
 * one-time fault is erased once delivered; a lasting one stays until clear.
 */
#include "platform/faulty_files.h"

#include <algorithm>

namespace orvex {

// An empty service aims the fault at every service, and skip n-1 lets n-1 aimed calls pass. So
// failNth(3, 29) fails the third call from now with 29 if that call can fail, or else the next
// call that can. An n of 0 or below acts as 1.
void FaultyFiles::failNth(int n, int error) { faults_.push_back(Fault{"", error, std::max(n - 1, 0), false}); }

void FaultyFiles::failNext(const std::string& service, int error, int skip) {
  faults_.push_back(Fault{service, error, std::max(skip, 0), false});
}

void FaultyFiles::failFrom(const std::string& service, int error) {
  faults_.push_back(Fault{service, error, 0, true});
}

void FaultyFiles::clear() { faults_.clear(); }

// Counts recorded calls by exact service name; close and closeReporting both record as "close".
int FaultyFiles::count(const std::string& service) const {
  return static_cast<int>(std::count(calls.begin(), calls.end(), service));
}

// Every aimed fault with skips left spends one on this call, whether or not the call can fail. Of
// the faults that are due, only the first in queue order is delivered, so two due faults fail two
// successive calls.
int FaultyFiles::enter(const char* service, bool canFail) {
  calls.emplace_back(service);
  int error = 0;
  for (auto it = faults_.begin(); it != faults_.end();) {
    Fault& f = *it;
    bool aimed = f.service.empty() || f.service == service;
    if (!aimed) {
      ++it;
      continue;
    }
    if (f.skip > 0) {
      --f.skip;
      ++it;
      continue;
    }
    // A fault that is due waits for a call that can fail.
    if (!canFail || error != 0) {
      ++it;
      continue;
    }
    error = f.error;
    ++faultsDelivered;
    // A lasting fault keeps failing every later failable call aimed at it.
    if (f.lasting) ++it;
    else it = faults_.erase(it);
  }
  return error;
}

bool FaultyFiles::exists(const std::string& name) {
  if (enter("exists", true)) return false;
  return inner_.exists(name);
}

int FaultyFiles::open(const std::string& name, int accessMode, int sharingMode, int& handle) {
  if (int e = enter("open", true)) return e;
  return inner_.open(name, accessMode, sharingMode, handle);
}

int FaultyFiles::create(const std::string& name, int attributes, int& handle) {
  if (int e = enter("create", true)) return e;
  return inner_.create(name, attributes, handle);
}

int FaultyFiles::createNew(const std::string& name, int attributes, int& handle) {
  if (int e = enter("createNew", true)) return e;
  return inner_.createNew(name, attributes, handle);
}

void FaultyFiles::close(int handle) {
  // close is recorded and counts down skips but never fails; a fault that is due waits for a later
  // call that can fail.
  enter("close", false);
  inner_.close(handle);
}

int FaultyFiles::closeReporting(int handle) {
  enter("close", false);
  return inner_.closeReporting(handle);
}

int FaultyFiles::readBlock(int handle, void* data, int count, int& actual) {
  if (int e = enter("readBlock", true)) {
    // Leaves actual alone for count 0, keeping the rule that such a read changes nothing.
    if (count > 0) actual = 0;
    return e;
  }
  return inner_.readBlock(handle, data, count, actual);
}

int FaultyFiles::writeBlock(int handle, const void* data, int count, int& actual) {
  if (int e = enter("writeBlock", true)) {
    actual = 0;
    return e;
  }
  return inner_.writeBlock(handle, data, count, actual);
}

void FaultyFiles::seek(int handle, int32_t position) {
  enter("seek", false);
  inner_.seek(handle, position);
}

int32_t FaultyFiles::tell(int handle) {
  enter("tell", false);
  return inner_.tell(handle);
}

int32_t FaultyFiles::endPosition(int handle) {
  enter("endPosition", false);
  return inner_.endPosition(handle);
}

int32_t FaultyFiles::fileLength(int handle) {
  // With no error word to return, a fault gives 0, the value for an unknown length.
  if (enter("fileLength", true)) return 0;
  return inner_.fileLength(handle);
}

int FaultyFiles::truncate(int handle, int32_t position) {
  if (int e = enter("truncate", true)) return e;
  return inner_.truncate(handle, position);
}

int FaultyFiles::flush(int handle) {
  if (int e = enter("flush", true)) return e;
  return inner_.flush(handle);
}

int FaultyFiles::remove(const std::string& name) {
  if (int e = enter("remove", true)) return e;
  return inner_.remove(name);
}

int FaultyFiles::rename(const std::string& oldName, const std::string& newName) {
  if (int e = enter("rename", true)) return e;
  return inner_.rename(oldName, newName);
}

int FaultyFiles::findFirst(const std::string& pattern, int attributes) {
  if (int e = enter("findFirst", true)) return e;
  return inner_.findFirst(pattern, attributes);
}

int FaultyFiles::findNext() {
  if (int e = enter("findNext", true)) return e;
  return inner_.findNext();
}

std::string FaultyFiles::foundName() {
  enter("foundName", false);
  return inner_.foundName();
}

void FaultyFiles::selectDrive(const std::string& text) {
  enter("selectDrive", false);
  inner_.selectDrive(text);
}

int FaultyFiles::changeFolder(const std::string& text) {
  if (int e = enter("changeFolder", true)) return e;
  return inner_.changeFolder(text);
}

int FaultyFiles::driveTest(const std::string& text) {
  if (int e = enter("driveTest", true)) return e;
  return inner_.driveTest(text);
}

int64_t FaultyFiles::freeSpace(const std::string& text) {
  // A fault reads as a drive that does not exist. The override replaces only a real answer, so a
  // missing drive still gives -1.
  if (enter("freeSpace", true)) return -1;
  int64_t real = inner_.freeSpace(text);
  if (freeSpaceOverride && real >= 0) return *freeSpaceOverride;
  return real;
}

void FaultyFiles::setAttributes(const std::string& name, int attributes) {
  enter("setAttributes", false);
  inner_.setAttributes(name, attributes);
}

std::string FaultyFiles::currentFolder() {
  enter("currentFolder", false);
  return inner_.currentFolder();
}

std::string FaultyFiles::hostPath(const std::string& name) {
  enter("hostPath", false);
  return inner_.hostPath(name);
}

}  // namespace orvex
