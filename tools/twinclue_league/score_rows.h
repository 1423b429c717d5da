// The rows of the board's score table, read from TWINCLUE.SCR in the door folder as the leader
// list shows them: the rows in use, best first, with the extra values the table shows.
#pragma once

#include <string>
#include <vector>

#include "hostkit/league/league_types.h"

namespace hostkit::league {

std::vector<LeagueRow> BoardTableRows(const std::string& folder, std::string& fault);

}  // namespace hostkit::league
