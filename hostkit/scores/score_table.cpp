// The table held in the call handed to the merge and taken back: rows 1 to 13 of the score
// state are the merge's rows from the first, and its caller slot (0 for none) the caller's row.
#include "hostkit/scores/score_table.h"

#include <iterator>
#include <optional>
#include <utility>

#include "hostkit/call.h"
#include "hostkit/machine.h"
#include "hostkit/score_state.h"
#include "hostkit/scores/score_record.h"
#include "hostkit/util/strings.h"

namespace hostkit {
namespace {

std::vector<std::string> RowsOfTable() {
  const auto& table = Scores().ScoreTable;
  return {std::next(table.begin()), table.end()};
}

std::optional<size_t> RowIndexOf(int16_t slot) {
  if (slot < 1) return std::nullopt;
  return static_cast<size_t>(slot) - 1;
}

int16_t SlotOf(std::optional<size_t> row) {
  return row ? static_cast<int16_t>(*row + 1) : int16_t{0};
}

TableRules RulesOfTable() {
  const auto& call = CurrentCall();
  return {static_cast<int16_t>(call.identity.score_order), Scores().OneEntryPerName == 1,
          call.settings.score_table_size};
}

}  // namespace

int16_t FindScoreEntry(std::string_view name) {
  return SlotOf(FindRow(RowsOfTable(), name, CurrentCall().settings.score_table_size));
}

GameResult CallerResult() {
  const auto& call = CurrentCall();
  return {call.result.score,
          {call.result.extra_values[0], call.result.extra_values[1], call.result.extra_values[2]}};
}

TableCaller CallerOfTable() {
  const auto& scores = Scores();
  return {CurrentCall().caller.user_name, scores.CallerPlayCount, scores.RecordSpareNumber,
          scores.CallerGameFile};
}

void UpdateScoreTable(const GameResult& result) {
  auto& scores = Scores();
  TableRows merged =
      MergeResult({RowsOfTable(), scores.ScoreEntryCount, RowIndexOf(scores.CallerScoreSlot)},
                  result, CallerOfTable(), SystemDateText(), RulesOfTable());
  std::move(merged.rows.begin(), merged.rows.end(), std::next(scores.ScoreTable.begin()));
  scores.ScoreEntryCount = merged.entry_count;
  scores.CallerScoreSlot = SlotOf(merged.caller_row);
}

}  // namespace hostkit
