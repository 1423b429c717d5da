// The turn loop, the end of a game and the help.
#pragma once

#include "game/game_options.h"
#include "game/game_state.h"

namespace twinclue {

// Plays games until the caller says no more; the call ends inside (EndCall), never here.
[[noreturn]] void PlayPuzzles(GameState& game, const GameOptions& options);

// Records the game's score and asks whether to play again; returns only for another game.
void QuitGame(GameState& game);

// Shows the help file, which the caller can leave only after its last line was on view.
void ShowInstructions();

}  // namespace twinclue
