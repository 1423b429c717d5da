// Reading a text file of puzzle pairs, one a line ("SALT PEPPER"), into the puzzles of a
// database, with every line the game could not play refused by its line number.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace twinclue::db {

// What opens a comment line of a pairs file, after its leading blanks.
inline constexpr char kCommentMark = '#';

struct PairsReading {
  // The accepted puzzles in file order, upper-cased, and the line each stands on.
  std::vector<std::string> puzzles;
  std::vector<size_t> lines;
  // Messages that change nothing for the game, such as lower case upper-cased.
  std::vector<std::string> notices;
  // Messages of lines that the game could not play well; any one stops the build.
  std::vector<std::string> refusals;
};

// Reads the pairs in contents; name (the file's) opens every message, "name:line: ...". Empty
// lines and lines whose first character is '#' are skipped; blanks around a pair are dropped,
// as the game drops them.
PairsReading ReadPairs(std::string_view contents, std::string_view name);

}  // namespace twinclue::db
