// Finding the puzzles of a set that share a puzzle line in a pass, by the game's own rules for
// what a pass shows and what it takes as the answer.
#include "tools/twinclue_db/ambiguity.h"

#include <algorithm>
#include <map>

#include "game/puzzle_rules.h"
#include "tools/twinclue_db/puzzle_text.h"

namespace twinclue::db {

AmbiguityReport FindAmbiguities(const std::vector<std::string>& puzzles) {
  AmbiguityReport report;
  std::vector<PuzzleParts> parts;
  parts.reserve(puzzles.size());
  for (const auto& puzzle : puzzles) parts.push_back(SplitPuzzle(puzzle));

  for (const bool first_pass : {true, false}) {
    // The puzzles by the line they show in this pass.
    std::map<std::string, std::vector<size_t>> by_line;
    for (size_t i = 0; i < parts.size(); ++i)
      by_line[PuzzleLine(parts[i], first_pass)].push_back(i);
    for (auto& [line, members] : by_line) {
      if (members.size() < 2) continue;
      for (const size_t i : members) {
        const std::string answer = AnswerOf(parts[i], first_pass);
        Ambiguity ambiguity{i, {}, first_pass, line};
        // The other's answer typed here is judged as the game judges a guess.
        for (const size_t other : members)
          if (other != i && !GuessMatches(AnswerOf(parts[other], first_pass), answer))
            ambiguity.others.push_back(other);
        if (ambiguity.others.empty()) continue;
        ++(first_pass ? report.first_pass : report.second_pass);
        report.found.push_back(std::move(ambiguity));
      }
    }
  }
  std::stable_sort(
      report.found.begin(), report.found.end(), [](const Ambiguity& a, const Ambiguity& b) {
        return a.puzzle != b.puzzle ? a.puzzle < b.puzzle : a.first_pass && !b.first_pass;
      });
  return report;
}

std::string AmbiguityMessage(const Ambiguity& ambiguity, const std::vector<std::string>& puzzles,
                             const std::function<std::string(size_t)>& place) {
  std::string message = QuotedText(puzzles[ambiguity.puzzle]) + " is ambiguous in the " +
                        (ambiguity.first_pass ? "first" : "second") +
                        " pass: " + QuotedText(ambiguity.line) + " is also";
  for (size_t k = 0; k < ambiguity.others.size(); ++k) {
    const size_t other = ambiguity.others[k];
    message += (k == 0 ? " " : ", ") + QuotedText(puzzles[other]) + " (" + place(other) + ")";
  }
  return message;
}

std::string AmbiguityCounts(const AmbiguityReport& report) {
  return std::to_string(report.first_pass) + " ambiguous in the first pass, " +
         std::to_string(report.second_pass) + " in the second";
}

}  // namespace twinclue::db
