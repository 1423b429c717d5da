// The local keyboard's decoder on any bytes, in any pieces, at any pace: the input is a run of
// pieces, each a pause in milliseconds, a length and that many bytes. Every key that comes out
// is one the door knows (NUL and a known scan code, or one byte other than NUL and DEL), no
// sequence is held once the keyboard has been quiet for the escape wait, no more keys come out
// than bytes went in, bytes without an escape come out one key each, and every key is exactly
// what an independent reading of the same bytes at the same times gives.
#include <string>
#include <vector>

#include "fuzz/support/fuzz_support.h"
#include "fuzz/support/local_key_model.h"
#include "hostkit/platform/key_decoder.h"

namespace {

using fuzz_support::Check;
using hostkit::platform::KeyDecoder;

constexpr int64_t kMilli = 1'000'000;

// The scan codes the decoder documents: F1-F12, the cursor block, Shift-Tab, Ctrl-2 and the
// Alt-letters and Alt-digits.
bool KnownScan(unsigned char scan) {
  if (scan >= 0x3B && scan <= 0x44) return true;  // F1-F10
  if (scan == 0x85 || scan == 0x86) return true;  // F11, F12
  if (scan >= 0x47 && scan <= 0x53 && scan != 0x4A && scan != 0x4E) return true;
  if (scan == 0x0F || scan == 0x03) return true;
  if (scan >= 0x10 && scan <= 0x19) return true;  // Alt Q-P
  if (scan >= 0x1E && scan <= 0x26) return true;  // Alt A-L
  if (scan >= 0x2C && scan <= 0x32) return true;  // Alt Z-M
  return scan >= 0x78 && scan <= 0x81;            // Alt 1-0
}

// A key is NUL and a known scan code, or one byte that is neither NUL nor DEL.
void CheckKey(const std::string& key) {
  if (key.size() == 2) {
    Check(key[0] == '\0' && KnownScan(static_cast<unsigned char>(key[1])),
          "an extended key is NUL and a known scan code");
    return;
  }
  Check(key.size() == 1, "a key is one byte or NUL and a scan code");
  Check(key[0] != '\0' && key[0] != '\x7f', "a one-byte key is neither NUL nor DEL");
}

// What bytes without an escape become: each byte a key, DEL the backspace, NUL Ctrl-2.
std::vector<std::string> PlainKeys(std::string_view bytes) {
  std::vector<std::string> keys;
  for (char c : bytes) {
    if (c == '\x7f') {
      keys.emplace_back("\b");
    } else if (c == '\0') {
      keys.push_back(std::string{'\0', '\x03'});
    } else {
      keys.emplace_back(1, c);
    }
  }
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KeyDecoder decoder;
  // A held sequence of 32 bytes is noise to the decoder.
  fuzz_support::LocalKeyModel model(hostkit::platform::kEscapeWaitNanos, 32);
  std::vector<std::string> keys;
  std::string fed;
  int64_t now = 0;
  auto drain = [&] {
    model.Look(now);
    for (std::string key = decoder.Next(now); !key.empty(); key = decoder.Next(now)) {
      CheckKey(key);
      keys.push_back(key);
    }
  };
  for (size_t at = 0; at + 2 <= size;) {
    now += data[at] * kMilli;
    const size_t length = data[at + 1];
    at += 2;
    const size_t take = length < size - at ? length : size - at;
    const std::string_view piece = fuzz_support::AsText(data + at, take);
    at += take;
    decoder.Feed(piece, now);
    model.Bytes(piece, now);
    fed += piece;
    drain();
  }
  now += hostkit::platform::kEscapeWaitNanos;
  drain();
  Check(!decoder.Holding(), "nothing is held once the keyboard has been quiet");
  Check(keys == model.keys(), "the keys are the bytes' own, read independently");
  Check(keys.size() <= fed.size(), "no more keys than bytes");
  if (fed.find('\x1b') == std::string::npos) Check(keys == PlainKeys(fed), "plain bytes are keys");
  return 0;
}
