// The values a league is made of: board addresses on the mail network, the member boards and
// their keys, the rows a board sends, a signed packet's contents and the league table that
// holds the newest packet of every board.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace hostkit::league {

// A board's address on a FidoNet-technology network: zone:net/node.
struct LeagueAddress {
  uint16_t zone = 0;
  uint16_t net = 0;
  uint16_t node = 0;
  friend bool operator==(const LeagueAddress&, const LeagueAddress&) = default;
  friend auto operator<=>(const LeagueAddress&, const LeagueAddress&) = default;
};

using PublicKey = std::array<uint8_t, 32>;
using SecretKey = std::array<uint8_t, 64>;
using Signature = std::array<uint8_t, 64>;

// A board of the league as the league file lists it.
struct LeagueMember {
  LeagueAddress address;
  std::string name;
  PublicKey key{};
};

// Bounds on everything a league file, a packet or a league table may hold; what goes past
// them is refused, never cut into something else.
inline constexpr size_t kMostMembers = 1000;
inline constexpr size_t kMostRows = 12;
inline constexpr size_t kMostExtras = 3;
inline constexpr size_t kLeagueNameLength = 60;
inline constexpr size_t kBoardNameLength = 40;
inline constexpr size_t kCallerNameLength = 30;
inline constexpr size_t kExtraLength = 11;
inline constexpr size_t kPacketBytes = 8 * 1024;
inline constexpr size_t kLeagueFileBytes = 512 * 1024;
inline constexpr size_t kTableBytes = 4 * 1024 * 1024;
inline constexpr int32_t kLargestScore = 999'999'999;

// Where a board's league lives and who is in it: read from the league file in the door folder.
struct LeagueConfig {
  std::string name;
  LeagueAddress self;
  std::vector<LeagueMember> members;
  // The mailer's inbound (packets arrive there) and outbound (flow files and the folders of
  // packets to send); the zone of this board's address is the outbound's own zone.
  std::string inbound;
  std::string outbound;
  // This board's secret key, the league table, the league's log and its lock.
  std::string secret_key_path;
  std::string table_path;
  std::string log_path;
  std::string lock_path;
};

// One row of a board's table as the league carries it.
struct LeagueRow {
  int32_t score = 0;
  std::string name;
  std::vector<std::string> extras;
  // The day of the game, MM-DD-YYYY as the board's table writes it; empty when unknown.
  std::string date;
  friend bool operator==(const LeagueRow&, const LeagueRow&) = default;
};

// What a packet says: one board's table at one moment.
struct LeaguePacket {
  std::string league;
  LeagueAddress from;
  uint64_t sequence = 0;
  std::chrono::sys_seconds sent{};
  std::vector<LeagueRow> rows;
};

// The newest packet merged from one board.
struct LeagueBoardEntry {
  LeagueAddress from;
  uint64_t sequence = 0;
  std::chrono::sys_seconds sent{};
  Signature signature{};
  std::vector<LeagueRow> rows;
};

// The league table kept in the door folder.
struct LeagueTable {
  std::string league;
  // The last sequence number this board sent.
  uint64_t last_sent = 0;
  std::vector<LeagueBoardEntry> boards;
};

// Why a packet was refused.
enum class Refusal {
  kTooLarge,
  kNotRegularFile,
  kUnreadable,
  kMalformed,
  kOtherLeague,
  kNotMember,
  kBadSignature,
  kReplayed,
};

// The words a log line gives for a refusal.
const char* RefusalText(Refusal reason);

}  // namespace hostkit::league
