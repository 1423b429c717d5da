// twinclue-league: a board's league from the shell. keygen makes the board's key pair and
// prints its member line for the league file; check says what an import and the outbound
// would do; import merges the inbound as the door does at start-up (for the board's event
// scheduler); send puts the board's current score table out as the next packet.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "hostkit/league/league_disk.h"
#include "hostkit/league/league_door.h"
#include "hostkit/league/league_file.h"
#include "hostkit/league/league_inbound.h"
#include "hostkit/league/league_key_file.h"
#include "hostkit/league/league_keys.h"
#include "hostkit/league/league_list_page.h"
#include "hostkit/league/league_outbound.h"
#include "hostkit/league/league_store.h"
#include "hostkit/league/league_table.h"
#include "hostkit/league/league_text.h"
#include "tools/twinclue_league/score_rows.h"
#include "twinclue_version.h"

namespace {

using namespace hostkit::league;

constexpr const char* kUsage =
    "usage: twinclue-league [-d DOOR-FOLDER] keygen ZONE:NET/NODE BOARD NAME\n"
    "       twinclue-league [-d DOOR-FOLDER] check | import | send | list\n"
    "       twinclue-league --help | --version\n"
    "The door folder (the current folder unless -d names one) holds the league file\n"
    "TWINCLUE.LEA, this board's key TWINCLUE.KEY, the league table and its log.\n";

int Fail(const std::string& message) {
  std::fprintf(stderr, "twinclue-league: %s\n", message.c_str());
  return 1;
}

void PrintProblems(const std::vector<std::string>& problems) {
  for (const std::string& line : problems)
    std::fprintf(stderr, "twinclue-league: %s\n", line.c_str());
}

int Keygen(const std::string& folder, const std::vector<std::string>& words) {
  if (words.size() < 2) return std::fputs(kUsage, stderr), 2;
  const auto address = ParseAddress(words[0]);
  if (!address) return Fail("the address must be zone:net/node: " + words[0]);
  std::string name;
  for (size_t i = 1; i < words.size(); ++i) name += (i > 1 ? " " : "") + words[i];
  if (CleanName(name, kBoardNameLength).empty()) return Fail("the board needs a name");
  const std::string path = folder + "/" + std::string(kSecretKeyName);
  const KeyPair pair = MakeKeyPair();
  if (const int err = WriteSecretKey(path, pair.secret_key); err != 0)
    return Fail(err == EEXIST ? path +
                                    " exists already; the board keeps its key (remove the "
                                    "file first for a new one)"
                              : path + ": " + std::strerror(err));
  std::fprintf(stderr, "twinclue-league: the secret key is in %s (readable by you alone)\n",
               path.c_str());
  std::printf("%s\n", MemberLine(*address, pair.public_key, name).c_str());
  return 0;
}

bool LoadConfig(const std::string& folder, LeagueConfig& config) {
  LeagueSetup setup = LoadLeague(folder);
  for (const std::string& fault : setup.faults) Fail(fault);
  config = std::move(setup.config);
  return setup.on;
}

int Check(const LeagueConfig& config) {
  int faults = 0;
  std::printf("league \"%s\", this board %s, %zu members\n", config.name.c_str(),
              AddressText(config.self).c_str(), config.members.size());
  const SecretKeyRead key = ReadSecretKey(config.secret_key_path);
  const LeagueMember* self = nullptr;
  for (const LeagueMember& member : config.members)
    if (member.address == config.self) self = &member;
  if (!key.key) {
    ++faults, Fail(key.fault + ": no packet can be sent");
  } else if (self == nullptr) {
    ++faults, Fail("this board's address is not among the members");
  } else if (PublicKeyOf(*key.key) != self->key) {
    ++faults, Fail("the secret key is not the one of this board's member line");
  } else {
    std::printf("key: %s holds this board's key\n", config.secret_key_path.c_str());
  }
  const StoredTable stored = LoadLeagueTable(config);
  if (!stored.fault.empty()) ++faults, Fail(stored.fault);
  std::printf("table: %zu boards merged, last packet sent %llu\n", stored.table.boards.size(),
              static_cast<unsigned long long>(stored.table.last_sent));
  std::string problem;
  const auto found = ScanLeagueInbound(config, stored.table, &problem);
  if (!problem.empty()) ++faults, Fail(problem);
  for (const InboundPacket& item : found) {
    if (item.packet && item.already_merged)
      std::printf("inbound: %s: merged already, would be removed\n", item.file.c_str());
    else if (item.packet)
      std::printf("inbound: %s: packet %llu of %s, would be merged\n", item.file.c_str(),
                  static_cast<unsigned long long>(item.packet->sequence),
                  AddressText(item.packet->from).c_str());
    else
      std::printf("inbound: %s: would be refused: %s\n", item.file.c_str(),
                  RefusalText(item.reason));
  }
  if (found.empty()) std::printf("inbound: no league packets in %s\n", config.inbound.c_str());
  for (const LeagueMember& member : config.members) {
    if (member.address == config.self) continue;
    const MemberOutbound out = OutboundOf(config, member.address);
    const DiskRead flow = ReadBoundedFile(out.flow_file, 1024 * 1024);
    size_t waiting = 0;
    for (const auto line : SplitAt(flow.bytes, '\n'))
      if (line.find("/twinclue-league/") != std::string_view::npos && line.starts_with('^'))
        ++waiting;
    std::printf("outbound: %s (%s): %zu league packets waiting in %s%s\n",
                AddressText(member.address).c_str(), member.name.c_str(), waiting,
                out.flow_file.c_str(),
                ReadBoundedFile(out.busy_flag, 1024).outcome == DiskRead::Outcome::kMissing
                    ? ""
                    : ", a session with it is in progress");
  }
  return faults == 0 ? 0 : 1;
}

int Import(const LeagueConfig& config) {
  const LeagueImportReport report = ImportLeagueInbound(config, std::chrono::system_clock::now());
  std::printf("merged %d packets, %d merged before, refused %zu\n", report.merged,
              report.already_merged, report.refused.size());
  for (const InboundPacket& item : report.refused)
    std::fprintf(stderr, "twinclue-league: refused %s: %s\n", item.file.c_str(),
                 RefusalText(item.reason));
  PrintProblems(report.problems);
  return report.problems.empty() && report.refused.empty() ? 0 : 1;
}

int Send(const std::string& folder, const LeagueConfig& config) {
  std::string fault;
  const std::vector<LeagueRow> rows = BoardTableRows(folder, fault);
  if (!fault.empty()) return Fail(fault);
  const LeagueSendReport report = SendLeaguePacket(config, rows, std::chrono::system_clock::now());
  PrintProblems(report.problems);
  if (report.sequence == 0) return 1;
  std::printf("packet %llu of %zu rows queued for %zu members\n",
              static_cast<unsigned long long>(report.sequence), rows.size(), report.sent_to.size());
  return report.problems.empty() ? 0 : 1;
}

// The league list as the caller's page shows it, without colour.
int List(const LeagueConfig& config) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[64];
  std::strftime(date, sizeof date, "League table as of %m-%d-%Y %H:%M", &local);
  const std::string date_line = std::string((80 - std::strlen(date)) / 2, ' ') + date;
  const auto lines = CurrentLeaguePage(config, {config.name, date_line, {"Correct", "Attempted"}});
  // A shell's lines end in a line feed alone.
  std::string page = LeaguePlainBulletin(lines);
  for (size_t at; (at = page.find("\r\n")) != std::string::npos;) page.erase(at, 1);
  std::fputs(page.c_str(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  std::string folder = ".";
  if (words.size() >= 2 && words[0] == "-d") {
    folder = words[1];
    words.erase(words.begin(), words.begin() + 2);
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (words.size() == 1 && words[0] == "--version") {
    std::printf("twinclue-league (Twin Clues) %s\n", TWINCLUE_VERSION);
    return 0;
  }
  if (words.empty() || words[0] == "-h" || words[0] == "--help") {
    std::fputs(kUsage, words.empty() ? stderr : stdout);
    return words.empty() ? 2 : 0;
  }
  const std::string command = words[0];
  words.erase(words.begin());
  if (command == "keygen") return Keygen(folder, words);
  if (command != "check" && command != "import" && command != "send" && command != "list")
    return std::fputs(kUsage, stderr), 2;
  if (!words.empty()) return std::fputs(kUsage, stderr), 2;
  LeagueConfig config;
  if (!LoadConfig(folder, config)) return 1;
  if (command == "check") return Check(config);
  if (command == "import") return Import(config);
  if (command == "list") return List(config);
  return Send(folder, config);
}
