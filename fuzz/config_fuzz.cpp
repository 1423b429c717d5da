// The configuration file and the command line on hostile input: two bytes give the length of
// the configuration file, those bytes are the file, and the rest are the program's arguments,
// each ended by a NUL (as no argument can hold one). The file gives its first three lines or
// fails as too short; the words are at most 15, upper-cased, free of control characters, free
// of blanks and "/" after the path, in the order written; the keywords leave each option at the
// value of its last word.
#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_support.h"
#include "fuzz/support/plain_schedule.h"
#include "hostkit/call.h"
#include "hostkit/startup/command_line.h"
#include "hostkit/startup/config_file.h"
#include "hostkit/startup/start_inputs.h"
#include "hostkit/util/strings.h"
#include "tests/support/fake_platform.h"

namespace {

using fuzz_support::Check;
using hostkit::kMostCommandWords;

// The first three lines as a line reader gives them, or fewer when the file ends sooner.
std::vector<std::string> FirstLines(std::string_view text) {
  std::vector<std::string> lines;
  while (lines.size() < 3 && !text.empty()) {
    const size_t end = text.find('\n');
    std::string line(text.substr(0, end));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Reads the contents as the configuration file on a fresh call.
void CheckConfigFile(std::string_view contents) {
  testing_support::FakeCall call;
  const std::string path = fuzz_support::ScratchFolder() + "/TWINCLUE.CFG";
  fuzz_support::WriteFile(path, contents);
  auto& shared = call.shared();
  const bool read = fuzz_support::RunsThrough([&] { hostkit::ReadConfigFile(path, shared); });
  const auto lines = FirstLines(contents);
  Check(read == (lines.size() == 3), "a file reads when it has three lines");
  if (!read) return;
  Check(shared.DropFilePath == lines[0] && shared.BoardName == lines[1] &&
            shared.SysopName == lines[2],
        "lines 1-3 are the drop file, the board and the sysop");
}

// The words after the path as the command line cuts them; a DROP: word, a path, ends only at
// a blank.
std::vector<std::string> LaterWords(const std::vector<std::string>& args, size_t path_at) {
  std::vector<std::string> words;
  std::string word;
  for (size_t i = path_at + 1; i < args.size(); ++i) {
    for (char c : hostkit::util::UpperCase(args[i]) + " ") {
      if (c != ' ' && (c != '/' || word.starts_with("DROP:"))) {
        word += c;
      } else if (!word.empty()) {
        words.push_back(word);
        word.clear();
      }
    }
  }
  return words;
}

// The value the last of the given words sets, or the start value when none is there.
int16_t LastOption(const std::vector<std::string>& words, const char* on, const char* off) {
  int16_t value = -1;
  for (const auto& word : words) {
    if (word == on) value = 1;
    if (word == off) value = 0;
  }
  return value;
}

// The argument without its control characters (codes below 32, and 127).
std::string WithoutControls(const std::string& arg) {
  std::string kept;
  for (char c : arg)
    if (static_cast<unsigned char>(c) >= 32 && c != 127) kept += c;
  return kept;
}

// Splits the arguments into words and applies them on a fresh call.
void CheckCommandLine(const std::vector<std::string>& raw_args) {
  testing_support::FakeCall call;
  hostkit::StartInputs inputs;
  hostkit::SplitCommandLine(raw_args, inputs);
  std::vector<std::string> args;
  for (const auto& arg : raw_args) args.push_back(WithoutControls(arg));
  Check(inputs.CommandWordCount >= 0 && inputs.CommandWordCount <= kMostCommandWords,
        "at most 15 words");
  std::vector<std::string> words;
  for (int i = 1; i <= inputs.CommandWordCount; ++i) {
    const std::string& word = inputs.CommandWords[static_cast<size_t>(i)];
    Check(!word.empty(), "no word is empty");
    Check(word == hostkit::util::UpperCase(word), "words are upper-cased");
    Check(word == WithoutControls(word), "words hold no control character");
    if (i > 1)
      Check(word.find_first_of(word.starts_with("DROP:") ? " " : " /") == std::string::npos,
            "words end at blanks and '/' (a DROP: path at blanks only)");
    words.push_back(word);
  }
  for (int i = inputs.CommandWordCount + 1; i <= kMostCommandWords; ++i)
    Check(inputs.CommandWords[static_cast<size_t>(i)].empty(), "unused slots stay empty");

  // Word 1 is the first argument that is more than blanks, whole; the others follow in order.
  const auto path = std::find_if(args.begin(), args.end(), [](const std::string& arg) {
    return !hostkit::util::TrimBlanks(arg).empty();
  });
  if (path == args.end()) {
    Check(inputs.CommandWordCount == 0, "a command line of blanks has no words");
    return;
  }
  std::vector<std::string> expected{hostkit::util::UpperCase(hostkit::util::TrimBlanks(*path))};
  for (const auto& word : LaterWords(args, static_cast<size_t>(path - args.begin())))
    if (expected.size() < kMostCommandWords) expected.push_back(word);
  Check(words == expected, "the words are the path and the later words, in order");

  // Keywords: the last of each pair wins; a failure (a number too large) is the door's own.
  auto& shared = call.shared();
  auto& transport = call.call().transport;
  shared.UserName = "BEFORE";
  if (!fuzz_support::RunsThrough([&] { hostkit::ApplyCommandWords(inputs, shared, transport); }))
    return;
  Check(shared.ColourOption == LastOption(words, "COLOR", "NOCOLOR"), "the last colour word wins");
  Check(shared.MusicOption == LastOption(words, "MUSIC", "NOMUSIC"), "the last music word wins");
  Check(shared.SoundOption == LastOption(words, "SOUND", "NOSOUND"), "the last sound word wins");
  std::string name = "BEFORE";
  for (const auto& word : words)
    if (word.starts_with("NAME:")) name = word.substr(5);
  Check(shared.UserName == name, "the last NAME: word names the caller");
  const bool local = std::find(words.begin(), words.end(), "LOCAL") != words.end();
  Check(inputs.UseDropFile == (local ? 0 : 1), "LOCAL and only LOCAL skips the drop file");
  using Kind = hostkit::TransportChoice::Kind;
  if (transport.kind != Kind::kNone)
    Check(transport.chosen_on_command_line, "a transport comes from a STDIO or SOCKET: word");
  if (!words.empty() && words.back() == "LOCAL")
    Check(transport.kind == Kind::kNone && shared.ComPort == 0, "a last LOCAL makes it local");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t length = std::min<size_t>(data[0] | (data[1] << 8), size - 2);
  CheckConfigFile(fuzz_support::AsText(data + 2, length));
  const std::string_view rest = fuzz_support::AsText(data + 2 + length, size - 2 - length);
  std::vector<std::string> args;
  if (!rest.empty()) args = fuzz_support::SplitAt(rest, '\0', SIZE_MAX);
  CheckCommandLine(args);
  return 0;
}
