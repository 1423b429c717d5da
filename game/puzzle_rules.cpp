// A puzzle's parts, mask, answer and faults, as the turn and the database tool both use them.
#include "game/puzzle_rules.h"

#include <utility>

#include "game/puzzle_record.h"
#include "hostkit/util/screen_text.h"
#include "hostkit/util/strings.h"

namespace twinclue {

std::string PuzzleTextOf(std::string_view field) {
  return hostkit::util::UpperCase(hostkit::util::TrimBlanks(field));
}

PuzzleParts SplitPuzzle(std::string_view text) {
  const auto blank = text.find(' ');
  const size_t left_length = blank == std::string_view::npos ? 0 : blank + 1;
  return {std::string(text.substr(0, left_length)), std::string(text.substr(left_length))};
}

std::string MaskText(std::string_view text) {
  std::string masked(text);
  for (char& c : masked) {
    if (c >= 'A' && c <= 'Z') {
      c = '*';
    } else if (c >= '0' && c <= '9') {
      c = '#';
    }
  }
  return masked;
}

std::string HiddenPart(const PuzzleParts& parts, bool first_pass) {
  return MaskText(first_pass ? parts.right : parts.left);
}

std::string PuzzleLine(const PuzzleParts& parts, bool first_pass) {
  return first_pass ? parts.left + HiddenPart(parts, true) : HiddenPart(parts, false) + parts.right;
}

PuzzleRow PuzzleRowOf(const PuzzleParts& parts, bool first_pass) {
  std::string hidden = HiddenPart(parts, first_pass);
  const size_t length = hidden.size();
  if (first_pass)
    return {parts.left, std::move(hidden), true, std::string(parts.left.size(), ' '), length};
  return {std::move(hidden), parts.right, false, "", length};
}

std::string AnswerOf(const PuzzleParts& parts, bool first_pass) {
  if (first_pass) return parts.right;
  std::string answer = parts.left;
  if (!answer.empty()) answer.pop_back();
  return answer;
}

bool GuessMatches(std::string_view guess, std::string_view answer) {
  while (guess.ends_with(' ')) guess.remove_suffix(1);
  return guess == answer;
}

bool IsCommand(std::string_view guess) {
  return guess == kQuitCommand || guess == kHelpCommand || guess == kScoresCommand;
}

std::optional<PuzzleFault> FindPuzzleFault(std::string_view text) {
  using Kind = PuzzleFault::Kind;
  if (text.empty()) return PuzzleFault{Kind::kEmpty, "holds no puzzle text"};
  for (size_t i = 0; i < text.size(); ++i) {
    const auto code = static_cast<unsigned char>(text[i]);
    // The game masks and compares single bytes; anything else shows as noise on the caller's
    // screen, and line input takes no such character back.
    if (!hostkit::util::IsLineCharacter(text[i]))
      return PuzzleFault{Kind::kNotPrintable, "holds a character outside printable ASCII (code " +
                                                  std::to_string(code) + ", character " +
                                                  std::to_string(i + 1) + ")"};
  }
  if (text.size() > static_cast<size_t>(kPuzzleTextLength))
    return PuzzleFault{Kind::kTooLong, "is " + std::to_string(text.size()) +
                                           " characters long; a puzzle holds at most " +
                                           std::to_string(kPuzzleTextLength)};
  const size_t blank = text.find(' ');
  if (blank == std::string_view::npos)
    return PuzzleFault{Kind::kNoBlank, "has no blank to divide it into two parts"};
  // The second part would begin with a blank the caller cannot see to type.
  if (text[blank + 1] == ' ')
    return PuzzleFault{Kind::kBlanksInARow, "has blanks in a row after its first word"};

  const std::string puzzle = PuzzleTextOf(text);
  const PuzzleParts parts = SplitPuzzle(puzzle);
  for (const bool first_pass : {true, false}) {
    // Typed, the answer is taken as the command: the pass could never end.
    if (IsCommand(AnswerOf(parts, first_pass)))
      return PuzzleFault{Kind::kAnswerIsCommand,
                         std::string("hides \"") + AnswerOf(parts, first_pass) + "\" in the " +
                             (first_pass ? "first" : "second") +
                             " pass, which the game takes as a command, never as an answer"};
  }
  // The last part of the puzzle line is printed as a text of its own.
  if (puzzle.back() == hostkit::util::kNoLineEndMark)
    return PuzzleFault{Kind::kEndsInNoLineEndMark,
                       "ends in \";\", which the game's print does not show"};
  if (puzzle.find(hostkit::util::kColourCodeLead) != std::string::npos)
    return PuzzleFault{Kind::kColourCode,
                       "holds \"@X\", which the game's print takes as a colour code"};
  return std::nullopt;
}

}  // namespace twinclue
