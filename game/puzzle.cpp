// Preparing and checking the puzzle of a turn, by the puzzle rules the database tool shares.
#include "game/puzzle.h"

#include "game/puzzle_database.h"
#include "game/puzzle_rules.h"

namespace twinclue {

void LoadPuzzle(GameState& game) {
  const int16_t record = CurrentRecord(game.queue);
  // Fill bytes, NULs and control characters around the text must not decide the split.
  game.puzzle_text = PuzzleTextOf(ReadPuzzleRecord(game, record));
  game.parts = SplitPuzzle(game.puzzle_text);
}

std::string ExpectedAnswer(const GameState& game) {
  return AnswerOf(game.parts, game.queue.pass == Pass::kFirst);
}

bool IsRightAnswer(const GameState& game) {
  return GuessMatches(game.guess, ExpectedAnswer(game));
}

}  // namespace twinclue
