// The entry points of the fuzz targets (fuzz/), shared with the test that replays their
// corpus, so that every input kept in fuzz/corpus/ runs in ./test as well.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvex::test {

// A notes file image read as the editor reads it (directory, page count, every entry's block
// recognised and deciphered under several teacher names), then opened, read, saved and read
// again through the file services on a temporary C:; aborts when a saved entry does not read
// back as it was written.
int fuzzNotesFile(const uint8_t* data, size_t size);

// A parameter file read by the start-up reader.
int fuzzParameterFile(const uint8_t* data, size_t size);

// Terminal input for the key decoder: a delay and mouse setting, then pieces of bytes fed
// at times apart; aborts when a key without a code comes out or input stays held at the end.
int fuzzKeyDecoder(const uint8_t* data, size_t size);

}  // namespace orvex::test
