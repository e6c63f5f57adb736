// libFuzzer target: the parameter file the host writes.
#include "support/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return orvex::test::fuzzParameterFile(data, size);
}
