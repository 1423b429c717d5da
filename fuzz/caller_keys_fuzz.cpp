// The caller's key reader of VTKEYS on any bytes, in any pieces, at any pace: the input is a run
// of pieces, each a pause in milliseconds, a length and that many bytes. Every key that comes
// out is one byte other than DEL, or NUL and one of the six cursor-block scan codes or Left and
// Right; the keys are exactly those of an independent reading of the same bytes at the same
// times (escape sequences whole, a sequence cut off by a quiet spell dropped whole); nothing is
// held once the line has been quiet for the sequence wait; no more keys come out than bytes
// went in; and bytes without an escape come out one key each, DEL as Backspace.
#include <string>
#include <vector>

#include "fuzz/support/caller_key_model.h"
#include "fuzz/support/fuzz_support.h"
#include "hostkit/platform/caller_keys.h"

namespace {

using fuzz_support::Check;
using hostkit::platform::CallerKeyReader;

constexpr int64_t kMilli = 1'000'000;

void CheckKey(const std::string& key) {
  if (key.size() == 2) {
    const auto scan = static_cast<unsigned char>(key[1]);
    Check(key[0] == '\0' && scan >= 0x47 && scan <= 0x51 && scan != 0x4A && scan != 0x4C &&
              scan != 0x4E,
          "an extended key is NUL and a cursor-block scan code");
    return;
  }
  Check(key.size() == 1, "a key is one byte or NUL and a scan code");
  Check(key[0] != '\x7f', "DEL never comes out as itself");
}

std::vector<std::string> PlainKeys(std::string_view bytes) {
  std::vector<std::string> keys;
  for (char c : bytes) keys.emplace_back(1, c == '\x7f' ? '\b' : c);
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CallerKeyReader reader;
  fuzz_support::CallerKeyModel model(hostkit::platform::kCallerEscapeWaitNanos,
                                     hostkit::platform::kCallerSequenceWaitNanos,
                                     hostkit::platform::kLongestCallerSequence);
  std::vector<std::string> keys;
  std::string fed;
  int64_t now = 0;
  auto drain = [&] {
    model.Look(now);
    for (std::string key = reader.Next(now); !key.empty(); key = reader.Next(now)) {
      CheckKey(key);
      keys.push_back(key);
    }
  };
  for (size_t at = 0; at + 2 <= size;) {
    now += data[at] * 8 * kMilli;
    const size_t length = data[at + 1];
    at += 2;
    const size_t take = length < size - at ? length : size - at;
    drain();
    // Byte by byte, as the key poll hands them over, with a look after each.
    for (size_t i = 0; i < take; ++i) {
      reader.Add(data[at + i], now);
      model.Byte(data[at + i], now);
      drain();
    }
    fed += fuzz_support::AsText(data + at, take);
    at += take;
  }
  now += hostkit::platform::kCallerSequenceWaitNanos;
  drain();
  Check(!reader.Holding(), "nothing is held once the line has been quiet");
  Check(keys == model.keys(), "the keys are the stream's own, read independently");
  Check(keys.size() <= fed.size(), "no more keys than bytes");
  if (fed.find('\x1b') == std::string::npos) Check(keys == PlainKeys(fed), "plain bytes are keys");
  return 0;
}
