// Merging a result into the table and ranking it. A returning caller's better old score stays;
// an equal or better one replaces it; a new caller takes the row after the last in use, which may
// be the spare row 13, and drops out again when the ranking leaves that row last.
#include "hostkit/scores/score_table.h"

#include <utility>

#include "hostkit/call.h"
#include "hostkit/machine.h"
#include "hostkit/scores/score_record.h"
#include "hostkit/scores/score_state.h"
#include "hostkit/util/strings.h"

namespace hostkit {
namespace {

constexpr int32_t kLocFind = 61300;
constexpr int32_t kLocUpdate = 61301;
constexpr int32_t kLocSort = 61302;

constexpr int16_t kKeptFields = 8;

// Whether the new score takes the place of the row's old one: any new row, any score when the
// table is not ranked, and a score at least as good as the old one.
bool ReplacesOldScore(bool new_row, double old_score) {
  const auto& shared = Shared();
  const double score = shared.CallerScore;
  if (new_row || shared.ScoreOrder == 0) return true;
  if (shared.ScoreOrder == 1) return score >= old_score;
  if (shared.ScoreOrder == -1) return score <= old_score;
  return false;
}

// The first eight fields of a record, each followed by its comma.
std::string KeptFields(const std::string& record) {
  std::string kept;
  for (int16_t n = 1; n <= kKeptFields; ++n) kept += util::GetField(record, ",", n) + ",";
  return kept;
}

}  // namespace

// The name is looked for as a record would hold it, and a row's name as it is read: a longer
// name that an earlier table kept is the same caller's.
int16_t FindScoreEntry(std::string_view name) {
  const std::string wanted = FieldText(NameTheTableHolds(name));
  const int last = Shared().ScoreTableSize + 1;
  for (int row = 1; row <= last; ++row)
    if (NameTheTableHolds(util::GetField(TableRow(row, kLocFind), ",", 2)) == wanted)
      return static_cast<int16_t>(row);
  return 0;
}

void UpdateScoreTable() {
  auto& shared = Shared();
  auto& scores = Scores();
  if (scores.CallerScoreSlot == 0 && scores.OneEntryPerName == 1)
    scores.CallerScoreSlot = FindScoreEntry(shared.UserName);

  bool new_row = false;
  if (scores.CallerScoreSlot == 0 || scores.OneEntryPerName == 0) {
    ++scores.ScoreEntryCount;
    scores.CallerScoreSlot = scores.ScoreEntryCount;
    new_row = true;
  }

  std::string& row = TableRow(scores.CallerScoreSlot, kLocUpdate);
  if (ReplacesOldScore(new_row, SortKey(row))) {
    row = BuildCallerRecord();
  } else {
    row = KeptFields(row) + util::NumberText(scores.CallerPlayCount) + "," + SystemDateText();
  }

  SortScoreTable();
  if (scores.ScoreEntryCount > shared.ScoreTableSize)
    scores.ScoreEntryCount = shared.ScoreTableSize;
  if (scores.OneEntryPerName == 1) scores.CallerScoreSlot = FindScoreEntry(shared.UserName);
}

// Passes from the bottom up until one swaps nothing; only a strictly better score moves up.
void SortScoreTable() {
  const auto& shared = Shared();
  const int count = Scores().ScoreEntryCount;
  if (count < 2 || shared.ScoreOrder == 0) return;
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (int n = count; n >= 2; --n) {
      std::string& upper = TableRow(n - 1, kLocSort);
      std::string& lower = TableRow(n, kLocSort);
      const double above = SortKey(upper);
      const double below = SortKey(lower);
      const bool out_of_order =
          shared.ScoreOrder == 1 ? above < below : shared.ScoreOrder == -1 && above > below;
      if (out_of_order) {
        std::swap(upper, lower);
        swapped = true;
      }
    }
  }
}

}  // namespace hostkit
