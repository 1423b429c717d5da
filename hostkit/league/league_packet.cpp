// Writing and reading league packets. A packet comes from another board and travels through
// other people's systems: its reader checks its size, every line and every field, and trusts
// nothing in it before the signature of the member it claims to come from holds.
#include "hostkit/league/league_packet.h"

#include <vector>

#include "hostkit/league/league_keys.h"
#include "hostkit/league/league_text.h"

namespace hostkit::league {
namespace {

// Writes a league packet as signed text and reads one back. SignedPacket signs exactly the bytes
// PacketBody lays out; ReadLeaguePacket cuts the signature off at the same place, parses the body,
// and checks the league, the member and the signature in that order. ParseBody finds the items by
// position, so PacketBody and ParseBody have to change together. RowFields and ParseRowFields also
// serve the league table's file, so a change to the row format reaches both.
constexpr std::string_view kFirstLine = "TWINCLUE LEAGUE 1";
// It starts with the newline that ends the line before, so only a whole line can match, not the
// word inside a value.
constexpr std::string_view kSignatureItem = "\nsignature\t";
// Seconds since 1970 up to the year 9999.
constexpr uint64_t kLatestSent = 253'402'300'799ULL;
constexpr uint64_t kLargestSequence = 9'000'000'000'000'000'000ULL;

// The league name goes out as it stands, while each row passes through RowFields. The number of
// rows is not limited here: the caller keeps to kMostRows, or ParseBody refuses the result.
std::string PacketBody(const LeaguePacket& packet) {
  std::string body(kFirstLine);
  body += "\nleague\t" + packet.league;
  body += "\nfrom\t" + AddressText(packet.from);
  body += "\nsequence\t" + std::to_string(packet.sequence);
  body += "\nsent\t" + std::to_string(packet.sent.time_since_epoch().count());
  for (const LeagueRow& row : packet.rows) body += "\nrow\t" + RowFields(row);
  body += "\n";
  return body;
}

// The value of a line "item<TAB>value", or none when the line is another item.
std::optional<std::string_view> ItemValue(std::string_view line, std::string_view item) {
  // The size test comes first because the last test reads the byte just past the item. That byte
  // must be a tab, so "rows" does not pass for "row". A line with nothing after the tab gives an
  // empty value, not none.
  if (line.size() <= item.size() || !line.starts_with(item) || line[item.size()] != '\t')
    return std::nullopt;
  return line.substr(item.size() + 1);
}

// The body's lines into a packet, or none when any is not what its place holds.
std::optional<LeaguePacket> ParseBody(std::string_view body) {
  if (!body.ends_with('\n')) return std::nullopt;
  // The last newline ends a line and separates nothing, so it goes before the split. Five fixed
  // lines and two rows then make seven lines.
  body.remove_suffix(1);
  const std::vector<std::string_view> lines = SplitAt(body, '\n');
  if (lines.size() < 5 || lines.size() > 5 + kMostRows || lines[0] != kFirstLine)
    return std::nullopt;
  LeaguePacket packet;
  const auto league = ItemValue(lines[1], "league");
  const auto from = ItemValue(lines[2], "from");
  const auto sequence = ItemValue(lines[3], "sequence");
  const auto sent = ItemValue(lines[4], "sent");
  if (!league || !from || !sequence || !sent) return std::nullopt;
  // A name that cleaning would change is refused rather than repaired, unlike the names in rows.
  // ReadLeaguePacket then compares it exactly with the configured league.
  packet.league = CleanName(*league, kLeagueNameLength);
  if (packet.league != *league || packet.league.empty()) return std::nullopt;
  const auto address = ParseAddress(*from);
  const auto number = ParseUnsigned(*sequence, kLargestSequence);
  const auto seconds = ParseUnsigned(*sent, kLatestSent);
  if (!address || !number || !seconds) return std::nullopt;
  packet.from = *address;
  packet.sequence = *number;
  packet.sent = std::chrono::sys_seconds(std::chrono::seconds(static_cast<int64_t>(*seconds)));
  // Everything after the five fixed lines must be a row, and one bad row refuses the whole packet.
  // A packet with no rows at all is accepted.
  for (size_t i = 5; i < lines.size(); ++i) {
    const auto fields = ItemValue(lines[i], "row");
    if (!fields) return std::nullopt;
    auto row = ParseRowFields(*fields);
    if (!row) return std::nullopt;
    packet.rows.push_back(std::move(*row));
  }
  return packet;
}

}  // namespace

// Score, name and date are always written, so the extras start at the fourth field. A date that
// fails IsRowDate leaves its field empty: score 50, name ANN and extra 7 give
// "50<TAB>ANN<TAB><TAB>7".
std::string RowFields(const LeagueRow& row) {
  std::string fields = std::to_string(row.score) + "\t" + CleanName(row.name, kCallerNameLength) +
                       "\t" + (IsRowDate(row.date) ? row.date : std::string());
  for (size_t i = 0; i < row.extras.size() && i < kMostExtras; ++i)
    fields += "\t" + CleanName(row.extras[i], kExtraLength);
  return fields;
}

std::optional<LeagueRow> ParseRowFields(std::string_view text) {
  const std::vector<std::string_view> fields = SplitAt(text, '\t');
  if (fields.size() < 3 || fields.size() > 3 + kMostExtras) return std::nullopt;
  const auto score = ParseScore(fields[0]);
  // An empty date is allowed because RowFields writes one for a row without a valid date; any
  // other text has to be a date.
  if (!score || (!fields[2].empty() && !IsRowDate(fields[2]))) return std::nullopt;
  LeagueRow row;
  row.score = *score;
  row.name = CleanName(fields[1], kCallerNameLength);
  row.date = std::string(fields[2]);
  for (size_t i = 3; i < fields.size(); ++i)
    row.extras.push_back(CleanName(fields[i], kExtraLength));
  return row;
}

// The pointer leads into config.members, so it holds only while the config lives and that vector
// is unchanged.
const LeagueMember* FindMember(const LeagueConfig& config, const LeagueAddress& address) {
  for (const LeagueMember& member : config.members)
    if (member.address == address) return &member;
  return nullptr;
}

std::string SignedPacket(const LeaguePacket& packet, const SecretKey& secret_key) {
  const std::string body = PacketBody(packet);
  return body + "signature\t" + HexText(SignBytes(body, secret_key)) + "\n";
}

PacketRead ReadLeaguePacket(std::string_view bytes, const LeagueConfig& config) {
  // The reason starts as kMalformed, so the plain returns below report a malformed packet without
  // setting it.
  PacketRead read;
  if (bytes.size() > kPacketBytes) {
    read.reason = Refusal::kTooLarge;
    return read;
  }
  const auto at = bytes.rfind(kSignatureItem);
  if (at == std::string_view::npos) return read;
  // The body keeps the newline that was signed with it. If the match is at 100, the body is the
  // first 101 bytes and the hex digits begin at 100 + 11 = 111.
  const std::string_view body = bytes.substr(0, at + 1);
  std::string_view hex = bytes.substr(at + kSignatureItem.size());
  if (!hex.ends_with('\n')) return read;
  hex.remove_suffix(1);
  if (!ParseHex(hex, read.signature)) return read;
  auto packet = ParseBody(body);
  if (!packet) return read;
  if (packet->league != config.name) {
    read.reason = Refusal::kOtherLeague;
    return read;
  }
  // The sender's address has to be parsed before the signature can be checked, since it selects
  // the key.
  const LeagueMember* member = FindMember(config, packet->from);
  if (member == nullptr) {
    read.reason = Refusal::kNotMember;
    return read;
  }
  // The check runs over the bytes as received, not over a body rebuilt from the parsed packet,
  // whose cleaned rows could differ.
  if (!SignatureHolds(body, read.signature, member->key)) {
    read.reason = Refusal::kBadSignature;
    return read;
  }
  // The packet is handed over only here, so a caller that finds read.packet set knows every check
  // passed.
  read.packet = std::move(packet);
  return read;
}

const char* RefusalText(Refusal reason) {
  switch (reason) {
    case Refusal::kTooLarge:
      return "larger than any league packet";
    case Refusal::kNotRegularFile:
      return "not a regular file (a link, a FIFO or a device)";
    case Refusal::kUnreadable:
      return "cannot be read";
    case Refusal::kMalformed:
      return "not a well-formed league packet";
    case Refusal::kOtherLeague:
      return "for another league";
    case Refusal::kNotMember:
      return "from a board that is not a member of the league";
    case Refusal::kBadSignature:
      return "its signature is not the member's";
    case Refusal::kReplayed:
      return "not newer than the last packet merged from that board";
  }
  // Reached only by a value outside the cases above. The switch has no default, so a compiler can
  // warn when a new Refusal lacks its text.
  return "refused";
}

}  // namespace hostkit::league
