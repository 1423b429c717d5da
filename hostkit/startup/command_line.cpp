// Splitting the command line into words and applying its keyword table.
#include "hostkit/startup/command_line.h"

#include <string_view>

#include "hostkit/failure.h"
#include "hostkit/startup/dropfiles/dropfile_fields.h"
#include "hostkit/util/strings.h"

namespace hostkit {
namespace {

constexpr int32_t kLocPortWord = 60920;
constexpr int32_t kLocIrqWord = 60921;
constexpr int32_t kLocNodeWord = 60922;
constexpr int32_t kLocSecsWord = 60923;
constexpr int32_t kLocSocketWord = 60924;
constexpr int32_t kLocMaxMinsWord = 60925;

// The word that names the drop file: its path is taken whole up to the next blank, since a '/'
// in a Linux path belongs to it.
constexpr std::string_view kDropWord = "DROP:";

// Appends a word to the next free slot; a full table takes no more.
void AddWord(StartInputs& inputs, std::string word) {
  if (word.empty() || inputs.CommandWordCount >= kMostCommandWords) return;
  ++inputs.CommandWordCount;
  inputs.CommandWords[static_cast<size_t>(inputs.CommandWordCount)] = std::move(word);
}

// The value after a keyword's prefix, or nothing when the word does not begin with it.
bool TakeValue(std::string_view word, std::string_view prefix, std::string_view& value) {
  if (!word.starts_with(prefix)) return false;
  value = word.substr(prefix.size());
  return true;
}

// The caller is on the local console after all: no transport of the command line's.
void CancelCommandLineTransport(TransportChoice& transport) {
  if (!transport.chosen_on_command_line) return;
  transport.chosen_on_command_line = false;
  transport.kind = TransportChoice::Kind::kNone;
  transport.fd = -1;
}

void ApplyWord(std::string_view word, StartInputs& inputs, SharedRecord& shared,
               TransportChoice& transport) {
  using Kind = TransportChoice::Kind;
  std::string_view value;
  if (word == "LOCAL") {
    inputs.UseDropFile = 0;
    shared.ComPort = 0;
    CancelCommandLineTransport(transport);
  } else if (word == "COLOR") {
    shared.ColourOption = 1;
  } else if (word == "NOCOLOR") {
    shared.ColourOption = 0;
  } else if (word == "MUSIC") {
    shared.MusicOption = 1;
  } else if (word == "NOMUSIC") {
    shared.MusicOption = 0;
  } else if (word == "SOUND") {
    shared.SoundOption = 1;
  } else if (word == "NOSOUND") {
    shared.SoundOption = 0;
  } else if (word == "FOSSIL") {
    shared.UseFossil = 1;
  } else if (word == "MIXEDCASE") {
    inputs.MixedCaseNames = 1;
  } else if (word == "VTKEYS") {
    inputs.VtKeys = 1;
  } else if (TakeValue(word, "MAXMINS:", value)) {
    inputs.MaxMinutes = StartNumber16(value, kLocMaxMinsWord);
  } else if (TakeValue(word, kDropWord, value)) {
    inputs.DropPathWord = std::string(value);
  } else if (word == "STDIO") {
    transport.kind = Kind::kStdio;
    transport.fd = -1;
    transport.chosen_on_command_line = true;
  } else if (TakeValue(word, "SOCKET:", value)) {
    transport.kind = Kind::kSocket;
    transport.fd = StartNumber32(value, kLocSocketWord);
    transport.chosen_on_command_line = true;
  } else if (TakeValue(word, "PORT:", value)) {
    shared.ComPort = StartNumber16(value, kLocPortWord);
    if (shared.ComPort == 0) CancelCommandLineTransport(transport);
  } else if (TakeValue(word, "IRQ:", value)) {
    shared.ComIrq = StartNumber16(value, kLocIrqWord);
  } else if (TakeValue(word, "NAME:", value)) {
    // One word only: a name with a blank in it ends at the blank.
    shared.UserName = std::string(value);
  } else if (TakeValue(word, "NODE:", value)) {
    shared.NodeNumber = StartNumber16(value, kLocNodeWord);
  } else if (TakeValue(word, "SECS:", value)) {
    shared.TimeAllowedSeconds = StartNumber32(value, kLocSecsWord);
  }
}

}  // namespace

void SplitCommandLine(const std::vector<std::string>& raw_args, StartInputs& inputs) {
  for (auto& word : inputs.CommandWords) word.clear();
  inputs.CommandWordCount = 0;
  // Control characters go first, as they go from a drop file's names: a word's text reaches the
  // screens (NAME:) and the sysop's messages.
  std::vector<std::string> args;
  args.reserve(raw_args.size());
  for (const auto& arg : raw_args) args.push_back(dropfile::CleanName(arg));
  size_t next = 0;
  // Leading blanks go: the first argument that holds more than blanks is the path.
  while (next < args.size() && util::TrimBlanks(args[next]).empty()) ++next;
  if (next == args.size()) return;
  AddWord(inputs, util::UpperCase(util::TrimBlanks(args[next])));
  std::string word;
  for (++next; next < args.size(); ++next) {
    // Arguments are joined by blanks, so each one ends a word.
    for (char c : util::UpperCase(args[next]) + " ") {
      const bool path_word = word.starts_with(kDropWord);
      if (c != ' ' && (c != '/' || path_word)) {
        word += c;
      } else if (!word.empty()) {
        AddWord(inputs, std::move(word));
        word.clear();
      }
    }
  }
}

void ApplyCommandWords(StartInputs& inputs, SharedRecord& shared, TransportChoice& transport) {
  for (int16_t i = 1; i <= inputs.CommandWordCount; ++i) {
    const std::string& word = inputs.CommandWords[static_cast<size_t>(i)];
    // A number its field cannot hold: the sysop is told which word it was.
    try {
      ApplyWord(word, inputs, shared, transport);
    } catch (DoorFailure& failure) {
      if (failure.detail.empty()) failure.detail = "Command word: " + word;
      throw;
    }
  }
}

}  // namespace hostkit
