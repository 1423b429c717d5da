// Puzzles with more than one good answer: in a pass, two puzzles of the set look the same to
// the caller (the same shown part, a hidden part of the same mask) and want different answers,
// so the caller who types the other one's answer is told it is wrong.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace twinclue::db {

// One puzzle that another of the set makes ambiguous in a pass.
struct Ambiguity {
  // Indexes into the puzzles: the ambiguous one, and those it collides with, in set order.
  size_t puzzle = 0;
  std::vector<size_t> others;
  bool first_pass = true;
  // The puzzle line all of them show in that pass.
  std::string line;
};

struct AmbiguityReport {
  // By puzzle, the first pass before the second.
  std::vector<Ambiguity> found;
  size_t first_pass = 0;
  size_t second_pass = 0;
};

// The ambiguous puzzles of a set, each puzzle as the game reads it (upper case, no blanks at
// either end, playable).
AmbiguityReport FindAmbiguities(const std::vector<std::string>& puzzles);

// What follows a puzzle's place in a message about it: the quoted puzzle, its pass and line, and
// the puzzles it collides with, each named by place(index), such as "line 12".
std::string AmbiguityMessage(const Ambiguity& ambiguity, const std::vector<std::string>& puzzles,
                             const std::function<std::string(size_t)>& place);

// The counts of a report in words, "3 ambiguous in the first pass, 0 in the second".
std::string AmbiguityCounts(const AmbiguityReport& report);

}  // namespace twinclue::db
