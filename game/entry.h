// The program entry of the game.
#pragma once

#include <string>
#include <vector>

#include "game/game_options.h"
#include "game/game_state.h"

namespace twinclue {

// The whole program over the current call: identity, the trap, start-up, then the game. args
// are the command-line words after the program's name. Returns the exit status.
int TwinClueMain(const std::vector<std::string>& args);

// Everything after start-up: the opening screen, the offer of help and the games, played as
// the options say. Ends only through the end of the call.
[[noreturn]] void PlayTwinClue(GameState& game, const GameOptions& options);

}  // namespace twinclue
