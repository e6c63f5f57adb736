// Host facts and outside programs.
#pragma once

#include <string>

namespace orvex {

class Machine {
 public:
  virtual ~Machine() = default;
  // Runs a child program in the terminal and returns when it ended: nonzero when it ran,
  // 0 when it could not be started. pushedKeys are typed into it first.
  virtual int runChild(const std::string& programPath, const std::string& arguments,
                       const std::string& pushedKeys) = 0;
};

}  // namespace orvex
