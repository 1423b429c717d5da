// Sending this board's table to the league: one signed packet per recorded game, a copy for
// every other member in a folder of its own beside the mailer's outbound, named in that
// member's flow file, so that the mailer's next session with the member carries it.
//
// The outbound is Binkley-style, as binkd reads it: the flow file of node zone:net/node is
// NNNNnnnn.flo (net and node in four hex digits each) in the outbound for this board's zone, or
// in the outbound's name + ".zzz" (the zone in three hex digits) for another zone. A line
// "^path" sends the file and deletes it once sent. While a process changes a node's flow file it
// holds NNNNnnnn.bsy beside it, the mailer's own busy flag, created only when it does not exist.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "hostkit/league/league_types.h"

namespace hostkit::league {

// The flow file and busy flag of a member, and the folder its packets wait in.
struct MemberOutbound {
  std::string flow_file;
  std::string busy_flag;
  std::string packet_folder;
};
MemberOutbound OutboundOf(const LeagueConfig& config, const LeagueAddress& to);

// The name a packet travels under: the sender and its number, so that no two packets meet
// under one name in a member's inbound.
std::string PacketFileName(const LeagueAddress& from, uint64_t sequence);
// Whether a name in the inbound is a league packet's (the ending, in any case of letters).
bool IsPacketFileName(std::string_view name);

// A row of the board's table from its score record (score, name, three extras, an empty field,
// a number, a file name, games played, date): the extra values the board shows, as many as
// extra_count.
LeagueRow LeagueRowFromRecord(std::string_view record, int extra_count);

struct LeagueSendReport {
  uint64_t sequence = 0;
  std::vector<LeagueAddress> sent_to;
  // What went wrong, one line each, for the league's log and the sysop.
  std::vector<std::string> problems;
};

// Signs the rows (the board's table, its best first, as the leader list shows them) as the next
// packet, merges it into this board's own league table and puts it in every other member's
// outbound. Problems are logged and returned; none of them stops the game.
LeagueSendReport SendLeaguePacket(const LeagueConfig& config,
                                  const std::vector<LeagueRow>& top_rows,
                                  std::chrono::system_clock::time_point now);

}  // namespace hostkit::league
