// Writing packets into the outbound. A packet is written beside the place it goes and renamed
// in, so that the mailer never sends half of one; the flow file is appended to only while the
// member's busy flag is this process's, and a flag that stays (a session in progress, or one
// that was cut off) costs this packet that member only: the next game's packet holds the
// whole table again.
#include "hostkit/league/league_outbound.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "hostkit/league/league_disk.h"
#include "hostkit/league/league_key_file.h"
#include "hostkit/league/league_keys.h"
#include "hostkit/league/league_packet.h"
#include "hostkit/league/league_store.h"
#include "hostkit/league/league_table.h"
#include "hostkit/league/league_text.h"
#include "hostkit/platform/door_file.h"

namespace hostkit::league {
namespace {

constexpr std::string_view kPacketEnding = ".tclg";
// How long a busy flag is waited for before the member is left out of this packet.
constexpr auto kBusyWait = std::chrono::seconds(5);
constexpr auto kBusyPoll = std::chrono::milliseconds(50);

std::string Hex(unsigned value, int digits) {
  char text[8];
  std::snprintf(text, sizeof text, "%0*x", digits, value);
  return text;
}

std::string Why(const std::string& what, int err) {
  return what + ": " + std::strerror(err);
}

// Appends a line to the member's flow file while holding its busy flag; 0 or an errno.
int AppendToFlow(const MemberOutbound& out, const std::string& line) {
  const auto give_up = std::chrono::steady_clock::now() + kBusyWait;
  platform::FileHandle flag;
  while (true) {
    flag = platform::FileHandle(
        open(out.busy_flag.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (flag.is_open()) break;
    if (errno != EEXIST) return errno;
    if (std::chrono::steady_clock::now() > give_up) return EBUSY;
    std::this_thread::sleep_for(kBusyPoll);
  }
  const std::string pid = std::to_string(getpid()) + "\n";
  int err = write(flag.fd(), pid.data(), pid.size()) < 0 ? errno : 0;
  if (err == 0) {
    platform::FileHandle flow(
        open(out.flow_file.c_str(),
             O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644));
    struct stat info {};
    if (!flow.is_open())
      err = errno;
    else if (fstat(flow.fd(), &info) != 0 || !S_ISREG(info.st_mode))
      err = EINVAL;
    else if (write(flow.fd(), line.data(), line.size()) != static_cast<ssize_t>(line.size()))
      err = errno != 0 ? errno : ENOSPC;
  }
  flag = platform::FileHandle();
  unlink(out.busy_flag.c_str());
  return err;
}

// Puts the packet in the member's folder under its name, by way of a temporary name there, so
// that the mailer never sees part of one. It is not synced: a packet a crash cuts short is
// refused by the member, and the next game's packet brings the whole table again.
int PlacePacket(const std::string& folder, const std::string& name, std::string_view bytes) {
  if (const int err = MakeFolders(folder); err != 0) return err;
  return ReplaceWholeFile(folder + "/" + name, bytes, 0644, {}, /*durable=*/false);
}

}  // namespace

MemberOutbound OutboundOf(const LeagueConfig& config, const LeagueAddress& to) {
  std::string folder = config.outbound;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (to.zone != config.self.zone) folder += "." + Hex(to.zone, 3);
  const std::string base = folder + "/" + Hex(to.net, 4) + Hex(to.node, 4);
  MemberOutbound out;
  out.flow_file = base + ".flo";
  out.busy_flag = base + ".bsy";
  out.packet_folder = config.outbound + "/twinclue-league/" + std::to_string(to.zone) + "-" +
                      std::to_string(to.net) + "-" + std::to_string(to.node);
  return out;
}

std::string PacketFileName(const LeagueAddress& from, uint64_t sequence) {
  return "tl-" + std::to_string(from.zone) + "-" + std::to_string(from.net) + "-" +
         std::to_string(from.node) + "-" + std::to_string(sequence) + std::string(kPacketEnding);
}

bool IsPacketFileName(std::string_view name) {
  if (name.size() <= kPacketEnding.size() || name.size() > 100) return false;
  // Letters, digits, '.', '-' and '_' alone: a name goes into the league's log.
  for (char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '-' || c == '_';
    if (!plain) return false;
  }
  const std::string_view ending = name.substr(name.size() - kPacketEnding.size());
  for (size_t i = 0; i < ending.size(); ++i)
    if ((ending[i] | 0x20) != kPacketEnding[i]) return false;
  return true;
}

LeagueRow LeagueRowFromRecord(std::string_view record, int extra_count) {
  const auto fields = SplitAt(record, ',');
  const auto field = [&](size_t n) { return n < fields.size() ? fields[n] : std::string_view(); };
  LeagueRow row;
  // The score's leading number, as the board ranks its rows, within the league's bounds.
  std::string_view score = field(0);
  score.remove_prefix(std::min(score.find_first_not_of(' '), score.size()));
  const bool negative = score.starts_with('-');
  if (negative) score.remove_prefix(1);
  int64_t value = 0;
  for (size_t i = 0; i < score.size() && score[i] >= '0' && score[i] <= '9'; ++i)
    value = std::min<int64_t>(value * 10 + (score[i] - '0'), kLargestScore);
  row.score = static_cast<int32_t>(negative ? -value : value);
  row.name = CleanName(field(1), kCallerNameLength);
  for (int k = 0; k < extra_count && k < static_cast<int>(kMostExtras); ++k)
    row.extras.push_back(CleanName(field(2 + static_cast<size_t>(k)), kExtraLength));
  if (IsRowDate(field(9))) row.date = std::string(field(9));
  return row;
}

LeagueSendReport SendLeaguePacket(const LeagueConfig& config,
                                  const std::vector<LeagueRow>& top_rows,
                                  std::chrono::system_clock::time_point now) {
  LeagueSendReport report;
  const SecretKeyRead key = ReadSecretKey(config.secret_key_path);
  const LeagueMember* self = FindMember(config, config.self);
  std::string fault = key.fault;
  if (key.key && self == nullptr)
    fault = "this board's address " + AddressText(config.self) +
            " is not among the members of the league file";
  else if (key.key && PublicKeyOf(*key.key) != self->key)
    fault = "the key " + config.secret_key_path + " is not the one of this board's member line";
  if (!fault.empty()) {
    report.problems.push_back("league packet not sent: " + fault);
    AppendLeagueLog(config.log_path, report.problems, now);
    return report;
  }
  LeaguePacket packet;
  packet.league = config.name;
  packet.from = config.self;
  packet.sent = std::chrono::floor<std::chrono::seconds>(now);
  for (size_t i = 0; i < top_rows.size() && i < kMostRows; ++i) packet.rows.push_back(top_rows[i]);
  std::string bytes;
  {
    const LeagueLock lock(config.lock_path);
    if (lock.error() != 0) {
      report.problems.push_back(
          Why("league packet not sent: the lock " + config.lock_path, lock.error()));
      AppendLeagueLog(config.log_path, report.problems, now);
      return report;
    }
    StoredTable stored = LoadLeagueTable(config);
    if (!stored.fault.empty()) report.problems.push_back(stored.fault);
    // The clock keeps the numbers rising even when the table was lost.
    const auto seconds =
        static_cast<uint64_t>(std::max<int64_t>(0, packet.sent.time_since_epoch().count()));
    packet.sequence = std::max(stored.table.last_sent + 1, seconds);
    bytes = SignedPacket(packet, *key.key);
    // This board's own rows stand in its league list as any member's do.
    const PacketRead own = ReadLeaguePacket(bytes, config);
    if (own.packet) MergeLeaguePacket(stored.table, *own.packet, own.signature);
    stored.table.last_sent = packet.sequence;
    if (stored.may_replace) {
      if (const int err = SaveLeagueTable(config, stored.table); err != 0)
        report.problems.push_back(
            Why("the league table " + config.table_path + " was not written", err));
    }
  }
  report.sequence = packet.sequence;
  const std::string name = PacketFileName(config.self, packet.sequence);
  for (const LeagueMember& member : config.members) {
    if (member.address == config.self) continue;
    const MemberOutbound out = OutboundOf(config, member.address);
    const std::string place = out.packet_folder + "/" + name;
    int err = PlacePacket(out.packet_folder, name, bytes);
    if (err == 0) err = MakeFolders(FolderOf(out.flow_file));
    if (err == 0) err = AppendToFlow(out, "^" + place + "\n");
    if (err != 0) {
      unlink(place.c_str());
      report.problems.push_back(Why("league packet " + std::to_string(packet.sequence) +
                                        " not queued for " + AddressText(member.address) + " (" +
                                        out.flow_file + ")",
                                    err));
      continue;
    }
    report.sent_to.push_back(member.address);
  }
  AppendLeagueLog(config.log_path, report.problems, now);
  return report;
}

}  // namespace hostkit::league
