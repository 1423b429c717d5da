// Taking in what the mailer received: the league packets in its inbound, each checked and the
// newer ones merged into the league table.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "hostkit/league/league_disk.h"
#include "hostkit/league/league_types.h"

namespace hostkit::league {

// What a packet in the inbound is.
struct InboundPacket {
  std::string file;  // its name in the inbound
  std::optional<LeaguePacket> packet;
  Signature signature{};
  bool already_merged = false;
  Refusal reason = Refusal::kMalformed;  // when there is no packet
};

// The league packets in the inbound as the table would take them, in the order they merge
// (each board's in rising numbers); nothing on disk changes. Files of other kinds are not
// looked at.
// A folder that cannot be read is no packets, and problem (when given) says why.
std::vector<InboundPacket> ScanLeagueInbound(const LeagueConfig& config, const LeagueTable& table,
                                             std::string* problem = nullptr);

struct LeagueImportReport {
  int merged = 0;
  int already_merged = 0;
  std::vector<InboundPacket> refused;
  // What went wrong besides refused packets.
  std::vector<std::string> problems;
};

// Merges the inbound into the league table under the league's lock: the table holding every
// newer packet replaces the old one first, and only then are the merged packets removed (a
// crash between leaves them, and they are known as merged next time). A refused packet is
// renamed aside (its name and ".bad") and logged with its reason.
LeagueImportReport ImportLeagueInbound(const LeagueConfig& config,
                                       std::chrono::system_clock::time_point now,
                                       const ReplaceHook& hook = {});

}  // namespace hostkit::league
