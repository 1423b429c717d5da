// The league packet: one board's table at one moment, signed by that board. It is text, one
// item a line, fields split by tabs:
//   TWINCLUE LEAGUE 1
//   league<TAB>name            sequence<TAB>n        sent<TAB>seconds since 1970 (UTC)
//   from<TAB>zone:net/node     row<TAB>score<TAB>name<TAB>date<TAB>extra...   (up to 12 rows)
//   signature<TAB>128 hex digits: Ed25519 over every byte before this line
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "hostkit/league/league_types.h"

namespace hostkit::league {

// The packet's bytes, signed with the sending board's secret key.
std::string SignedPacket(const LeaguePacket& packet, const SecretKey& secret_key);

// What reading a packet found: the packet when it is well formed, from a member and signed by
// that member's key; otherwise why not.
struct PacketRead {
  std::optional<LeaguePacket> packet;
  Signature signature{};
  Refusal reason = Refusal::kMalformed;
};
PacketRead ReadLeaguePacket(std::string_view bytes, const LeagueConfig& config);

// A row as a packet or the league table writes it (without the leading "row" field), and a
// row read back from the fields after "row"; names and extras are cleaned and cut.
std::string RowFields(const LeagueRow& row);
std::optional<LeagueRow> ParseRowFields(std::string_view fields);

// The member of that address, or none.
const LeagueMember* FindMember(const LeagueConfig& config, const LeagueAddress& address);

}  // namespace hostkit::league
