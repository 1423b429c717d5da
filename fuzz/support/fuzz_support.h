// What every fuzz target shares: a fresh fake call per input, the outcomes a door may end an
// input with, property checks that stop the run with a message, a scratch folder for files
// the door reads, and the text helpers the properties are stated with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz_support {

// Stops the run as a finding when a property does not hold; libFuzzer saves the input.
void Check(bool holds, std::string_view property);
// The same, showing the text concerned (control and 8-bit bytes as hex escapes).
void Check(bool holds, std::string_view property, std::string_view text);

// Runs the work; a DoorFailure or CallEnded is an allowed end (the door reports those through
// its trap) and gives false. Any other exception escapes and is a finding.
template <typename Work>
bool RunsThrough(Work&& work);

// The fuzzer's bytes as a text.
inline std::string_view AsText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The text cut at each separator into at most `most` parts; the last part keeps the rest.
std::vector<std::string> SplitAt(std::string_view text, char separator, size_t most);

// A folder of this process for the files a target writes; removed when the process ends.
const std::string& ScratchFolder();

// Writes the bytes as the whole file.
void WriteFile(const std::string& path, std::string_view bytes);
// The whole file, empty when it cannot be read.
std::string ReadFile(const std::string& path);

// What a terminal shows of a text: every "@X" starts a four-character colour code that it
// hides (a code cut short by the text's end hides what there is of it).
std::string VisibleText(std::string_view text);

// The keys that reach a door: Backspace, Enter, Escape and the printable characters from blank
// to tilde.
bool IsDoorKey(char c);
// A key under the door's case rule: 1 upper case, -1 lower case, anything else as typed.
char Cased(char c, int16_t rule);

}  // namespace fuzz_support

#include "fuzz/support/fuzz_support_inl.h"
