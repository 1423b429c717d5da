// The puzzle of a turn: its text split into the shown and the hidden part, and the answer.
#pragma once

#include <string>

#include "game/game_state.h"

namespace twinclue {

// Reads the record in slot PuzzlesLeft and sets PuzzleText, LeftPart, RightPart and the
// HiddenPart of the current pass.
void LoadPuzzle(GameState& game);

// The answer the turn expects: RightPart in the first pass, LeftPart without its final blank in
// the second.
std::string ExpectedAnswer(const GameState& game);

// True when Guess is the expected answer, character for character, blanks at its end left out.
bool IsRightAnswer(const GameState& game);

}  // namespace twinclue
