// The game's part in a league across boards: the league read and the inbound merged at
// start-up, the board's table sent after every recorded game, and the league page after the
// board's list. Everything here is off, and the screens and files are as without a league,
// unless the command word LEAGUE is given and the league file reads without a fault.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hostkit/league/league_types.h"
#include "hostkit/scores/record_game.h"

namespace twinclue {

// The league of this run.
struct GameLeague {
  bool on = false;
  hostkit::league::LeagueConfig config;
};

// What the league takes from the board: its table as it stands and how its list and bulletins
// look.
struct BoardView {
  // The table's records, rows 1 to the rows in use, best first.
  std::vector<std::string> records;
  // The extra values the board shows with each score.
  int extra_count = 0;
  // The list's date line, centred.
  std::string date_line;
  // The league bulletins' files beside the board's own; empty for one the board does not write.
  std::string plain_bulletin;
  std::string coded_bulletin;
  // Prompt line n's raw text, for the coded bulletin's colours.
  std::function<std::string(int16_t)> colour_line;
};

// The board as the score table and the prompt texts of this call hold it now.
BoardView CurrentBoardView();

// Start-up, when LEAGUE is given: the league file of the door folder is read (its faults go to
// the error log and, when nobody watches the screen, to standard error), the mailer's inbound is
// merged into the league table and the league bulletins are written.
GameLeague StartLeague(const std::string& door_folder, const BoardView& board,
                       std::chrono::system_clock::time_point now);

// A recorded game: the board's rows go out as the next league packet and the league bulletins
// are written again. Problems are logged; none of them stops the call.
void SendGameToLeague(const GameLeague& league, const BoardView& board,
                      std::chrono::system_clock::time_point now);

// The league page after the board's list, with the list's pause.
void ShowLeaguePage(const GameLeague& league, const BoardView& board);

// What the recording of a game does for the league; nothing when the league is off.
hostkit::RecordExtras LeagueRecordExtras(const GameLeague& league);

}  // namespace twinclue
