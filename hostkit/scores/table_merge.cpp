// Merging a result into the table's rows and ranking them. A row beyond the rows given (a count
// read from a damaged file) is a failure at the step that reached for it, never memory outside
// the table.
#include "hostkit/scores/table_merge.h"

#include <utility>

#include "hostkit/failure.h"
#include "hostkit/scores/score_record.h"
#include "hostkit/util/strings.h"

namespace hostkit {
namespace {

constexpr int16_t kErrIndexOutOfRange = 9;

constexpr int32_t kLocFind = 61300;
constexpr int32_t kLocUpdate = 61301;
constexpr int32_t kLocSort = 61302;

constexpr int16_t kKeptFields = 8;

template <typename Rows>
auto& Row(Rows& rows, size_t index, int32_t location) {
  if (index >= rows.size()) throw DoorFailure{kErrIndexOutOfRange, location};
  return rows[index];
}

// Whether the new score takes the place of the row's old one: any new row, any score when the
// table is not ranked, and a score at least as good as the old one.
bool ReplacesOldScore(bool new_row, double score, double old_score, int16_t order) {
  if (new_row || order == 0) return true;
  if (order == 1) return score >= old_score;
  if (order == -1) return score <= old_score;
  return false;
}

// The first eight fields of a record, each followed by its comma.
std::string KeptFields(const std::string& record) {
  std::string kept;
  for (int16_t n = 1; n <= kKeptFields; ++n) kept += util::GetField(record, ",", n) + ",";
  return kept;
}

}  // namespace

// All three extra values are written, whatever the game shows of them.
std::string RecordOf(const GameResult& result, const TableCaller& caller, std::string_view date) {
  return ScoreText(result.score) + "," + FieldText(caller.name) + "," +
         FieldText(result.extra_values[0]) + "," + FieldText(result.extra_values[1]) + "," +
         FieldText(result.extra_values[2]) + ",," + util::NumberText(caller.spare_number) + "," +
         FieldText(caller.game_file) + "," + util::NumberText(caller.play_count) + "," +
         std::string(date);
}

// The name is looked for as a record would hold it, and a row's name as it is read: a longer
// name that an earlier table kept is the same caller's.
std::optional<size_t> FindRow(const std::vector<std::string>& rows, std::string_view name,
                              int table_size) {
  const std::string wanted = FieldText(NameTheTableHolds(name));
  for (int row = 0; row <= table_size; ++row)
    if (NameTheTableHolds(util::GetField(Row(rows, static_cast<size_t>(row), kLocFind), ",", 2)) ==
        wanted)
      return static_cast<size_t>(row);
  return std::nullopt;
}

// Passes from the bottom up until one swaps nothing; only a strictly better score moves up.
std::vector<std::string> RankRows(std::vector<std::string> rows, int16_t count, int16_t order) {
  if (count < 2 || order == 0) return rows;
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (size_t n = static_cast<size_t>(count) - 1; n >= 1; --n) {
      std::string& upper = Row(rows, n - 1, kLocSort);
      std::string& lower = Row(rows, n, kLocSort);
      const double above = SortKey(upper);
      const double below = SortKey(lower);
      const bool out_of_order = order == 1 ? above < below : order == -1 && above > below;
      if (out_of_order) {
        std::swap(upper, lower);
        swapped = true;
      }
    }
  }
  return rows;
}

TableRows MergeResult(TableRows table, const GameResult& result, const TableCaller& caller,
                      std::string_view date, const TableRules& rules) {
  if (!table.caller_row && rules.one_entry_per_name)
    table.caller_row = FindRow(table.rows, caller.name, rules.table_size);

  bool new_row = false;
  if (!table.caller_row || !rules.one_entry_per_name) {
    ++table.entry_count;
    table.caller_row = static_cast<size_t>(table.entry_count) - 1;
    new_row = true;
  }

  std::string& row = Row(table.rows, *table.caller_row, kLocUpdate);
  if (ReplacesOldScore(new_row, result.score, SortKey(row), rules.order)) {
    row = RecordOf(result, caller, date);
  } else {
    row = KeptFields(row) + util::NumberText(caller.play_count) + "," + std::string(date);
  }

  table.rows = RankRows(std::move(table.rows), table.entry_count, rules.order);
  if (table.entry_count > rules.table_size)
    table.entry_count = static_cast<int16_t>(rules.table_size);
  if (rules.one_entry_per_name)
    table.caller_row = FindRow(table.rows, caller.name, rules.table_size);
  return table;
}

}  // namespace hostkit
