// The league table's text and the merge. The table is the door's own file, but it sits in a
// folder others may write in: it is read as strictly as a packet, and one that does not read is
// left for the sysop rather than taken in part.
#include "hostkit/league/league_table.h"

#include <algorithm>

#include "hostkit/league/league_packet.h"
#include "hostkit/league/league_text.h"

namespace hostkit::league {
namespace {

// Keeps the last packet of each board as one table, turns that table into text and back, and draws
// the league list from it. A packet should pass JudgeAgainstTable before MergeLeaguePacket, which
// replaces a board's entry without comparing sequence numbers. In the text a row belongs to the
// board line above it, so the order of lines carries meaning. LeagueList reads the table through
// the configured members and leaves the table unchanged.
constexpr std::string_view kFirstLine = "TWINCLUE LEAGUE TABLE 1";
// Below the largest int64_t, so the cast of a board's time keeps its value, and one more than a
// stored last_sent still fits uint64_t.
constexpr uint64_t kLargestNumber = 9'000'000'000'000'000'000ULL;

std::optional<std::string_view> ItemValue(std::string_view line, std::string_view item) {
  if (line.size() <= item.size() || !line.starts_with(item) || line[item.size()] != '\t')
    return std::nullopt;
  return line.substr(item.size() + 1);
}

// Reads the address, sequence, time and signature of one board. The rows stay empty here;
// ParseLeagueTable adds them from the lines that follow.
std::optional<LeagueBoardEntry> ParseBoardLine(std::string_view value) {
  const auto fields = SplitAt(value, '\t');
  if (fields.size() != 4) return std::nullopt;
  const auto from = ParseAddress(fields[0]);
  const auto sequence = ParseUnsigned(fields[1], kLargestNumber);
  const auto sent = ParseUnsigned(fields[2], kLargestNumber);
  LeagueBoardEntry entry;
  if (!from || !sequence || !sent || !ParseHex(fields[3], entry.signature)) return std::nullopt;
  entry.from = *from;
  entry.sequence = *sequence;
  entry.sent = std::chrono::sys_seconds(std::chrono::seconds(static_cast<int64_t>(*sent)));
  return entry;
}

// The pointer leads into table.boards, so adding a board may leave it dangling.
LeagueBoardEntry* FindBoard(LeagueTable& table, const LeagueAddress& from) {
  for (LeagueBoardEntry& entry : table.boards)
    if (entry.from == from) return &entry;
  return nullptr;
}

}  // namespace

std::string LeagueTableText(const LeagueTable& table) {
  std::string text(kFirstLine);
  text += "\nleague\t" + table.league;
  text += "\nsent\t" + std::to_string(table.last_sent) + "\n";
  for (const LeagueBoardEntry& entry : table.boards) {
    text += "board\t" + AddressText(entry.from) + "\t" + std::to_string(entry.sequence) + "\t" +
            std::to_string(entry.sent.time_since_epoch().count()) + "\t" +
            HexText(entry.signature) + "\n";
    for (const LeagueRow& row : entry.rows) text += "row\t" + RowFields(row) + "\n";
  }
  return text;
}

// Any line that does not fit refuses the whole table, and LoadLeagueTable then moves the file
// aside. The three fixed lines alone are a valid table with no boards.
std::optional<LeagueTable> ParseLeagueTable(std::string_view text) {
  if (text.size() > kTableBytes || !text.ends_with('\n')) return std::nullopt;
  text.remove_suffix(1);
  const auto lines = SplitAt(text, '\n');
  if (lines.size() < 3 || lines[0] != kFirstLine) return std::nullopt;
  LeagueTable table;
  const auto league = ItemValue(lines[1], "league");
  const auto sent = ItemValue(lines[2], "sent");
  if (!league || !sent) return std::nullopt;
  const auto last_sent = ParseUnsigned(*sent, kLargestNumber);
  if (!last_sent) return std::nullopt;
  table.league = CleanName(*league, kLeagueNameLength);
  table.last_sent = *last_sent;
  for (size_t i = 3; i < lines.size(); ++i) {
    if (const auto board = ItemValue(lines[i], "board")) {
      auto entry = ParseBoardLine(*board);
      // The entry is tested first because the next test reads through it. A board listed twice is
      // refused, since FindBoard would only ever reach the first of the two.
      if (!entry || FindBoard(table, entry->from) != nullptr || table.boards.size() >= kMostMembers)
        return std::nullopt;
      table.boards.push_back(std::move(*entry));
    } else if (const auto fields = ItemValue(lines[i], "row")) {
      auto row = ParseRowFields(*fields);
      // A row before the first board line has no owner, and back() on an empty vector is
      // undefined, so the test for empty comes before it.
      if (!row || table.boards.empty() || table.boards.back().rows.size() >= kMostRows)
        return std::nullopt;
      table.boards.back().rows.push_back(std::move(*row));
    } else {
      return std::nullopt;
    }
  }
  return table;
}

// Against a stored sequence of 7, packet 8 is newer, packet 7 with the same signature is already
// merged, and packet 7 with another signature or packet 6 is replayed. A board without an entry
// counts as newer. The table is not changed.
MergeVerdict JudgeAgainstTable(const LeagueTable& table, const LeaguePacket& packet,
                               const Signature& signature) {
  for (const LeagueBoardEntry& entry : table.boards) {
    if (entry.from != packet.from) continue;
    if (packet.sequence > entry.sequence) return MergeVerdict::kNewer;
    if (packet.sequence == entry.sequence && signature == entry.signature)
      return MergeVerdict::kAlreadyMerged;
    return MergeVerdict::kReplayed;
  }
  return MergeVerdict::kNewer;
}

void MergeLeaguePacket(LeagueTable& table, const LeaguePacket& packet, const Signature& signature) {
  LeagueBoardEntry* entry = FindBoard(table, packet.from);
  if (entry == nullptr) {
    table.boards.emplace_back();
    // The pointer is taken after the entry is added, because growing the vector may move its
    // elements.
    entry = &table.boards.back();
  }
  entry->from = packet.from;
  entry->sequence = packet.sequence;
  entry->sent = packet.sent;
  entry->signature = signature;
  // The rows are replaced, not added to, so a row the board no longer sends also leaves the league
  // table.
  entry->rows = packet.rows;
}

std::vector<LeagueListRow> LeagueList(const LeagueTable& table, const LeagueConfig& config,
                                      size_t most) {
  std::vector<LeagueListRow> list;
  // Going by the members leaves out a board that is in the table but no longer in the config, and
  // takes the shown board name from the config.
  for (const LeagueMember& member : config.members) {
    for (const LeagueBoardEntry& entry : table.boards) {
      if (entry.from != member.address) continue;
      for (const LeagueRow& row : entry.rows) list.push_back({row, member.address, member.name});
    }
  }
  // The sort is stable, so equal scores keep the order of the members and of each board's rows. If
  // the first member has 50 and 40 and the second 50 and 45, the list is the first's 50, the
  // second's 50, 45, 40.
  std::stable_sort(list.begin(), list.end(), [](const LeagueListRow& a, const LeagueListRow& b) {
    return a.row.score > b.row.score;
  });
  // The cut comes after the sort, so it drops the lowest scores and not the last members.
  if (list.size() > most) list.resize(most);
  return list;
}

}  // namespace hostkit::league
