// The door's way into the league.
#include "hostkit/league/league_door.h"

#include <filesystem>

#include "hostkit/league/league_disk.h"
#include "hostkit/league/league_file.h"
#include "hostkit/league/league_store.h"
#include "hostkit/league/league_table.h"

namespace hostkit::league {

// The setup starts out off, and only a file that ParseLeagueFile reads without a fault turns it
// on. The config is handed over even when there are faults and may then be half filled, so look at
// on before using it.
LeagueSetup LoadLeague(const std::string& given_folder) {
  LeagueSetup setup;
  // The mailer reads the flow files' paths from its own folder: every path is made whole.
  std::error_code error;
  std::string door_folder = std::filesystem::absolute(given_folder, error).lexically_normal();
  // A failed absolute gives an empty path, which would put the league file in the root folder.
  if (error) door_folder = given_folder;
  while (door_folder.size() > 1 && door_folder.back() == '/') door_folder.pop_back();
  const std::string path = door_folder + "/" + std::string(kLeagueFileName);
  const DiskRead read = ReadBoundedFile(path, kLeagueFileBytes);
  if (read.outcome != DiskRead::Outcome::kRead) {
    setup.faults.push_back("the league is off: the league file " + path + " cannot be read" +
                           (read.outcome == DiskRead::Outcome::kMissing ? " (there is none)" : ""));
    return setup;
  }
  LeagueFileRead league = ParseLeagueFile(read.bytes, door_folder);
  for (const std::string& fault : league.faults)
    setup.faults.push_back("the league is off: " + path + ": " + fault);
  setup.on = league.ok();
  setup.config = std::move(league.config);
  return setup;
}

// Loads the table from disk at each call, so the page shows imports made since the last one. It
// takes no lock of its own.
std::vector<LeagueLine> CurrentLeaguePage(const LeagueConfig& config,
                                          const LeagueListTexts& texts) {
  const StoredTable stored = LoadLeagueTable(config);
  return LeagueListPage(LeagueList(stored.table, config), texts, stored.table.boards.size());
}

}  // namespace hostkit::league
