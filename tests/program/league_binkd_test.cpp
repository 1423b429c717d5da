// The league through real mailers: three boards, each with a door folder, a binkd of its own
// on loopback and the built twinclue-league tool. A game recorded on board A goes out as a
// packet, one mail session carries it, and board B's import shows it in B's league list with
// A's name; a game played through A's door reaches B's door the same way, on its league page
// and in its league bulletin. Packets signed with a wrong key, from a board outside the league and
// replayed from an earlier session travel the same way and are refused and logged; an import killed
// in the middle leaves B's league table whole and the packet in the inbound.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hostkit/league/league_file.h"
#include "hostkit/league/league_inbound.h"
#include "hostkit/league/league_keys.h"
#include "hostkit/league/league_outbound.h"
#include "hostkit/league/league_packet.h"
#include "hostkit/league/league_text.h"
#include "tests/support/door_process.h"
#include "tests/support/league_screens.h"

namespace {

namespace fs = std::filesystem;
using namespace hostkit::league;

constexpr const char* kBinkd = "/usr/sbin/binkd";

fs::path BuildFolder() {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  return fs::path(std::string(self, static_cast<size_t>(std::max<ssize_t>(n, 0))))
      .parent_path()
      .parent_path();
}

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Put(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A program started with its output in a file and no standard input.
pid_t Start(const std::vector<std::string>& args, const fs::path& output) {
  const pid_t child = fork();
  if (child == 0) {
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    const int none = open("/dev/null", O_RDONLY);
    dup2(none, 0);
    dup2(out, 1);
    dup2(out, 2);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return child;
}

// Waits for the program; one that runs past the limit is killed and counts as failed.
int Wait(pid_t child, std::chrono::seconds limit = std::chrono::seconds(60)) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > give_up) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunProgram(const std::vector<std::string>& args, const fs::path& output) {
  return Wait(Start(args, output));
}

// A loopback port nobody listens on now.
int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

bool Listening(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  const bool up = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return up;
}

struct Node {
  std::string letter;
  LeagueAddress address;
  fs::path folder;  // the door folder
  fs::path mailer;  // the mailer's configuration, inbound, outbound and log
  int port = 0;
  pid_t server = -1;
  std::string member_line;
};

class LeagueMailers : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(kBinkd, X_OK) != 0) GTEST_SKIP() << "binkd is not installed (tools/ensure-packages)";
    root_ = fs::temp_directory_path() / ("league-binkd-" + std::to_string(getpid()));
    fs::remove_all(root_);
    tool_ = (BuildFolder() / "twinclue-league").string();
    for (int i = 0; i < 3; ++i) {
      Node node;
      node.letter = std::string(1, static_cast<char>('A' + i));
      node.address = {21, 1, static_cast<uint16_t>(i + 1)};
      node.folder = root_ / ("door" + node.letter);
      node.mailer = root_ / ("mail" + node.letter);
      node.port = FreePort();
      for (const char* sub : {"in", "out", "temp"}) fs::create_directories(node.mailer / sub);
      fs::create_directories(node.folder);
      const fs::path keygen_out = root_ / ("keygen" + node.letter);
      ASSERT_EQ(RunProgram({tool_, "-d", node.folder.string(), "keygen", AddressText(node.address),
                            "Board", node.letter},
                           keygen_out),
                0)
          << Slurp(keygen_out);
      const std::string printed = Slurp(keygen_out);
      node.member_line = printed.substr(printed.find("member "));
      node.member_line.erase(node.member_line.find('\n'));
      nodes_.push_back(node);
    }
    // The coordinator's member list goes to every board, under the board's own lines.
    for (const Node& node : nodes_) {
      std::string league = "league Loopback Cup\naddress " + AddressText(node.address) +
                           "\ninbound " + (node.mailer / "in").string() + "\noutbound " +
                           (node.mailer / "out").string() + "\n";
      for (const Node& member : nodes_) league += member.member_line + "\n";
      Put(node.folder / std::string(kLeagueFileName), league);
      std::string binkd =
          "domain fidonet " + (node.mailer / "out").string() + " 21\n" + "address " +
          AddressText(node.address) + "@fidonet\n" + "sysname \"Board " + node.letter +
          "\"\nsysop \"Sysop\"\n" + "location \"Loopback\"\nnodeinfo 115200,TCP,BINKP\n" +
          "iport " + std::to_string(node.port) + "\n" + "inbound " + (node.mailer / "in").string() +
          "\n" + "inbound-nonsecure " + (node.mailer / "in").string() + "\n" + "temp-inbound " +
          (node.mailer / "temp").string() + "\n" + "log " + (node.mailer / "binkd.log").string() +
          "\nloglevel 4\n" + "pid-file " + (node.mailer / "binkd.pid").string() + "\ntry 1\n";
      for (const Node& other : nodes_)
        if (other.letter != node.letter)
          binkd += "node " + AddressText(other.address) +
                   "@fidonet 127.0.0.1:" + std::to_string(other.port) + " -\n";
      Put(node.mailer / "binkd.cfg", binkd);
    }
  }

  void TearDown() override {
    for (Node& node : nodes_) StopServer(node);
    if (!root_.empty() && !HasFailure()) fs::remove_all(root_);
  }

  // The board's mailer, answering calls.
  void StartServer(Node& node) {
    node.server =
        Start({kBinkd, "-s", (node.mailer / "binkd.cfg").string()}, node.mailer / "server.out");
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!Listening(node.port) && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(Listening(node.port)) << Slurp(node.mailer / "binkd.log");
  }
  void StopServer(Node& node) {
    if (node.server <= 0) return;
    kill(node.server, SIGTERM);
    if (Wait(node.server, std::chrono::seconds(10)) < 0) kill(node.server, SIGKILL);
    node.server = -1;
  }

  // One mail session: the board's mailer calls every node it has mail for, then quits.
  void MailSession(const Node& node) {
    ASSERT_EQ(RunProgram({kBinkd, "-p", (node.mailer / "binkd.cfg").string()},
                         node.mailer / "client.out"),
              0)
        << Slurp(node.mailer / "binkd.log");
  }

  int Tool(const Node& node, const std::string& command, std::string& output) {
    const fs::path out =
        root_ / ("tool-" + node.letter + "-" + command + "-" + std::to_string(++runs_));
    const int status = RunProgram({tool_, "-d", node.folder.string(), command}, out);
    output = Slurp(out);
    return status;
  }

  LeagueConfig Config(const Node& node) {
    return ParseLeagueFile(Slurp(node.folder / std::string(kLeagueFileName)), node.folder.string())
        .config;
  }

  // A packet placed in the board's outbound for a member, named in its flow file, as a send
  // would: for the packets no board of the league would make.
  void Queue(const Node& from, const Node& to, const std::string& name, const std::string& bytes) {
    const MemberOutbound out = OutboundOf(Config(from), to.address);
    fs::create_directories(out.packet_folder);
    Put(fs::path(out.packet_folder) / name, bytes);
    std::ofstream(out.flow_file, std::ios::app) << "^" << out.packet_folder << "/" << name << "\n";
  }

  fs::path root_;
  std::string tool_;
  std::vector<Node> nodes_;
  int runs_ = 0;
};

