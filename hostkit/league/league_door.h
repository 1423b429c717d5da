// What the door asks of the league, in the order a call meets it: whether a league runs (the
// command word LEAGUE turns it on, and the league file in the door folder says which), the
// import of the inbound at start-up, the packet after each recorded game, and the league page
// and bulletins drawn from the league table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hostkit/league/league_list_page.h"
#include "hostkit/league/league_types.h"

namespace hostkit::league {

// The command word that turns the league on, and the league bulletins' names beside the
// board's own.
inline constexpr std::string_view kLeagueWord = "LEAGUE";
inline constexpr std::string_view kLeaguePlainBulletinName = "TWINLEAG.TXT";
inline constexpr std::string_view kLeagueCodedBulletinName = "TWINLEAG.CLR";

// The league of the door folder: on when its league file reads without a fault. Turned on
// without a usable file, it stays off and faults say why (for the error log and the sysop).
// The paths of the league are whole paths from the root, whatever the folder given.
struct LeagueSetup {
  bool on = false;
  LeagueConfig config;
  std::vector<std::string> faults;
};
LeagueSetup LoadLeague(const std::string& door_folder);

// The league page as the table stands: the best rows across the boards under "League: NAME".
std::vector<LeagueLine> CurrentLeaguePage(const LeagueConfig& config, const LeagueListTexts& texts);

}  // namespace hostkit::league
