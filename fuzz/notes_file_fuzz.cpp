// libFuzzer target: notes file images (directory, page count, entry blocks, the cipher).
#include "support/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return orvex::test::fuzzNotesFile(data, size);
}
