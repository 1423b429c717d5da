// Scoring an answer and, for a missed puzzle, moving it to the back of the queue.
#include "game/answers.h"

#include <utility>

#include "game/game_rules.h"
#include "hostkit/output/output.h"

namespace twinclue {

void AnswerRight(GameState& game) {
  // Blinking bright magenta.
  hostkit::SetColour(29, 0);
  hostkit::PrintText("Congratulations, you got it right!", {.centre = true});
  game.queue = AfterRightAnswer(std::move(game.queue));
  game.tally = ScoreRight(game.tally);
}

void AnswerWrong(GameState& game) {
  // Blinking bright red.
  hostkit::SetColour(28, 0);
  hostkit::PrintText("Sorry, but that was the wrong answer.", {.centre = true});
  game.tally = ScoreWrong(game.tally);
  game.queue = AfterWrongAnswer(std::move(game.queue));
}

}  // namespace twinclue
