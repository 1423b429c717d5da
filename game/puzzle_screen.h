// The puzzle screen of a turn: title, board, score, commands, puzzle line and the guess.
#pragma once

#include "game/game_options.h"
#include "game/game_state.h"

namespace twinclue {

// Clears the screen, draws it for the current puzzle and reads Guess. With the hint option the
// "Hint:" row shows the first letter of the hidden half.
void ShowPuzzleAndReadGuess(GameState& game, const GameOptions& options);

// Row 10: the counters and the score, centred by their own rule.
void PrintScoreLine(const GameState& game);

// Row 18: the shown and the masked part, then the guess typed under the masked part.
void ReadGuess(GameState& game);

}  // namespace twinclue
