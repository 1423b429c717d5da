// Reading the inbound. Only names with the packet's ending are looked at, so the mailer's other
// files (mail bundles, other doors' files) stay untouched. A name that is a link, a FIFO, a
// device or a folder is refused without being opened; a file is opened without following a
// link and read only up to a packet's size.
#include "hostkit/league/league_inbound.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "hostkit/league/league_outbound.h"
#include "hostkit/league/league_packet.h"
#include "hostkit/league/league_store.h"
#include "hostkit/league/league_table.h"
#include "hostkit/league/league_text.h"

namespace hostkit::league {
namespace {

// More packets than this in one inbound wait for the next import.
constexpr size_t kMostPacketsAtOnce = 2'000;

// A folder that cannot be opened gives no names and fills problem; an empty folder gives no names
// and leaves problem alone.
std::vector<std::string> PacketNames(const std::string& folder, std::string& problem) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) {
    problem = "the inbound " + folder + " cannot be read: " + std::strerror(errno);
    return names;
  }
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    // Which names make it under the limit depends on the folder's own order, since sorting comes
    // afterwards.
    if (IsPacketFileName(name) && names.size() < kMostPacketsAtOnce) names.push_back(name);
  }
  closedir(dir);
  // readdir promises no order; sorted names make the import's order the same on each run over the
  // same files.
  std::sort(names.begin(), names.end());
  return names;
}

// Gives either a packet with its signature or a reason without a packet; the callers tell the two
// apart by whether packet is set.
InboundPacket CheckFile(const LeagueConfig& config, const std::string& name) {
  InboundPacket checked;
  checked.file = name;
  const std::string path = config.inbound + "/" + name;
  struct stat info {};
  // lstat looks at the name itself, so a link is refused here and a FIFO or device is never
  // opened.
  if (lstat(path.c_str(), &info) != 0) {
    checked.reason = Refusal::kUnreadable;
    return checked;
  }
  if (!S_ISREG(info.st_mode)) {
    checked.reason = Refusal::kNotRegularFile;
    return checked;
  }
  const DiskRead read = ReadBoundedFile(path, kPacketBytes);
  switch (read.outcome) {
    case DiskRead::Outcome::kRead:
      break;
    // Possible despite the check above, because the name may have come to stand for something else
    // between the lstat and the open.
    case DiskRead::Outcome::kNotRegular:
      checked.reason = Refusal::kNotRegularFile;
      return checked;
    case DiskRead::Outcome::kTooLarge:
      checked.reason = Refusal::kTooLarge;
      return checked;
    // A file that vanished since the folder was listed lands here too.
    case DiskRead::Outcome::kMissing:
    case DiskRead::Outcome::kFailed:
      checked.reason = Refusal::kUnreadable;
      return checked;
  }
  PacketRead packet = ReadLeaguePacket(read.bytes, config);
  checked.packet = std::move(packet.packet);
  checked.signature = packet.signature;
  checked.reason = packet.reason;
  return checked;
}

}  // namespace

std::vector<InboundPacket> ScanLeagueInbound(const LeagueConfig& config, const LeagueTable& table,
                                             std::string* problem) {
  std::string unread;
  std::vector<InboundPacket> found;
  for (const std::string& name : PacketNames(config.inbound, unread))
    found.push_back(CheckFile(config, name));
  // Each board's packets in rising numbers, so that several waiting from one board all count
  // as newer in turn and the newest stays.
  std::stable_sort(found.begin(), found.end(), [](const InboundPacket& a, const InboundPacket& b) {
    // Files with a packet come before those without, and two without count as equal and keep their
    // name order. Numbers 7 and 5 from one board and an unreadable file come out as 5, 7,
    // unreadable.
    if (!a.packet || !b.packet) return a.packet.has_value() && !b.packet.has_value();
    if (a.packet->from != b.packet->from) return a.packet->from < b.packet->from;
    return a.packet->sequence < b.packet->sequence;
  });
  // Set in any case, so a folder that was read clears what the caller's string held.
  if (problem != nullptr) *problem = unread;
  // A copy, so the caller's table stays as it was. Each newer packet is merged into it at once, so
  // number 7 is judged against a table that already holds number 5 from the same board.
  LeagueTable merged = table;
  for (InboundPacket& item : found) {
    if (!item.packet) continue;
    switch (JudgeAgainstTable(merged, *item.packet, item.signature)) {
      case MergeVerdict::kNewer:
        MergeLeaguePacket(merged, *item.packet, item.signature);
        break;
      case MergeVerdict::kAlreadyMerged:
        item.already_merged = true;
        break;
      case MergeVerdict::kReplayed:
        // Without its packet the item counts as refused in ImportLeagueInbound, which looks at
        // packet and not at the reason.
        item.packet.reset();
        item.reason = Refusal::kReplayed;
        break;
    }
  }
  return found;
}

