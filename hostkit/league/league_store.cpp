// Loading and saving the league table.
#include "hostkit/league/league_store.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "hostkit/league/league_table.h"

namespace hostkit::league {
namespace {

// Removes what a replacement of the table that never finished (a process killed in it) left
// beside it: under the league's lock no other process is writing one.
void RemoveLeftTemps(const std::string& table_path) {
  const std::string folder = FolderOf(table_path);
  // For "door/league.tab" this is "league.tab.", which with the ending below matches
  // "league.tab.1.tmp" but not "league.tab.bad". Without a slash, rfind gives npos, npos + 1 is 0,
  // and the whole path is the name.
  const std::string start = table_path.substr(table_path.rfind('/') + 1) + ".";
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.starts_with(start) && name.ends_with(".tmp"))
      unlink((folder + "/" + std::string(name)).c_str());
  }
  closedir(dir);
}

}  // namespace

StoredTable LoadLeagueTable(const LeagueConfig& config) {
  StoredTable stored;
  stored.table.league = config.name;
  const DiskRead read = ReadBoundedFile(config.table_path, kTableBytes);
  if (read.outcome == DiskRead::Outcome::kMissing) return stored;
  if (read.outcome == DiskRead::Outcome::kFailed) {
    stored.fault = "the league table " + config.table_path +
                   " could not be read: " + std::strerror(read.error);
    // The caller can still use the empty table, but must not save it over a file that may be
    // whole: SendLeaguePacket sends its packet and skips the save.
    stored.may_replace = false;
    return stored;
  }
  // An outcome other than kRead counts here as a table that does not parse, and the file is moved
  // aside as well.
  auto table =
      read.outcome == DiskRead::Outcome::kRead ? ParseLeagueTable(read.bytes) : std::nullopt;
  if (!table) {
    const std::string aside = config.table_path + ".bad";
    // On POSIX, rename replaces an earlier ".bad" file, so only the latest one is kept.
    const bool moved = std::rename(config.table_path.c_str(), aside.c_str()) == 0;
    stored.fault = "the league table " + config.table_path + " could not be read" +
                   (moved ? "; it was moved to " + aside + " and a new one begun"
                          : " or moved aside: " + std::string(std::strerror(errno)));
    return stored;
  }
  if (table->league != config.name) {
    // With a stored last_sent of 41, the next packet is still numbered 42 or higher, although the
    // boards are dropped.
    stored.table.last_sent = table->last_sent;
    return stored;
  }
  stored.table = std::move(*table);
  return stored;
}

int SaveLeagueTable(const LeagueConfig& config, const LeagueTable& table, const ReplaceHook& hook) {
  // This has to come before the write and under the league's lock, or it could delete a temporary
  // file still in use.
  RemoveLeftTemps(config.table_path);
  return ReplaceWholeFile(config.table_path, LeagueTableText(table), 0644, hook);
}

}  // namespace hostkit::league
