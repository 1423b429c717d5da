// Boards of a league for the league's tests: each with its key pair, in one league whose
// members every board lists, with a door folder, an inbound and an outbound of its own under a
// temporary folder.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hostkit/league/league_file.h"
#include "hostkit/league/league_key_file.h"
#include "hostkit/league/league_keys.h"
#include "hostkit/league/league_packet.h"
#include "hostkit/league/league_text.h"

namespace league_testing {

namespace fs = std::filesystem;
using namespace hostkit::league;

inline LeagueRow Row(int32_t score, std::string name, std::string date = "01-02-2027") {
  return LeagueRow{score, std::move(name), {" 5", " 9"}, std::move(date)};
}

}  // namespace league_testing

namespace hostkit::league {
// Rows as a failed comparison shows them.
inline void PrintTo(const LeagueRow& row, std::ostream* out) {
  *out << row.score << "," << row.name << "," << row.date;
  for (const auto& extra : row.extras) *out << ",[" << extra << "]";
}
}  // namespace hostkit::league

namespace league_testing {

inline std::chrono::sys_seconds At(int64_t seconds) {
  return std::chrono::sys_seconds(std::chrono::seconds(seconds));
}

struct Board {
  LeagueAddress address;
  std::string name;
  KeyPair keys;
  std::string folder;
  LeagueConfig config;
};

// n boards 21:1/1 .. 21:1/n named "Board 1" .., each listing all n.
class League {
 public:
  explicit League(int n, std::string name = "Test League") {
    root_ = fs::temp_directory_path() /
            ("league-test-" + std::to_string(getpid()) + "-" + std::to_string(counter_++));
    fs::remove_all(root_);
    std::string members;
    for (int i = 1; i <= n; ++i) {
      Board board;
      board.address = {21, 1, static_cast<uint16_t>(i)};
      board.name = "Board " + std::to_string(i);
      board.keys = MakeKeyPair();
      members += MemberLine(board.address, board.keys.public_key, board.name) + "\n";
      boards_.push_back(std::move(board));
    }
    for (Board& board : boards_) {
      board.folder = (root_ / board.name).string();
      fs::create_directories(board.folder + "/in");
      fs::create_directories(board.folder + "/out");
      const std::string text = "league " + name + "\naddress " + AddressText(board.address) +
                               "\ninbound in\noutbound out\n" + members;
      std::ofstream(board.folder + "/" + std::string(kLeagueFileName)) << text;
      board.config = ParseLeagueFile(text, board.folder).config;
      WriteSecretKey(board.config.secret_key_path, board.keys.secret_key);
    }
  }
  ~League() { fs::remove_all(root_); }
  League(const League&) = delete;
  League& operator=(const League&) = delete;

  Board& operator[](size_t i) { return boards_[i]; }
  const fs::path& root() const { return root_; }

  // A packet of board i, signed with its key.
  std::string Packet(size_t i, uint64_t sequence, std::vector<LeagueRow> rows) {
    LeaguePacket packet{boards_[i].config.name, boards_[i].address, sequence, At(1'800'000'000),
                        std::move(rows)};
    return SignedPacket(packet, boards_[i].keys.secret_key);
  }

 private:
  static inline int counter_ = 0;
  fs::path root_;
  std::vector<Board> boards_;
};

inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void Put(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace league_testing
