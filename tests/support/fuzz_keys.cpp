// The key decoder's fuzz entry: arbitrary bytes in arbitrary pieces at arbitrary times.
#include <cstdlib>
#include <string_view>

#include "platform/terminal/key_decoder.h"
#include "support/fuzz_entries.h"

namespace orvex::test {

int fuzzKeyDecoder(const uint8_t* data, size_t size) {
  using std::chrono::milliseconds;
  if (size == 0) return 0;
  KeyDecoder decoder(milliseconds(data[0] % 64));
  decoder.setMouseEnabled(data[0] & 0x40);
  KeyDecoder::TimePoint now{};
  size_t i = 1;
  while (i < size) {
    // Each piece: a length byte, a delay byte, then the bytes.
    size_t length = data[i] % 32;
    milliseconds delay(i + 1 < size ? data[i + 1] : 0);
    i += 2;
    if (i > size) break;
    length = length < size - i ? length : size - i;
    decoder.feed(std::string_view(reinterpret_cast<const char*>(data + i), length), now);
    i += length;
    now += delay;
    decoder.expire(now);
    Key key;
    while (decoder.next(key))
      if (key.none()) std::abort();  // every key delivered is a key
  }
  decoder.expire(now + milliseconds(5000));
  Key key;
  while (decoder.next(key)) {
  }
  if (decoder.deadline()) std::abort();  // nothing is held once the input is quiet
  return 0;
}

}  // namespace orvex::test
