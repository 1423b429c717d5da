// The puzzle database: a file of fixed 27-byte records, the puzzle text in bytes 1-25.
#pragma once

#include <string>
#include <string_view>

#include "game/game_state.h"
#include "game/puzzle_record.h"

namespace twinclue {

// The database's file name: the base name followed by "dat" without a dot, which a DOS file
// system cuts to its first eight characters, so "TWINCLUE" gives the bare "TWINCLUE".
std::string DatabaseFileName(std::string_view base_name);

// Closes and reopens the database and measures puzzle_count anew: its whole records, a partial
// one at the end ignored.
void ReopenDatabase(GameState& game);

// Bytes 1-25 of a record (numbered from 1).
std::string ReadPuzzleRecord(GameState& game, int16_t record);

}  // namespace twinclue
