// The key poll's filter on any keys from both sides: a byte of settings (the case rule, whether
// a line is being read, VTKEYS and the viewer's cursor digits), a count of the sysop's keys and
// those keys (NUL and the next byte make an extended one), then the caller's bytes. Every key
// the poll gives is Backspace, Enter, Escape or a printable character, cased as the rule in
// force says; without VTKEYS they are exactly the door keys typed, the sysop's first, each in
// turn; with it they are the door keys of an independent reading of the caller's bytes (whole
// escape sequences, the viewer's cursor digits, a sequence cut off at the end dropped whole),
// the sysop's first. The sysop's F8, Alt-H and Alt-X end the call, and nothing else does.
#include <string>
#include <vector>

#include "fuzz/support/caller_key_model.h"
#include "fuzz/support/fuzz_support.h"
#include "hostkit/call.h"
#include "hostkit/failure.h"
#include "hostkit/input/keys.h"
#include "hostkit/platform/caller_keys.h"
#include "tests/support/fake_platform.h"

namespace {

using fuzz_support::Cased;
using fuzz_support::Check;
using fuzz_support::IsDoorKey;

bool IsEndKey(const std::string& key) {
  return key.size() == 2 && key[0] == '\0' && (key[1] == 0x42 || key[1] == 0x23 || key[1] == 0x2D);
}

// The viewer's keypad digit of a cursor key (Up 8, Down 2, Page Up 9, Page Down 3, Home 7,
// End 1); any other key as it is.
std::string AsDigit(const std::string& key) {
  if (key.size() != 2 || key[0] != '\0') return key;
  static const std::string_view scans = "\x48\x50\x49\x51\x47\x4F";
  const size_t n = scans.find(key[1]);
  return n == std::string_view::npos ? key : std::string(1, "829371"[n]);
}

// The caller's bytes as keys under VTKEYS: all there at once, then a quiet spell longer than
// any wait.
std::vector<std::string> CallerKeysOf(std::string_view bytes) {
  using namespace hostkit::platform;
  fuzz_support::CallerKeyModel model(kCallerEscapeWaitNanos, kCallerSequenceWaitNanos,
                                     kLongestCallerSequence);
  for (char c : bytes) model.Byte(static_cast<uint8_t>(c), 0);
  model.Look(kCallerSequenceWaitNanos);
  return model.keys();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 200) return 0;
  const uint8_t settings = data[0];
  const int16_t rule = static_cast<int16_t>((settings & 3) == 0 ? 1 : (settings & 3) == 1 ? -1 : 0);
  const bool line_active = (settings & 4) != 0;
  const bool vt_keys = (settings & 8) != 0;

  std::vector<std::string> local;
  size_t at = 2;
  for (size_t n = 0; n < data[1] && at < size; ++n) {
    if (data[at] == 0 && at + 1 < size) {
      local.emplace_back(reinterpret_cast<const char*>(data + at), 2);
      at += 2;
    } else {
      local.emplace_back(1, static_cast<char>(data[at++]));
    }
  }
  const std::string caller(reinterpret_cast<const char*>(data + at), size - at);

  testing_support::FakeCall fake;
  fake.MakeRemote();
  auto& call = fake.call();
  auto& door = fake.call();
  // No waits: every key is there at once, and the fake clock only moves when told.
  door.dos.multitasker_present = 0;
  door.time_rules.allowed = hostkit::TimeRules::Seconds{3600};
  call.keys.vt_keys = vt_keys;
  call.keys.cursor_keys_as_digits = (settings & 16) != 0;
  for (const auto& key : local) fake.console().Type(key);
  fake.line().Receive(caller);

  const bool digits = vt_keys && call.keys.cursor_keys_as_digits;
  bool ends = false;
  std::vector<char> expected;
  auto expect = [&](const std::string& typed) {
    const std::string key = digits ? AsDigit(typed) : typed;
    if (key.size() == 1 && IsDoorKey(key[0])) expected.push_back(Cased(key[0], rule));
  };
  for (const auto& key : local) {
    if (IsEndKey(key)) {
      ends = true;
      break;
    }
    expect(key);
  }
  if (!ends) {
    if (vt_keys) {
      for (const auto& key : CallerKeysOf(caller)) expect(key);
    } else {
      for (char c : caller) expect(std::string(1, c));
    }
  }

  std::vector<char> got;
  const size_t polls = local.size() + caller.size() + 4;
  const bool ran = fuzz_support::RunsThrough([&] {
    for (size_t poll = 0; poll < polls; ++poll) {
      door.keys.case_rule = static_cast<hostkit::LetterCase>(rule);
      door.keys.line_input_active = line_active;
      // A lone escape of VTKEYS is a key once the line has been quiet for a while, and a
      // sequence cut off is dropped after a longer one: the last polls see both.
      if (poll >= local.size() + caller.size()) fake.clock().AdvanceSeconds(0.3);
      const std::string key = hostkit::PollKey();
      if (key.empty()) continue;
      Check(key.size() == 1 && IsDoorKey(key[0]), "a key is one door key", key);
      Check(Cased(key[0], rule) == key[0], "the case rule holds", key);
      got.push_back(key[0]);
    }
  });
  Check(ran != ends, "only the sysop's end keys end the call");
  if (!ran) return 0;
  Check(got == expected, "the door keys come in order, the sysop's first",
        std::string(got.begin(), got.end()));
  if (vt_keys) Check(got.size() <= local.size() + caller.size(), "no more keys than bytes");
  return 0;
}
