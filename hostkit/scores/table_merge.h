// The merge of a game's result into the ranked table, as a function over values: the table's
// rows in, the rows, the count in use and the caller's row out. A returning caller's better old
// score stays; an equal or better one replaces it; a new caller takes the row after the last in
// use, which may be the spare row after the table, and drops out again when the ranking leaves
// that row last.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hostkit/door_identity.h"

namespace hostkit {

// Who the result is for, and what the record carries beside it.
struct TableCaller {
  std::string name;
  // Games played, this one counted.
  int16_t play_count = 0;
  // Field 7 of the record, and the caller's game file, carried from the entry read.
  int16_t spare_number = 0;
  std::string game_file;
};

// How the table is kept: its order (1 highest first, -1 lowest first, 0 not ranked), whether a
// caller has one row or a row for every game, and how many rows the file holds.
struct TableRules {
  int16_t order = 1;
  bool one_entry_per_name = true;
  int table_size = 12;
};

// The table as a merge sees it: the file's rows then the spare row, how many are in use, and
// the caller's row when known.
struct TableRows {
  std::vector<std::string> rows;
  int16_t entry_count = 0;
  std::optional<size_t> caller_row;
};

// The caller's record as a new result writes it: score, name, the three extra values, an empty
// field, the spare number, the game file, games played and the date.
std::string RecordOf(const GameResult& result, const TableCaller& caller, std::string_view date);

// The first of the table's rows and its spare row whose name field is the name, as a record
// would hold it.
std::optional<size_t> FindRow(const std::vector<std::string>& rows, std::string_view name,
                              int table_size);

// The first count rows ranked by their scores in the order; equal scores keep their order.
std::vector<std::string> RankRows(std::vector<std::string> rows, int16_t count, int16_t order);

// The result merged into the table on the date (MM-DD-YYYY).
TableRows MergeResult(TableRows table, const GameResult& result, const TableCaller& caller,
                      std::string_view date, const TableRules& rules);

}  // namespace hostkit
