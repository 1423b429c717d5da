// The state of one run of the game: the puzzle database, the order and progress of the passes,
// the puzzle of the current turn and the counters of the current game. The program entry owns
// the one instance and hands it to every game procedure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/league_hooks.h"
#include "hostkit/platform/door_file.h"

namespace twinclue {

struct GameState {
  // The puzzle database, held open from one turn start to the next.
  std::string DatabaseName;
  hostkit::platform::FileHandle Database;
  // Whole records in the database, measured at every turn start.
  int16_t PuzzleCount = 0;

  // Slots 0 to PuzzleCount + 1: slots 1 to PuzzleCount hold record numbers in playing order
  // (the current puzzle in slot PuzzlesLeft), slot 0 is scratch for the rotation of a missed
  // puzzle, the last slot is spare.
  std::vector<int16_t> PuzzleOrder = std::vector<int16_t>(3, 0);
  // Puzzles of the current pass not yet answered right.
  int16_t PuzzlesLeft = 0;
  // 1 while the second part of each puzzle is hidden, 0 while the first part is.
  int16_t FirstPass = 1;

  // The puzzle of the current turn.
  std::string PuzzleText;
  std::string LeftPart;
  std::string RightPart;
  std::string HiddenPart;
  // The caller's line in answer to the turn, upper-cased.
  std::string Guess;

  // Counters of the current game; each stops at its 16-bit limit instead of wrapping.
  int16_t CorrectCount = 0;
  int16_t AttemptedCount = 0;
  int16_t Score = 0;
  // An answer judged and scored that AttemptedCount, raised after the turn's pause, does not
  // count yet.
  bool AnswerUncounted = false;

  // The league the board takes part in; off without the command word LEAGUE.
  GameLeague League;
};

}  // namespace twinclue
