// Preparing and checking the puzzle of a turn, by the puzzle rules the database tool shares.
#include "game/puzzle.h"

#include "game/puzzle_database.h"
#include "game/puzzle_rules.h"

namespace twinclue {
namespace {

PuzzleParts PartsOf(const GameState& game) {
  return {game.LeftPart, game.RightPart};
}

}  // namespace

void LoadPuzzle(GameState& game) {
  const int16_t record = game.PuzzleOrder[game.PuzzlesLeft];
  // Fill bytes, NULs and control characters around the text must not decide the split.
  game.PuzzleText = PuzzleTextOf(ReadPuzzleRecord(game, record));
  PuzzleParts parts = SplitPuzzle(game.PuzzleText);
  game.HiddenPart = HiddenPart(parts, game.FirstPass == 1);
  game.LeftPart = std::move(parts.left);
  game.RightPart = std::move(parts.right);
}

std::string ExpectedAnswer(const GameState& game) {
  return AnswerOf(PartsOf(game), game.FirstPass == 1);
}

bool IsRightAnswer(const GameState& game) {
  return GuessMatches(game.Guess, ExpectedAnswer(game));
}

}  // namespace twinclue
