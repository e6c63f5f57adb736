// Feeds arbitrary bytes to the key decoder in arbitrary pieces and at arbitrary times: it
// must never crash, never deliver an empty key, and always settle. The entry point is shared
// with ./test, which replays fuzz/corpus/keys.
#include <cstddef>
#include <cstdint>

#include "support/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return orvex::test::fuzzKeyDecoder(data, size);
}
