// The puzzle of a turn: its text split into the shown and the hidden part, and the answer.
#pragma once

#include <string>

#include "game/game_state.h"

namespace twinclue {

// Reads the queue's current record and sets puzzle_text and its parts.
void LoadPuzzle(GameState& game);

// The answer the turn expects: the right part in the first pass, the left part without its
// final blank in the second.
std::string ExpectedAnswer(const GameState& game);

// True when guess is the expected answer, character for character, blanks at its end left out.
bool IsRightAnswer(const GameState& game);

}  // namespace twinclue
