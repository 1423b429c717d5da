// The state of one run of the game: the puzzle database, the queue of the passes, the puzzle of
// the current turn and the counters of the current game. The program entry owns the one
// instance and hands it to every game procedure.
#pragma once

#include <cstdint>
#include <string>

#include "game/game_rules.h"
#include "game/league_hooks.h"
#include "game/puzzle_rules.h"
#include "hostkit/platform/door_file.h"

namespace twinclue {

struct GameState {
  // The puzzle database, held open from one turn start to the next.
  std::string database_name;
  hostkit::platform::FileHandle database;
  // Whole records in the database, measured at every turn start.
  int16_t puzzle_count = 0;

  // The order and progress of the passes.
  PassQueue queue;

  // The puzzle of the current turn.
  std::string puzzle_text;
  PuzzleParts parts;
  // The caller's line in answer to the turn, upper-cased.
  std::string guess;

  // The counters of the current game.
  GameTally tally;
  // An answer judged and scored that tally.attempted, raised after the turn's pause, does not
  // count yet.
  bool answer_uncounted = false;

  // The league the board takes part in; off without the command word LEAGUE.
  GameLeague league;
};

}  // namespace twinclue
