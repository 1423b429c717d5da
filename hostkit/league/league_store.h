// The league table in the door folder, read and replaced while the league's lock is held.
#pragma once

#include <string>

#include "hostkit/league/league_disk.h"
#include "hostkit/league/league_types.h"

namespace hostkit::league {

// The table as the door folder holds it for this league: an empty one when there is none yet,
// or when it was kept for another league (a new season, which keeps only the sequence number).
// A table that does not read is moved aside (its name and ".bad") and a fault says so.
struct StoredTable {
  LeagueTable table;
  std::string fault;
  // False when the file is there but could not be read (a disk error): it must not be replaced.
  bool may_replace = true;
};
StoredTable LoadLeagueTable(const LeagueConfig& config);

// Replaces the table file; 0 or an errno.
int SaveLeagueTable(const LeagueConfig& config, const LeagueTable& table,
                    const ReplaceHook& hook = {});

}  // namespace hostkit::league
