// Feeds arbitrary bytes to the key decoder in arbitrary pieces and at arbitrary times: it
// must never crash, never hold more than a short tail, and always settle.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using std::chrono::milliseconds;
  if (size == 0) return 0;
  orvex::KeyDecoder decoder(milliseconds(data[0] % 64));
  decoder.setMouseEnabled(data[0] & 0x40);
  orvex::KeyDecoder::TimePoint now{};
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
    orvex::Key key;
    while (decoder.next(key))
      if (key.none()) std::abort();
  }
  decoder.expire(now + milliseconds(5000));
  orvex::Key key;
  while (decoder.next(key)) {
  }
  if (decoder.deadline()) std::abort();
  return 0;
}