// Board A's table after a game: ANN's 120 at the top.
constexpr const char* kBoardTable =
    " 1, 1, 0, 2, 2, 0, 1,Twin Clues scores\r\n"
    "TWINBULL.TXT\r\nTWINBULL.CLR\r\n"
    "0,Nobody yet,0,0,,,1,,0,01-01-1980\r\n"
    "title\r\nheading 1\r\nheading 2\r\n"
    "120,ANN, 12, 14,,,1,,3,01-02-2027\r\n"
    "50,BOB, 5, 9,,,1,,1,01-02-2027\r\n";

TEST_F(LeagueMailers, GameOnAShowsInBsListAndHostilePacketsAreRefused) {
  Node& a = nodes_[0];
  Node& b = nodes_[1];
  Node& c = nodes_[2];
  std::string placeholders;
  for (int i = 0; i < 10; ++i) placeholders += "0,Nobody yet,0,0,,,1,,0,01-01-1980\r\n";
  Put(a.folder / "TWINCLUE.SCR", kBoardTable + placeholders + "footer\r\n");
  std::string output;
  ASSERT_EQ(Tool(a, "send", output), 0) << output;
  EXPECT_NE(output.find("queued for 2 members"), std::string::npos) << output;
  ASSERT_EQ(Tool(a, "check", output), 0) << output;
  EXPECT_NE(output.find("21:1/2 (Board B): 1 league packets waiting"), std::string::npos) << output;
  // Kept for a replay later: the packet as it went out to B.
  fs::path sent;
  for (const auto& entry : fs::recursive_directory_iterator(a.mailer / "out"))
    if (entry.path().string().find("/21-1-2/") != std::string::npos) sent = entry.path();
  ASSERT_FALSE(sent.empty());
  const std::string first_packet = Slurp(sent);

  StartServer(b);
  StartServer(c);
  MailSession(a);
  EXPECT_NE(Slurp(a.mailer / "binkd.log").find("done (to 21:1/2@fidonet, OK"), std::string::npos);
  ASSERT_EQ(Tool(b, "check", output), 0) << output;
  EXPECT_NE(output.find("of 21:1/1, would be merged"), std::string::npos) << output;
  ASSERT_EQ(Tool(b, "import", output), 0) << output;
  EXPECT_NE(output.find("merged 1 packets"), std::string::npos) << output;
  ASSERT_EQ(Tool(b, "list", output), 0) << output;
  EXPECT_NE(output.find("League: Loopback Cup"), std::string::npos) << output;
  const auto ann = output.find(" 1. ANN");
  ASSERT_NE(ann, std::string::npos) << output;
  EXPECT_NE(output.substr(ann, output.find('\n', ann) - ann).find("Board A"), std::string::npos)
      << output;
  EXPECT_NE(output.find(" 2. BOB"), std::string::npos) << output;
  EXPECT_TRUE(fs::is_empty(b.mailer / "in"));

  // A second game on A; then the hostile packets go the same way.
  ASSERT_EQ(Tool(a, "send", output), 0) << output;
  const KeyPair stranger = MakeKeyPair();
  LeaguePacket foreign{"Loopback Cup", {21, 1, 9}, 99, {}, {{990, "MALLORY", {}, ""}}};
  Queue(a, b, "tl-21-1-9-99.tclg", SignedPacket(foreign, stranger.secret_key));
  LeaguePacket claims_a{"Loopback Cup", a.address, 1ULL << 40, {}, {{990, "MALLORY", {}, ""}}};
  Queue(a, b, "tl-21-1-1-forged.tclg", SignedPacket(claims_a, stranger.secret_key));
  MailSession(a);
  ASSERT_NE(Tool(b, "import", output), 2) << output;
  EXPECT_NE(output.find("merged 1 packets, 0 merged before, refused 2"), std::string::npos)
      << output;
  // Once B holds A's second packet, the first one sent again is a replay.
  Queue(a, b, "tl-21-1-1-again.tclg", first_packet);
  MailSession(a);
  ASSERT_NE(Tool(b, "import", output), 2) << output;
  EXPECT_NE(output.find("merged 0 packets, 0 merged before, refused 1"), std::string::npos)
      << output;
  const std::string log = Slurp(b.folder / std::string(kLeagueLogName));
  const std::string inbound = (b.mailer / "in").string();
  EXPECT_NE(log.find(inbound + "/tl-21-1-9-99.tclg: from a board that is not a member"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(inbound + "/tl-21-1-1-forged.tclg: its signature is not the member's"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(inbound + "/tl-21-1-1-again.tclg: not newer than the last packet"),
            std::string::npos)
      << log;
  ASSERT_EQ(Tool(b, "list", output), 0) << output;
  EXPECT_EQ(output.find("MALLORY"), std::string::npos) << output;

  // C's game reaches B; B's import is killed while it replaces the table.
  Put(c.folder / "TWINCLUE.SCR",
      std::string(kBoardTable).replace(std::string(kBoardTable).find("120,ANN"), 7, "150,CYD") +
          placeholders + "footer\r\n");
  ASSERT_EQ(Tool(c, "send", output), 0) << output;
  StopServer(c);
  StartServer(a);
  MailSession(c);
  const std::string table_before = Slurp(b.folder / std::string(kLeagueTableName));
  const pid_t importer = fork();
  if (importer == 0) {
    ImportLeagueInbound(Config(b), std::chrono::system_clock::now(), [](ReplaceStep step) {
      if (step == ReplaceStep::kHalfWritten) raise(SIGKILL);
    });
    _exit(0);
  }
  EXPECT_EQ(Wait(importer), -1);
  EXPECT_EQ(Slurp(b.folder / std::string(kLeagueTableName)), table_before);
  bool packet_waits = false;
  for (const auto& entry : fs::directory_iterator(b.mailer / "in"))
    packet_waits |= entry.path().filename().string().starts_with("tl-21-1-3-") &&
                    entry.path().extension() == ".tclg";
  EXPECT_TRUE(packet_waits);
  ASSERT_EQ(Tool(b, "import", output), 0) << output;
  ASSERT_EQ(Tool(b, "list", output), 0) << output;
  const auto cyd = output.find(" 1. CYD");
  ASSERT_NE(cyd, std::string::npos) << output;
  EXPECT_NE(output.substr(cyd, output.find('\n', cyd) - cyd).find("Board C"), std::string::npos);
}

// A door as a board runs it: the door folder's own league file and key in a folder of the
// shipped files, on a terminal of its own, with LEAGUE.
class LeagueDoorOnPty {
 public:
  explicit LeagueDoorOnPty(const Node& node) {
    fs::copy(node.folder, folder_.path(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    if (!testing_support::OpenPty(&master_, &slave_)) return;
    person_ = std::make_unique<testing_support::Terminal>(master_, /*utf8=*/true);
    session_.Watch(person_.get());
    testing_support::DoorLaunch launch;
    launch.args = {"TWINCLUE.CFG", "LOCAL", "LEAGUE"};
    launch.stdin_fd = launch.stdout_fd = launch.stderr_fd = slave_;
    launch.controlling_tty = slave_;
    door_.Start(launch, folder_.path());
  }
  ~LeagueDoorOnPty() {
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }
  bool Ready() const { return person_ != nullptr; }
  const testing_support::DoorFolder& folder() const { return folder_; }
  testing_support::Session& session() { return session_; }
  testing_support::Terminal& person() { return *person_; }
  testing_support::DoorProcess& door() { return door_; }

 private:
  testing_support::DoorFolder folder_;
  int master_ = -1;
  int slave_ = -1;
  std::unique_ptr<testing_support::Terminal> person_;
  testing_support::Session session_;
  testing_support::DoorProcess door_;
};

TEST_F(LeagueMailers, AGamePlayedInAsDoorShowsInBsDoorAfterOneMailSession) {
  if (testing_support::DoorBinary().empty()) GTEST_SKIP() << "the program is not built";
  Node& a = nodes_[0];
  Node& b = nodes_[1];
  std::string caller;
  {
    LeagueDoorOnPty door_a(a);
    ASSERT_TRUE(door_a.Ready());
    ASSERT_TRUE(testing_support::PlayOnePuzzle(door_a.session(), door_a.person(), door_a.folder()));
    ASSERT_TRUE(door_a.session().WaitForEnd(door_a.door(), 20000))
        << door_a.person().screen().Text();
    // After the game the board's list, then the league page with the game on it.
    EXPECT_NE(door_a.person().received().find("League: Loopback Cup"), std::string::npos);
    const std::string table = Slurp(door_a.folder().path() / "TWINCLUE.SCR");
    const auto rows = SplitAt(table, '\n');
    ASSERT_GT(rows.size(), 7u);
    caller = LeagueRowFromRecord(rows[7], 2).name;
    ASSERT_FALSE(caller.empty()) << table;
  }
  StartServer(b);
  StartServer(nodes_[2]);
  MailSession(a);

  LeagueDoorOnPty door_b(b);
  ASSERT_TRUE(door_b.Ready());
  ASSERT_TRUE(testing_support::ReachFirstPuzzle(door_b.session(), door_b.person()));
  ASSERT_TRUE(testing_support::ReachLeaguePage(door_b.session(), door_b.person(), "Loopback Cup"));
  const std::string row = testing_support::RowWithBoth(door_b.person().screen(), caller, "Board A");
  EXPECT_NE(row.find("1. "), std::string::npos) << door_b.person().screen().Text();
  EXPECT_NE(row.find("10"), std::string::npos) << row;
  const std::string bulletin = Slurp(door_b.folder().path() / "TWINLEAG.TXT");
  EXPECT_NE(bulletin.find("Board A"), std::string::npos) << bulletin;
  EXPECT_NE(bulletin.find(caller), std::string::npos) << bulletin;
}

}  // namespace