LeagueImportReport ImportLeagueInbound(const LeagueConfig& config,
                                       std::chrono::system_clock::time_point now,
                                       const ReplaceHook& hook) {
  LeagueImportReport report;
  std::vector<std::string> log;
  {
    // Held from the load of the table until the files are removed or renamed. Two nodes importing
    // at once could otherwise both start from the same old table, and the later save would lose
    // the other's packets.
    const LeagueLock lock(config.lock_path);
    if (lock.error() != 0) {
      report.problems.push_back("the league's lock " + config.lock_path +
                                " cannot be taken: " + std::strerror(lock.error()));
      AppendLeagueLog(config.log_path, report.problems, now);
      return report;
    }
    StoredTable stored = LoadLeagueTable(config);
    if (!stored.fault.empty()) report.problems.push_back(stored.fault);
    // The table on disk must not be overwritten, so nothing is merged and the inbound stays as it
    // is.
    if (!stored.may_replace) {
      AppendLeagueLog(config.log_path, report.problems, now);
      return report;
    }
    std::string problem;
    std::vector<InboundPacket> found = ScanLeagueInbound(config, stored.table, &problem);
    if (!problem.empty()) report.problems.push_back(problem);
    for (const InboundPacket& item : found) {
      // The scan merged into its own copy only, so the newer packets are merged again here, in the
      // same order, into the table that is saved.
      if (item.packet && !item.already_merged) {
        MergeLeaguePacket(stored.table, *item.packet, item.signature);
        ++report.merged;
      } else if (item.packet) {
        ++report.already_merged;
      } else {
        report.refused.push_back(item);
      }
    }
    // With nothing new the table is not rewritten, but packets merged earlier are still removed
    // below. That clears up after a run that stopped between the save and the removal.
    if (report.merged > 0) {
      if (const int err = SaveLeagueTable(config, stored.table, hook); err != 0) {
        report.problems.push_back(
            "the league table " + config.table_path +
            " was not written, the packets stay in the inbound: " + std::strerror(err));
        // Nothing was kept, so nothing counts as merged. Returning here also leaves the refused
        // files under their old names, and the next import meets the whole inbound again.
        report.merged = 0;
        AppendLeagueLog(config.log_path, report.problems, now);
        return report;
      }
    }
    // The table now holds every packet taken, so they may go.
    for (const InboundPacket& item : found) {
      if (!item.packet) continue;
      const std::string path = config.inbound + "/" + item.file;
      // A file that is already gone is as good as removed.
      if (unlink(path.c_str()) != 0 && errno != ENOENT)
        report.problems.push_back("the merged packet " + path +
                                  " could not be removed: " + std::strerror(errno));
    }
    for (const InboundPacket& item : report.refused) {
      const std::string path = config.inbound + "/" + item.file;
      const std::string aside = path + ".bad";
      std::string line = "refused league packet " + path + ": " + RefusalText(item.reason);
      // The rename replaces an earlier file of the same ".bad" name. If it fails, the file stays
      // in the inbound and the next import looks at it again.
      if (std::rename(path.c_str(), aside.c_str()) == 0)
        line += "; moved to " + aside;
      else
        line += std::string("; could not be moved aside: ") + std::strerror(errno);
      log.push_back(line);
    }
  }
  // The refusals come first, then the other problems. The lock is already released here, and an
  // import with neither adds nothing to the log, because AppendLeagueLog returns at once for an
  // empty list.
  log.insert(log.end(), report.problems.begin(), report.problems.end());
  AppendLeagueLog(config.log_path, log, now);
  return report;
}

}  // namespace hostkit::league
