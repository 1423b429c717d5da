// Start-up's environment and the local screen's owner on any values: the input is NUL-separated
// parts, the values of NODE, DRIVE, DIRECTORY, FOSSIL, PORT and IRQ (a part that is the single
// byte 0xFF leaves the variable unset), a path with placeholders, and the command line's
// arguments separated by line feeds. The numbers are the decimal number at the start of the
// text (blanks and tabs skipped, a sign, a fraction), rounded half to even, or the door's
// overflow failure at its variable's place when the field cannot hold them; FOSSIL is 0 or 1;
// the placeholders are each value, in order; and the screen's owner read ahead from the
// arguments is what the transport words give, the last one winning.
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_support.h"
#include "hostkit/call.h"
#include "hostkit/failure.h"
#include "hostkit/startup/command_line.h"
#include "hostkit/startup/console_owner.h"
#include "hostkit/startup/start_inputs.h"

namespace {

using fuzz_support::Check;
using hostkit::ConsoleOwner;

constexpr const char* kNames[6] = {"NODE", "DRIVE", "DIRECTORY", "FOSSIL", "PORT", "IRQ"};
constexpr int32_t kNumberPlaces[3] = {60910, 60911, 60912};

// The number rule stated afresh: nothing when the field cannot hold it.
std::optional<int64_t> Number(std::string_view text, int64_t low, int64_t high) {
  size_t at = text.find_first_not_of(" \t");
  if (at == std::string_view::npos) return 0;
  std::string number;
  if (text[at] == '-' || text[at] == '+') number += text[at++];
  bool digits = false;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, digits = true)
    number += text[at];
  if (at < text.size() && text[at] == '.') {
    number += '.';
    for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, digits = true)
      number += text[at];
  }
  if (!digits) return 0;
  const double rounded = std::nearbyint(std::strtod(number.c_str(), nullptr));
  if (!(rounded >= static_cast<double>(low) && rounded <= static_cast<double>(high)))
    return std::nullopt;
  return static_cast<int64_t>(rounded);
}

std::string Replaced(std::string text, const std::string& search, const std::string& value) {
  std::string out;
  size_t from = 0;
  for (size_t at; (at = text.find(search, from)) != std::string::npos; from = at + search.size())
    out += text.substr(from, at - from) + value;
  return out + text.substr(from);
}

void CheckEnvironment(const std::vector<std::optional<std::string>>& values, std::string path) {
  for (size_t i = 0; i < 6; ++i) {
    if (values[i]) {
      setenv(kNames[i], values[i]->c_str(), 1);
    } else {
      unsetenv(kNames[i]);
    }
  }
  hostkit::StartInputs inputs;
  hostkit::Call door;
  door.settings.com_port = 11;
  door.dos.com_irq = 12;
  door.dos.use_fossil = 13;
  std::optional<int32_t> failed_at;
  try {
    hostkit::ReadEnvironment(inputs, door);
  } catch (const hostkit::DoorFailure& failure) {
    failed_at = failure.location;
  }
  // FOSSIL, PORT and IRQ are read in this order; the first that does not fit fails.
  std::optional<int32_t> expected_failure;
  int64_t got[3] = {door.dos.use_fossil, door.settings.com_port, door.dos.com_irq};
  int64_t want[3] = {13, 11, 12};
  for (size_t i = 0; i < 3 && !expected_failure; ++i) {
    if (!values[3 + i]) continue;
    const auto n = Number(*values[3 + i], -32768, 32767);
    if (!n) {
      expected_failure = kNumberPlaces[i];
      break;
    }
    want[i] = *n;
  }
  Check(failed_at == expected_failure, "a number too large fails at its variable's place");
  if (failed_at) return;
  if (want[0] != 0) want[0] = 1;
  for (size_t i = 0; i < 3; ++i) Check(got[i] == want[i], "FOSSIL, PORT and IRQ are their numbers");
  Check(inputs.NodeEnv == values[0].value_or("") && inputs.DriveEnv == values[1].value_or("") &&
            inputs.DirectoryEnv == values[2].value_or(""),
        "NODE, DRIVE and DIRECTORY are kept as they are");
  std::string expected = Replaced(path, "%NODE%", inputs.NodeEnv);
  expected = Replaced(expected, "%DRIVE%", inputs.DriveEnv);
  expected = Replaced(expected, "%DIRECTORY%", inputs.DirectoryEnv);
  Check(hostkit::ReplacePathPlaceholders(path, inputs) == expected,
        "each placeholder becomes its value, in order", expected);
}

// The owner from the words alone: the last transport word wins, LOCAL means no drop file, and
// a number that fails stops the reading (nothing is known then).
ConsoleOwner ExpectedOwner(const std::vector<std::string>& args) {
  hostkit::StartInputs inputs;
  hostkit::SplitCommandLine(args, inputs);
  if (inputs.CommandWordCount == 0) return ConsoleOwner::kSysop;
  enum { kNone, kStdio, kSocket } transport = kNone;
  bool drop_file = true;
  for (int i = 1; i <= inputs.CommandWordCount; ++i) {
    const std::string& word = inputs.CommandWords[static_cast<size_t>(i)];
    const auto value = [&](size_t prefix) { return std::string_view(word).substr(prefix); };
    if (word == "LOCAL") {
      drop_file = false;
      transport = kNone;
    } else if (word == "STDIO") {
      transport = kStdio;
    } else if (word.starts_with("SOCKET:")) {
      if (!Number(value(7), INT32_MIN, INT32_MAX)) return ConsoleOwner::kNotKnown;
      transport = kSocket;
    } else if (word.starts_with("PORT:")) {
      const auto port = Number(value(5), -32768, 32767);
      if (!port) return ConsoleOwner::kNotKnown;
      if (*port == 0) transport = kNone;
    } else if (word.starts_with("SECS:")) {
      if (!Number(value(5), INT32_MIN, INT32_MAX)) return ConsoleOwner::kNotKnown;
    } else if (word.starts_with("IRQ:") || word.starts_with("NODE:") ||
               word.starts_with("MAXMINS:")) {
      if (!Number(value(word.find(':') + 1), -32768, 32767)) return ConsoleOwner::kNotKnown;
    }
  }
  if (transport == kStdio) return ConsoleOwner::kCaller;
  if (transport == kSocket || !drop_file) return ConsoleOwner::kSysop;
  return ConsoleOwner::kNotKnown;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parts = fuzz_support::SplitAt(fuzz_support::AsText(data, size), '\0', 8);
  std::vector<std::optional<std::string>> values(6);
  for (size_t i = 0; i < 6 && i < parts.size(); ++i)
    if (parts[i] != "\xff") values[i] = parts[i];
  CheckEnvironment(values, parts.size() > 6 ? parts[6] : std::string());
  std::vector<std::string> args;
  if (parts.size() > 7) args = fuzz_support::SplitAt(parts[7], '\n', 32);
  Check(hostkit::OwnerFromArguments(args) == ExpectedOwner(args),
        "the screen's owner is what the last transport word says");
  return 0;
}
