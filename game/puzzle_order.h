// The order in which the puzzles of a pass are played, and the two passes over the database, on
// the call's random numbers.
#pragma once

#include "game/game_state.h"

namespace twinclue {

// The pass control at a turn start: false when both passes are done; otherwise the queue's
// current puzzle is the one to play (a new pass shuffled first when none is under way).
bool FindNextPuzzle(GameState& game);

// Puts the run back to its start: first pass, no order built yet.
void StartNewRun(GameState& game);

}  // namespace twinclue
