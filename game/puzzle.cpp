// Preparing, masking and checking the puzzle of a turn.
#include "game/puzzle.h"

#include "game/puzzle_database.h"
#include "hostkit/util/strings.h"

namespace twinclue {

void LoadPuzzle(GameState& game) {
  const int16_t record = game.PuzzleOrder[game.PuzzlesLeft];
  // Fill bytes, NULs and control characters around the text must not decide the split.
  game.PuzzleText =
      hostkit::util::UpperCase(hostkit::util::TrimBlanks(ReadPuzzleRecord(game, record)));
  const auto blank = game.PuzzleText.find(' ');
  const size_t left_length = blank == std::string::npos ? 0 : blank + 1;
  game.LeftPart = game.PuzzleText.substr(0, left_length);
  game.RightPart = game.PuzzleText.substr(left_length);
  game.HiddenPart = MaskText(game.FirstPass == 1 ? game.RightPart : game.LeftPart);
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

std::string ExpectedAnswer(const GameState& game) {
  if (game.FirstPass == 1) return game.RightPart;
  std::string answer = game.LeftPart;
  if (!answer.empty()) answer.pop_back();
  return answer;
}

bool IsRightAnswer(const GameState& game) {
  // In the second pass the input takes one character more than the word, the blank after it,
  // which the caller cannot see on the screen: blanks at the end of a guess are not judged.
  std::string_view guess = game.Guess;
  while (guess.ends_with(' ')) guess.remove_suffix(1);
  return guess == ExpectedAnswer(game);
}

}  // namespace twinclue
