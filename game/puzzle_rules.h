// The rules of a puzzle as the game plays it, in one place for the game and for the database
// tool: the text a record gives, its division into the part shown and the part hidden in each
// pass, the mask, the answer and how a guess is judged, the guesses that are commands, and the
// texts the game cannot play. The tool judges a database by these rules, so that it calls
// playable exactly what the game can play.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace twinclue {

// The guesses the turn takes as commands, never as answers.
inline constexpr std::string_view kQuitCommand = "Q";
inline constexpr std::string_view kHelpCommand = "H";
inline constexpr std::string_view kScoresCommand = "S";

// The puzzle text of a record's text field: blanks, NULs and control characters at either end
// dropped, letters upper-cased.
std::string PuzzleTextOf(std::string_view field);

// A puzzle text divided at its first blank: the left part up to and including the blank (empty
// when there is none), the right part after it (the whole text when there is none).
struct PuzzleParts {
  std::string left;
  std::string right;
};
PuzzleParts SplitPuzzle(std::string_view text);

// The text as the caller sees it hidden: capitals become "*", digits "#", the rest stays.
std::string MaskText(std::string_view text);

// The hidden part of a pass as the screen shows it, masked: the right part in the first pass,
// the left part (with its blank) in the second.
std::string HiddenPart(const PuzzleParts& parts, bool first_pass);

// The puzzle line of a pass as the caller sees it: the shown part and the masked one in their
// places. Two puzzles with the same line in a pass look the same to the caller.
std::string PuzzleLine(const PuzzleParts& parts, bool first_pass);

// The puzzle row of a pass as the turn prints it: the part before the masked one's end and the
// rest, each a print of its own, with whether the first is the shown part; the blanks that put
// the typed answer under the stars; and how many characters the caller may type, as many as
// there are stars.
struct PuzzleRow {
  std::string first;
  std::string second;
  bool first_is_shown = false;
  std::string prompt;
  size_t input_length = 0;
};
PuzzleRow PuzzleRowOf(const PuzzleParts& parts, bool first_pass);

// What the caller must type in a pass: the right part in the first, the left part without its
// final blank in the second.
std::string AnswerOf(const PuzzleParts& parts, bool first_pass);

// True when a guess is the answer, character for character, blanks at the guess's end left out:
// the second pass takes one character more than its word, the blank after it, which the caller
// cannot see.
bool GuessMatches(std::string_view guess, std::string_view answer);

// True when the turn takes the guess as a command.
bool IsCommand(std::string_view guess);

// Why the game could not play a puzzle text well.
struct PuzzleFault {
  enum class Kind {
    kEmpty,
    kNotPrintable,
    kTooLong,
    kNoBlank,
    kBlanksInARow,
    kAnswerIsCommand,
    kEndsInNoLineEndMark,
    kColourCode,
  };
  Kind kind;
  // What is wrong, to follow the quoted text in a message.
  std::string message;
};

// The fault of a puzzle text, or nothing when the game can play it. text is the puzzle as a
// record holds it, blanks at either end already dropped; letter case does not matter.
std::optional<PuzzleFault> FindPuzzleFault(std::string_view text);

}  // namespace twinclue
