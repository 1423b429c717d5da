// Scoring an answer and, for a missed puzzle, moving it to the back of the queue.
#include "game/answers.h"

#include "hostkit/output/output.h"
#include "hostkit/util/counters.h"

namespace twinclue {

void AnswerRight(GameState& game) {
  // Blinking bright magenta.
  hostkit::SetColour(29, 0);
  hostkit::PrintText("Congratulations, you got it right!");
  --game.PuzzlesLeft;
  game.CorrectCount = hostkit::util::AddSaturating(game.CorrectCount, 1);
  game.Score = hostkit::util::AddSaturating(game.Score, 10);
}

void AnswerWrong(GameState& game) {
  // Blinking bright red.
  hostkit::SetColour(28, 0);
  hostkit::PrintText("Sorry, but that was the wrong answer.");
  game.Score = hostkit::util::AddSaturating(game.Score, -10);
  // The missed puzzle ends in slot 1, played last; the ones below the current slot move up, so
  // the current slot now holds the puzzle that was next in line.
  auto& order = game.PuzzleOrder;
  order[0] = order[game.PuzzlesLeft];
  for (int16_t b = game.PuzzlesLeft; b >= 1; --b) order[b] = order[b - 1];
}

}  // namespace twinclue
