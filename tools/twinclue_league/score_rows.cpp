// Reading the board's score table for the league tool. Line 1 gives the extra values shown
// (item 4) and the rows in use (item 5); the rows are lines 8 to 19.
#include "tools/twinclue_league/score_rows.h"

#include "hostkit/league/league_disk.h"
#include "hostkit/league/league_outbound.h"
#include "hostkit/league/league_text.h"

namespace hostkit::league {
namespace {

constexpr size_t kFirstRowLine = 7;
constexpr size_t kTableRows = 12;

// The number at the start of an item of line 1, leading blanks skipped.
int ItemNumber(std::string_view item) {
  item.remove_prefix(std::min(item.find_first_not_of(' '), item.size()));
  int value = 0;
  for (size_t i = 0; i < item.size() && i < 4 && item[i] >= '0' && item[i] <= '9'; ++i)
    value = value * 10 + (item[i] - '0');
  return value;
}

}  // namespace

std::vector<LeagueRow> BoardTableRows(const std::string& folder, std::string& fault) {
  std::vector<LeagueRow> rows;
  const std::string path = folder + "/TWINCLUE.SCR";
  const DiskRead read = ReadBoundedFile(path, 1024 * 1024);
  if (read.outcome != DiskRead::Outcome::kRead) {
    fault = "the score table " + path + " cannot be read";
    return rows;
  }
  std::vector<std::string> lines;
  for (auto line : SplitAt(read.bytes, '\n')) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
  }
  const auto items = SplitAt(lines[0], ',');
  if (items.size() < 5 || lines.size() < kFirstRowLine + kTableRows) {
    fault = "the score table " + path + " is not a score table";
    return rows;
  }
  const int extras = std::min(ItemNumber(items[3]), static_cast<int>(kMostExtras));
  const size_t in_use = std::min<size_t>(static_cast<size_t>(ItemNumber(items[4])), kTableRows);
  for (size_t r = 0; r < in_use; ++r)
    rows.push_back(LeagueRowFromRecord(lines[kFirstRowLine + r], extras));
  return rows;
}

}  // namespace hostkit::league
