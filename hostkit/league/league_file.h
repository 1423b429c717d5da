// The league file a sysop puts in the door folder when the board joins a league. One item a
// line, the item's word first; blank lines and lines starting with '#' are comments:
//   league NAME                  the league's name, the same on every member board
//   address ZONE:NET/NODE        this board's address
//   inbound PATH                 the mailer's inbound, where packets arrive
//   outbound PATH                the mailer's outbound for this board's zone
//   key PATH                     this board's secret key (TWINCLUE.KEY in the door folder)
//   member ZONE:NET/NODE KEY NAME   a member board: its address, public key (64 hex digits)
//                                   and name; this board is a member too
// Relative paths are taken from the door folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hostkit/league/league_types.h"

namespace hostkit::league {

// The names of the league's files in the door folder.
inline constexpr std::string_view kLeagueFileName = "TWINCLUE.LEA";
inline constexpr std::string_view kSecretKeyName = "TWINCLUE.KEY";
inline constexpr std::string_view kLeagueTableName = "TWINCLUE.LTB";
inline constexpr std::string_view kLeagueLogName = "TWINCLUE.LLG";
inline constexpr std::string_view kLeagueLockName = "TWINCLUE.LCK";

// What reading a league file gave: the league, or the faults that keep it from running (each
// naming its line).
struct LeagueFileRead {
  LeagueConfig config;
  std::vector<std::string> faults;
  bool ok() const { return faults.empty(); }
};

LeagueFileRead ParseLeagueFile(std::string_view text, const std::string& door_folder);

// The public key line this board's sysop sends the league's coordinator.
std::string MemberLine(const LeagueAddress& address, const PublicKey& key, std::string_view name);

}  // namespace hostkit::league
