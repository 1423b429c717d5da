// Preparing and checking the puzzle of a turn, by the puzzle rules the database tool shares.
#include "game/puzzle.h"

#include "game/puzzle_database.h"
#include "game/puzzle_rules.h"

namespace twinclue {
namespace {

PuzzleParts PartsOf(const GameState& game) {
  return {game.left_part, game.right_part};
}

}  // namespace

void LoadPuzzle(GameState& game) {
  const int16_t record = CurrentRecord(game.queue);
  // Fill bytes, NULs and control characters around the text must not decide the split.
  game.puzzle_text = PuzzleTextOf(ReadPuzzleRecord(game, record));
  PuzzleParts parts = SplitPuzzle(game.puzzle_text);
  game.hidden_part = HiddenPart(parts, game.queue.pass == Pass::kFirst);
  game.left_part = std::move(parts.left);
  game.right_part = std::move(parts.right);
}

std::string ExpectedAnswer(const GameState& game) {
  return AnswerOf(PartsOf(game), game.queue.pass == Pass::kFirst);
}

bool IsRightAnswer(const GameState& game) {
  return GuessMatches(game.guess, ExpectedAnswer(game));
}

}  // namespace twinclue
