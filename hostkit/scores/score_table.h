// The ranked table of the call: finding a caller's row and merging the caller's result into it,
// over the merge of table_merge.h.
#pragma once

#include <cstdint>
#include <string_view>

#include "hostkit/door_identity.h"
#include "hostkit/scores/table_merge.h"

namespace hostkit {

// The first row (1 to ScoreTableSize + 1) whose name field is the name exactly; 0 when none.
int16_t FindScoreEntry(std::string_view name);

// The caller's result as the call holds it (its score and extra values).
GameResult CallerResult();

// The caller as the call holds them (the name, CallerPlayCount, the entry's spare number and
// game file).
TableCaller CallerOfTable();

// Merges the result into the table held in the call, dated today.
void UpdateScoreTable(const GameResult& result);

}  // namespace hostkit
