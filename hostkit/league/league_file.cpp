// Reading the league file. Every fault is named with its line, and a file with any fault runs
// no league at all: a league half read would send to the wrong boards or trust the wrong keys.
#include "hostkit/league/league_file.h"

#include <filesystem>

#include "hostkit/league/league_packet.h"
#include "hostkit/league/league_text.h"

namespace hostkit::league {
namespace {

// The first word of a line and the rest after the blanks that follow it.
std::pair<std::string_view, std::string_view> FirstWord(std::string_view line) {
  // Only a space ends a word. "member  1:2/3 K" gives "member" and "1:2/3 K", and a line of one
  // word gives an empty rest.
  const auto end = line.find(' ');
  if (end == std::string_view::npos) return {line, {}};
  std::string_view rest = line.substr(end);
  // With nothing but spaces left the search gives npos; the min turns that into the whole length,
  // so rest ends up empty.
  rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
  return {line.substr(0, end), rest};
}

// The path from the door folder, without "." and ".." parts.
std::string InFolder(const std::string& folder, std::string_view path) {
  // A path from the root stands as it is, others are joined to the folder: "in/../box" in "/door"
  // becomes "/door/box". This works on the text alone and does not look at links on disk.
  const std::filesystem::path whole =
      path.starts_with('/') ? std::filesystem::path(path) : std::filesystem::path(folder) / path;
  return whole.lexically_normal().string();
}

}  // namespace

// Reading goes on after a faulty line, so the sysop sees all the faults at once; only a file that
// is too large ends it early. The config is fit for use only when ok() is true.
LeagueFileRead ParseLeagueFile(std::string_view text, const std::string& door_folder) {
  LeagueFileRead read;
  LeagueConfig& config = read.config;
  // A key line may replace this path; the table, log and lock paths below have no item in the file
  // and stay as set here.
  config.secret_key_path = InFolder(door_folder, kSecretKeyName);
  config.table_path = InFolder(door_folder, kLeagueTableName);
  config.log_path = InFolder(door_folder, kLeagueLogName);
  config.lock_path = InFolder(door_folder, kLeagueLockName);
  bool have_address = false;
  if (text.size() > kLeagueFileBytes) {
    read.faults.push_back("the league file is larger than any league file");
    return read;
  }
  int number = 0;
  for (std::string_view line : SplitAt(text, '\n')) {
    // Counted before blank lines and comments are skipped, so the number matches what an editor
    // shows.
    ++number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    if (line.empty() || line.starts_with('#')) continue;
    const auto fault = [&](std::string_view what) {
      read.faults.push_back("line " + std::to_string(number) + ": " + std::string(what));
    };
    for (char c : line) {
      // The cast matters where char is signed: a byte above 127 would be negative and pass for a
      // control character. Tabs at the ends are already trimmed, so a tab found here stands inside
      // the line and is a fault.
      if (static_cast<unsigned char>(c) < 32 || c == 127) {
        fault("holds a control character");
        // A continue here would only go on to the next character; the emptied line makes the check
        // after the loop skip it.
        line = {};
        break;
      }
    }
    if (line.empty()) continue;
    const auto [word, rest] = FirstWord(line);
    if (word == "league") {
      config.name = CleanName(rest, kLeagueNameLength);
      // A name that cleaning would change is refused, not quietly altered, because it must be the
      // same on every member board.
      if (config.name != rest || config.name.empty())
        fault("the league's name must be 1 to 60 characters");
    } else if (word == "address") {
      const auto address = ParseAddress(rest);
      if (!address) fault("the address must be zone:net/node");
      if (address) config.self = *address;
      // The last address line decides, for self as well as for this flag.
      have_address = address.has_value();
    } else if (word == "inbound" || word == "outbound" || word == "key") {
      if (rest.empty()) {
        fault("names no folder or file");
        continue;
      }
      // The outer test lets only three words in, so the last choice is the key.
      std::string& path = word == "inbound"    ? config.inbound
                          : word == "outbound" ? config.outbound
                                               : config.secret_key_path;
      path = InFolder(door_folder, rest);
    } else if (word == "member") {
      // Two splits take off the address and the key, and what is left is the name, which may hold
      // spaces.
      const auto [address_text, after_address] = FirstWord(rest);
      const auto [key_text, name_text] = FirstWord(after_address);
      LeagueMember member;
      const auto address = ParseAddress(address_text);
      member.name = CleanName(name_text, kBoardNameLength);
      // The first failed check names the line's only fault. The address comes first because the
      // later checks read through it, and the member is added only when all have passed.
      if (!address) {
        fault("a member's address must be zone:net/node");
      } else if (!ParseHex(key_text, member.key)) {
        fault("a member's key must be 64 hex digits");
      } else if (member.name.empty()) {
        fault("a member needs a name after its key");
      } else if (FindMember(config, *address) != nullptr) {
        fault("the member " + AddressText(*address) + " is listed twice");
      } else if (config.members.size() >= kMostMembers) {
        fault("more members than a league may have");
      } else {
        member.address = *address;
        config.members.push_back(std::move(member));
      }
    } else {
      fault("\"" + std::string(word) + "\" is no item of a league file");
    }
  }
  // These faults concern the whole file and so carry no line number. A league line without a name
  // gives this one besides its own.
  if (config.name.empty()) read.faults.push_back("no league line names the league");
  if (!have_address) read.faults.push_back("no address line gives this board's address");
  if (config.inbound.empty()) read.faults.push_back("no inbound line names the mailer's inbound");
  if (config.outbound.empty())
    read.faults.push_back("no outbound line names the mailer's outbound");
  return read;
}

// Writes the items in the order the member branch of ParseLeagueFile takes them apart, with the
// name cleaned to the same length.
std::string MemberLine(const LeagueAddress& address, const PublicKey& key, std::string_view name) {
  return "member " + AddressText(address) + " " + HexText(key) + " " +
         CleanName(name, kBoardNameLength);
}

}  // namespace hostkit::league
