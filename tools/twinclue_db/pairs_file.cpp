// Turning the lines of a pairs file into puzzles: line ends, comments and surrounding blanks
// go, each text is judged as the game will read it, and repeats are refused.
#include "tools/twinclue_db/pairs_file.h"

#include <map>

#include "game/puzzle_rules.h"
#include "hostkit/util/strings.h"
#include "tools/twinclue_db/puzzle_text.h"

namespace twinclue::db {
namespace {

std::string Message(std::string_view name, size_t line, std::string_view text) {
  return std::string(name) + ":" + std::to_string(line) + ": " + std::string(text);
}

// The line without blanks at either end (tabs and the like are left for the checks to refuse).
std::string_view TrimSpaces(std::string_view line) {
  const size_t first = line.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

}  // namespace

PairsReading ReadPairs(std::string_view contents, std::string_view name) {
  PairsReading reading;
  // Puzzle text to the line it first appeared on.
  std::map<std::string, size_t, std::less<>> seen;
  size_t line_number = 0;
  while (!contents.empty()) {
    ++line_number;
    const size_t end = contents.find('\n');
    std::string_view line = contents.substr(0, end);
    contents = end == std::string_view::npos ? std::string_view() : contents.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);

    const std::string_view text = TrimSpaces(line);
    if (text.empty() || text.front() == kCommentMark) continue;
    std::string_view shown = text;
    auto fault = FindPuzzleFault(text);
    // A blank at the edge of the line was meant to divide a pair, yet one side of it is empty.
    if (fault && fault->kind == PuzzleFault::Kind::kNoBlank && line.find(' ') != line.npos) {
      shown = line;
      fault->message = line.front() == ' ' ? "has an empty first part (nothing before its blank)"
                                           : "has an empty second part (nothing after its blank)";
    }
    if (fault) {
      reading.refusals.push_back(
          Message(name, line_number, QuotedText(shown) + " " + fault->message));
      continue;
    }
    std::string puzzle = hostkit::util::UpperCase(text);
    if (HasLowerCase(text))
      reading.notices.push_back(
          Message(name, line_number, "note: lower-case letters upper-cased: " + puzzle));
    const auto [first, added] = seen.emplace(puzzle, line_number);
    if (!added) {
      reading.refusals.push_back(Message(
          name, line_number,
          QuotedText(puzzle) + " repeats the puzzle of line " + std::to_string(first->second)));
      continue;
    }
    reading.puzzles.push_back(std::move(puzzle));
    reading.lines.push_back(line_number);
  }
  if (reading.puzzles.empty() && reading.refusals.empty())
    reading.refusals.push_back(std::string(name) + ": holds no puzzles");
  if (reading.puzzles.size() > kMostPuzzles)
    reading.refusals.push_back(std::string(name) + ": holds " +
                               std::to_string(reading.puzzles.size()) +
                               " puzzles; the game plays at most " + std::to_string(kMostPuzzles));
  return reading;
}

}  // namespace twinclue::db
