// The tool's side of the puzzle rules: the most puzzles a database holds, and the quoting and
// notes of its messages. Whether the game can play a text is the game's own rule
// (game/puzzle_rules.h), which the builder and the checker both apply.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace twinclue::db {

// Record numbers and the slots of the game's playing order (up to the count + 1) are 16-bit.
inline constexpr size_t kMostPuzzles = 32766;

// text in double quotes for a message, with each byte outside printable ASCII shown as '?' so
// that no control character reaches the terminal.
std::string QuotedText(std::string_view text);

// True when text holds a letter a-z; the game shows and compares them upper-cased.
bool HasLowerCase(std::string_view text);

}  // namespace twinclue::db
