// The line editor, the pause prompts and the masked date and telephone fields on any keys from
// the caller: a byte choosing the operation, a byte of length limit, a byte of case rule, then
// the keys (an Enter is typed after them, so that every operation ends). What each gives back
// is what its rules give for the door keys typed, worked out here: the line with its backspaces,
// limit and case; the pause prompts' answers and modes; the fields' digits with the separators
// they fill in, the date's zero before a lone month or day digit, and the date's status.
#include <string>
#include <vector>

#include "fuzz/support/fuzz_support.h"
#include "hostkit/call.h"
#include "hostkit/input/line_input.h"
#include "hostkit/input/pause_prompts.h"
#include "tests/support/fake_platform.h"

namespace {

using fuzz_support::Cased;
using fuzz_support::Check;
using fuzz_support::IsDoorKey;

constexpr size_t kMostKeys = 20;

const std::string& PromptFile() {
  static const std::string path = [] {
    std::string text;
    for (int n = 1; n <= 100; ++n) text += "Line [" + std::to_string(n) + "]\r\n";
    const std::string file = fuzz_support::ScratchFolder() + "/HOSTKIT.TXT";
    fuzz_support::WriteFile(file, text);
    return file;
  }();
  return path;
}

std::string ExpectedLine(const std::vector<char>& keys, int16_t limit, int16_t rule) {
  std::string line;
  for (char k : keys) {
    k = Cased(k, rule);
    if (k == '\x1b') continue;
    if (k == '\b') {
      if (!line.empty()) line.pop_back();
      continue;
    }
    if (k == '\r') break;
    if (limit != 0 && static_cast<int>(line.size()) == limit) continue;
    line += k;
  }
  return line;
}

// A masked field's entry: full is its length, separators stand after the given sizes.
std::string ExpectedEntry(const std::vector<char>& keys, size_t full, bool date) {
  std::string entry;
  for (char k : keys) {
    if (k == '\r') break;
    const size_t n = entry.size();
    const bool after_separator = date ? (n == 3 || n == 6) : (n == 4 || n == 8);
    if (k == '\b') {
      if (n > 0) entry.erase(after_separator ? n - 2 : n - 1);
      continue;
    }
    if (n == full || k < '0' || k > '9') continue;
    if (date && ((n == 0 && k >= '2') || (n == 3 && k >= '4'))) entry += '0';
    entry += k;
    if (date && (entry.size() == 2 || entry.size() == 5)) entry += '-';
    if (!date && entry.size() == 3) entry += ')';
    if (!date && entry.size() == 7) entry += '-';
  }
  return entry;
}

bool RealDate(int month, int day, int year) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= (month == 2 && leap ? 29 : kDays[month - 1]);
}

// The first of the answering keys, upper-cased; 0 when none.
char FirstOf(const std::vector<char>& keys, std::string_view answers) {
  for (char k : keys)
    if (answers.find(Cased(k, 1)) != std::string_view::npos) return Cased(k, 1);
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int operation = data[0] % 6;
  const auto limit = static_cast<int16_t>(data[1] % 16);
  const int16_t rule = static_cast<int16_t>(data[2] % 3 == 0 ? 1 : data[2] % 3 == 1 ? -1 : 0);
  std::string typed(reinterpret_cast<const char*>(data + 3), std::min(size - 3, kMostKeys));
  typed += '\r';
  std::vector<char> keys;
  for (char c : typed)
    if (IsDoorKey(c)) keys.push_back(c);

  testing_support::FakeCall fake;
  fake.MakeRemote();
  auto& door = fake.call();
  door.settings.prompt_file_path = PromptFile();
  // The pause prompts' lines as start-up would have cached them, so that no input reads the
  // file for them.
  for (size_t n = 13; n <= 15; ++n)
    door.settings.prompt_line_cache[n - 1] = "Line [" + std::to_string(n) + "]";
  door.settings.error_log_path = fuzz_support::ScratchFolder() + "/HOSTKIT.ERR";
  door.time_rules.allowed = hostkit::TimeRules::Seconds{3600};
  door.pauses.non_stop = static_cast<int16_t>(data[1] >> 7);
  door.pauses.continue_answer = static_cast<int16_t>((data[1] >> 6) & 1);
  // The keys come after the prompt has flushed what was typed ahead, one at a time as typed:
  // the fake wait does not see bytes that have already come, and would let the time run.
  for (size_t i = 0; i < typed.size(); ++i)
    fake.line().Receive(typed.substr(i, 1), 0.01 * static_cast<double>(i + 1));

  std::string text;
  int16_t status = 9;
  const int16_t non_stop = door.pauses.non_stop;
  const int16_t answer = door.pauses.continue_answer;
  const bool ran = fuzz_support::RunsThrough([&] {
    switch (operation) {
      case 0:
        hostkit::InputLine(
            "Your guess: ", text,
            {.max_length = limit, .letter_case = static_cast<hostkit::LetterCase>(rule)});
        break;
      case 1:
        hostkit::PauseForKey();
        break;
      case 2:
        hostkit::PromptGoOn();
        break;
      case 3:
        hostkit::PromptMore();
        break;
      case 4:
        hostkit::InputDate(text, status);
        break;
      default:
        hostkit::InputPhone(text);
        break;
    }
  });
  Check(ran, "an operation ends with its Enter, not with the call");
  switch (operation) {
    case 0:
      Check(text == ExpectedLine(keys, limit, rule), "the line is the keys edited", text);
      Check(!door.keys.line_input_active && door.keys.case_rule == hostkit::LetterCase::kUpper,
            "the line's settings are reset");
      break;
    case 1:
      Check(door.pauses.non_stop == 0 && door.pauses.continue_answer == 1,
            "a pause ends continuous mode");
      break;
    case 2:
      Check(door.pauses.non_stop == (non_stop == 1 || FirstOf(keys, "CY\r") == 'C' ? 1 : 0),
            "C and only C turns continuous mode on");
      break;
    case 3: {
      const char first = non_stop == 1 ? 0 : FirstOf(keys, "CYN\r");
      Check(door.pauses.non_stop == (non_stop == 1 || first == 'C' ? 1 : 0),
            "C turns continuous on");
      const int16_t want = first == 'N' ? 0 : (first == 'Y' || first == '\r') ? 1 : answer;
      Check(door.pauses.continue_answer == want, "Enter and Y go on, N stops, C keeps the answer");
      break;
    }
    case 4: {
      Check(text == ExpectedEntry(keys, 8, true), "the date is the digits in the mask", text);
      if (text.size() < 8) {
        Check(status == 1, "a short date is status 1", text);
      } else {
        const int month = (text[0] - '0') * 10 + (text[1] - '0');
        const int day = (text[3] - '0') * 10 + (text[4] - '0');
        const int year = 1900 + (text[6] - '0') * 10 + (text[7] - '0');
        Check(status == (RealDate(month, day, year) ? 0 : -1), "a full date's status", text);
      }
      break;
    }
    default:
      Check(text == "(" + ExpectedEntry(keys, 12, false), "the number is the digits in the mask",
            text);
      break;
  }
  return 0;
}
