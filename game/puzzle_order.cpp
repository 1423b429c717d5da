// The pass control of the turn loop over the game rules, drawing from the call's generator.
#include "game/puzzle_order.h"

#include <optional>
#include <utility>

#include "game/game_rules.h"
#include "hostkit/random.h"

namespace twinclue {

bool FindNextPuzzle(GameState& game) {
  std::optional<PassQueue> next =
      NextTurn(std::move(game.queue), game.puzzle_count, hostkit::RandomUniform);
  if (!next) return false;
  game.queue = std::move(*next);
  return true;
}

void StartNewRun(GameState& game) {
  game.queue = PassQueue{};
}

}  // namespace twinclue
