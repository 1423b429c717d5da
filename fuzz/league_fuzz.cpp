// The league's readers on any bytes. The first byte chooses what the rest is: a packet as it
// arrives (0), a packet's body that the target signs with member 21:1/1's key, so that the
// reader's checks past the signature are reached (1), a league table (2), or a league file
// (3). A packet taken has at most 12 rows of clean names and extras within their lengths, each
// row reads back from its own fields, and it merges into a table whose text reads back as the
// same text; a refused packet changes no table. A table that reads writes the same text again.
// A league file that reads lists members with clean names and distinct addresses.
#include <sodium.h>

#include <set>
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "hostkit/league/league_file.h"
#include "hostkit/league/league_keys.h"
#include "hostkit/league/league_packet.h"
#include "hostkit/league/league_table.h"
#include "hostkit/league/league_text.h"

namespace {

using fuzz_support::Check;
using namespace hostkit::league;

struct FuzzLeague {
  LeagueConfig config;
  SecretKey first_key{};
  LeagueTable table;
};

// Three members whose keys come from fixed seeds, and a table holding a packet of 21:1/2.
const FuzzLeague& League() {
  static const FuzzLeague league = [] {
    FuzzLeague made;
    if (sodium_init() < 0) std::abort();
    made.config.name = "Fuzz Cup";
    made.config.self = {21, 1, 1};
    SecretKey second{};
    for (uint16_t n = 1; n <= 3; ++n) {
      unsigned char seed[crypto_sign_SEEDBYTES] = {static_cast<unsigned char>(n)};
      LeagueMember member{{21, 1, n}, "Board " + std::to_string(n), {}};
      SecretKey secret{};
      crypto_sign_seed_keypair(member.key.data(), secret.data(), seed);
      if (n == 1) made.first_key = secret;
      if (n == 2) second = secret;
      made.config.members.push_back(member);
    }
    made.table.league = "Fuzz Cup";
    LeaguePacket packet{"Fuzz Cup", {21, 1, 2}, 50, {}, {{10, "ANN", {" 1"}, ""}}};
    const PacketRead read = ReadLeaguePacket(SignedPacket(packet, second), made.config);
    MergeLeaguePacket(made.table, *read.packet, read.signature);
    return made;
  }();
  return league;
}

bool Clean(std::string_view text, size_t length) {
  if (text.size() > length) return false;
  for (char c : text)
    if (static_cast<unsigned char>(c) < 32 || c == 127) return false;
  return true;
}

void CheckPacket(std::string_view bytes) {
  const FuzzLeague& league = League();
  const PacketRead read = ReadLeaguePacket(bytes, league.config);
  if (!read.packet) return;
  const LeaguePacket& packet = *read.packet;
  Check(bytes.size() <= kPacketBytes, "a packet taken is within the size");
  Check(packet.league == league.config.name, "a packet taken is of the league");
  Check(FindMember(league.config, packet.from) != nullptr, "a packet taken is a member's");
  Check(packet.rows.size() <= kMostRows, "a packet holds at most 12 rows");
  for (const LeagueRow& row : packet.rows) {
    Check(Clean(row.name, kCallerNameLength), "a name is clean and fits", row.name);
    Check(row.extras.size() <= kMostExtras, "at most three extras");
    for (const auto& extra : row.extras)
      Check(Clean(extra, kExtraLength), "an extra is clean", extra);
    Check(row.score >= -kLargestScore && row.score <= kLargestScore, "a score within bounds");
    Check(row.date.empty() || IsRowDate(row.date), "a date or none", row.date);
    const auto back = ParseRowFields(RowFields(row));
    Check(back.has_value() && *back == row, "a row reads back from its fields", RowFields(row));
  }
  LeagueTable table = league.table;
  if (JudgeAgainstTable(table, packet, read.signature) == MergeVerdict::kNewer)
    MergeLeaguePacket(table, packet, read.signature);
  const std::string text = LeagueTableText(table);
  const auto back = ParseLeagueTable(text);
  Check(back.has_value() && LeagueTableText(*back) == text, "the merged table reads back", text);
  Check(LeagueList(table, league.config).size() <= kMostRows, "the list has at most 12 rows");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0] % 4;
  const std::string_view rest = fuzz_support::AsText(data + 1, size - 1);
  switch (mode) {
    case 0:
      CheckPacket(rest);
      break;
    case 1: {
      const std::string body(rest);
      const std::string hex = HexText(SignBytes(body, League().first_key));
      CheckPacket(body + "signature\t" + hex + "\n");
      break;
    }
    case 2: {
      const auto table = ParseLeagueTable(rest);
      if (table) {
        const std::string text = LeagueTableText(*table);
        const auto again = ParseLeagueTable(text);
        Check(again.has_value() && LeagueTableText(*again) == text, "a table writes itself again",
              text);
      }
      break;
    }
    case 3: {
      const LeagueFileRead read = ParseLeagueFile(rest, "/door");
      if (!read.ok()) break;
      std::set<LeagueAddress> seen;
      for (const LeagueMember& member : read.config.members) {
        Check(Clean(member.name, kBoardNameLength) && !member.name.empty(), "a member's name",
              member.name);
        Check(seen.insert(member.address).second, "each member once");
      }
      Check(read.config.members.size() <= kMostMembers, "at most 1000 members");
      break;
    }
  }
  return 0;
}
