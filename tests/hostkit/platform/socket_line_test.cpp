// The caller on a telnet socket: what the telnet reader leaves of the client's bytes, what the
// caller receives, the ways a connection ends, TCP_NODELAY, the key rules over a real socket, and
// the built program played with the telnet client through a board-like listener.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "hostkit/call.h"
#include "hostkit/input/keys.h"
#include "hostkit/platform/line_signals.h"
#include "hostkit/platform/socket_line.h"
#include "tests/support/door_process.h"
#include "tests/support/fake_platform.h"

namespace {

using hostkit::platform::SocketLine;
using testing_support::DoorFolder;
using testing_support::DoorLaunch;
using testing_support::DoorProcess;
using testing_support::Screen;
using testing_support::Session;
using testing_support::Shows;
using testing_support::Terminal;

constexpr char IAC = '\xff';
constexpr char SB = '\xfa';
constexpr char SE = '\xf0';
constexpr char WILL = '\xfb';
constexpr char DO = '\xfd';
constexpr char NOP = '\xf1';
constexpr char NAWS = 31;
constexpr char TTYPE = 24;
constexpr char NEW_ENVIRON = 39;
constexpr char COMPRESS2 = 86;

std::string Bytes(std::initializer_list<char> bytes) {
  return std::string(bytes);
}

// A listening socket on the loopback interface, at a port of the system's choice.
int Listen(int& port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 1) != 0)
    return -1;
  socklen_t size = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  port = ntohs(address.sin_port);
  return fd;
}

// Accepts within the limit, -1 when nobody comes.
int AcceptWithin(int listener, int limit_ms) {
  pollfd p{listener, POLLIN, 0};
  if (poll(&p, 1, limit_ms) <= 0) return -1;
  return accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

// Both ends of a TCP connection over loopback.
bool TcpPair(int& door_side, int& caller_side) {
  int port = 0;
  const int listener = Listen(port);
  if (listener < 0) return false;
  caller_side = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(caller_side, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    return false;
  door_side = AcceptWithin(listener, 5000);
  close(listener);
  return door_side >= 0;
}

// The line on one end of a stream socket pair; the test is the caller on the other.
struct SocketFixture {
  SocketFixture() {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return;
    line = std::make_unique<SocketLine>(fds[0]);
    caller = fds[1];
  }
  ~SocketFixture() {
    line.reset();
    if (caller >= 0) close(caller);
  }
  void Write(const std::string& bytes) const {
    ASSERT_EQ(write(caller, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  std::string Drain() const {
    std::string got;
    while (line->DataWaiting()) got += static_cast<char>(line->ReadByte());
    return got;
  }
  // What the caller receives within wait_ms.
  std::string Received(int wait_ms = 100) const {
    std::string got;
    pollfd p{caller, POLLIN, 0};
    while (poll(&p, 1, wait_ms) > 0) {
      char buffer[65536];
      const ssize_t n = read(caller, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<size_t>(n));
      wait_ms = 20;
    }
    return got;
  }
  std::unique_ptr<SocketLine> line;
  int caller = -1;
};

TEST(SocketLine, TelnetCommandsNeverReachTheDoorAndLineEndsBecomeOneCarriageReturn) {
  struct Case {
    const char* what;
    std::vector<std::string> pieces;
    std::string got;
  };
  const Case cases[] = {
      {"negotiation between letters", {"A" + Bytes({IAC, WILL, 1}) + "B"}, "AB"},
      {"subnegotiation", {Bytes({IAC, SB, TTYPE, 0}) + "xterm" + Bytes({IAC, SE}) + "C"}, "C"},
      {"window size mid-line", {"AB" + Bytes({IAC, SB, NAWS, 0, 80, 0, 25, IAC, SE}) + "C"}, "ABC"},
      {"escaped 255", {Bytes({'x', IAC, IAC, 'y'})}, "x\xffy"},
      {"other commands", {Bytes({IAC, '\xf1', 'a', IAC, '\xf6', 'b'})}, "ab"},
      {"command split between reads", {"X" + Bytes({IAC}), Bytes({WILL, 1}) + "Y"}, "XY"},
      {"CR LF", {"\r\n"}, "\r"},
      {"CR NUL", {Bytes({'\r', 0})}, "\r"},
      {"CR NUL split between reads", {"\r", Bytes({0}) + "Z"}, "\rZ"},
      {"lone LF is no Enter", {"\n"}, "\n"},
      {"CR LF split between reads", {"a\r", "\nb"}, "a\rb"},
      {"escaped 255 inside a subnegotiation",
       {Bytes({IAC, SB, NAWS, IAC, IAC, 'x', IAC, SE}) + "D"},
       "D"},
      {"subnegotiation split between reads",
       {Bytes({IAC, SB, TTYPE, 0, 'v'}), Bytes({'t', IAC}), Bytes({SE}) + "E"},
       "E"},
      {"subnegotiation cut short by a command",
       {"h" + Bytes({IAC, SB, NEW_ENVIRON, 0, 0, 'U', IAC, NOP}) + "ello"},
       "hello"},
      {"compressed input is not turned on",
       {Bytes({IAC, SB, COMPRESS2, IAC, SE}) + "x\x9c"},
       "x\x9c"},
      {"NEW-ENVIRON is not decoded",
       {Bytes({IAC, SB, NEW_ENVIRON, 0, 0, 'U', 1, 'v', IAC, SE}) + "F"},
       "F"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SocketFixture fixture;
    std::string got;
    for (const auto& piece : c.pieces) {
      fixture.Write(piece);
      got += fixture.Drain();
    }
    EXPECT_EQ(got, c.got);
  }
}

TEST(SocketLine, TheDoorAnswersNoNegotiation) {
  SocketFixture fixture;
  fixture.Write(Bytes({IAC, DO, 1, IAC, WILL, NAWS, IAC, DO, TTYPE, IAC, SB, TTYPE, 1, IAC, SE}));
  EXPECT_EQ(fixture.Drain(), "");
  EXPECT_EQ(fixture.Received(), "");
}

TEST(SocketLine, SendsEveryByteWith255DoubledEvenThroughAFullBuffer) {
  SocketFixture fixture;
  fixture.line->Send(
      "a\xff"
      "b");
  EXPECT_EQ(fixture.Received(),
            "a\xff\xff"
            "b");

  // Far more than the socket holds: the send waits for room while the caller reads slowly.
  std::string big;
  for (int i = 0; big.size() < 4 * 1024 * 1024; ++i) big += static_cast<char>('A' + i % 26);
  std::string got;
  std::thread reader([&] {
    pollfd p{fixture.caller, POLLIN, 0};
    while (got.size() < big.size() && poll(&p, 1, 5000) > 0) {
      char buffer[16384];
      const ssize_t n = read(fixture.caller, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<size_t>(n));
    }
  });
  fixture.line->Send(big);
  reader.join();
  EXPECT_EQ(got.size(), big.size());
  EXPECT_TRUE(got == big);
  EXPECT_FALSE(fixture.line->CarrierLost());
}

TEST(SocketLine, APeerThatClosesOrResetsIsCarrierLoss) {
  {
    SCOPED_TRACE("close after a last key");
    SocketFixture fixture;
    fixture.Write("q");
    shutdown(fixture.caller, SHUT_WR);
    EXPECT_EQ(fixture.line->ReadByte(), 'q');
    EXPECT_FALSE(fixture.line->DataWaiting());
    EXPECT_TRUE(fixture.line->CarrierLost());
    EXPECT_EQ(fixture.line->InputFd(), -1);
  }
  {
    SCOPED_TRACE("close behind keys still held");
    SocketFixture fixture;
    fixture.Write("abc");
    shutdown(fixture.caller, SHUT_WR);
    EXPECT_EQ(fixture.line->ReadByte(), 'a');
    EXPECT_TRUE(fixture.line->CarrierLost());
    // The keys stay in their order; ending the call is the key poll's business.
    EXPECT_EQ(fixture.Drain(), "bc");
  }
  {
    SCOPED_TRACE("reset");
    int door = -1;
    int caller = -1;
    ASSERT_TRUE(TcpPair(door, caller));
    SocketLine line(door);
    EXPECT_FALSE(line.CarrierLost());
    linger abort_on_close{1, 0};
    setsockopt(caller, SOL_SOCKET, SO_LINGER, &abort_on_close, sizeof abort_on_close);
    close(caller);
    pollfd p{door, POLLIN, 0};
    poll(&p, 1, 1000);
    EXPECT_FALSE(line.DataWaiting());
    EXPECT_TRUE(line.CarrierLost());
  }
  {
    SCOPED_TRACE("sending to a caller who has gone");
    SocketFixture fixture;
    close(fixture.caller);
    fixture.caller = -1;
    // No SIGPIPE ends the test program here.
    fixture.line->Send("hello");
    fixture.line->Send("again");
    EXPECT_TRUE(fixture.line->CarrierLost());
  }
  {
    SCOPED_TRACE("the board's SIGHUP");
    hostkit::platform::InstallLineSignals();
    SocketFixture fixture;
    raise(SIGHUP);
    EXPECT_TRUE(fixture.line->CarrierLost());
    hostkit::platform::InstallLineSignals();
  }
}

TEST(SocketLine, DroppingDtrShutsTheConnectionDown) {
  SocketFixture fixture;
  fixture.line->SetDtr(true);
  EXPECT_FALSE(fixture.line->CarrierLost());
  fixture.line->SetDtr(false);
  char byte;
  EXPECT_EQ(read(fixture.caller, &byte, 1), 0);
  EXPECT_TRUE(fixture.line->CarrierLost());
}

TEST(SocketLine, ATcpSocketHasNoDelayWhileTheDoorHasItAndItsOwnSettingAfter) {
  int door = -1;
  int caller = -1;
  ASSERT_TRUE(TcpPair(door, caller));
  const int board_copy = dup(door);
  auto nodelay = [&] {
    int value = -1;
    socklen_t size = sizeof value;
    getsockopt(board_copy, IPPROTO_TCP, TCP_NODELAY, &value, &size);
    return value;
  };
  EXPECT_EQ(nodelay(), 0);
  {
    SocketLine line(door);
    EXPECT_NE(nodelay(), 0);
    line.Close();
  }
  EXPECT_EQ(nodelay(), 0);
  close(board_copy);
  close(caller);
}

// The bytes a telnet client sends for keys, through the door's key poll.
TEST(SocketLine, TelnetKeyBytesReachTheGameAsTheKeyRulesSay) {
  testing_support::FakeCall call;
  call.MakeRemote();
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
  call.call().platform.line = std::make_unique<SocketLine>(fds[0]);
  // Cursor up, Backspace as 8 and as 127, Enter as CR NUL and as CR LF, and a window-size
  // report in the middle of a word.
  const std::string typed = "\x1b[A" + Bytes({8, 127, '\r', 0}) + "\r\n" + "ab" +
                            Bytes({IAC, SB, NAWS, 0, 81, 0, 25, IAC, SE, IAC, WILL, TTYPE}) + "c";
  ASSERT_EQ(write(fds[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  std::vector<std::string> keys;
  // Each empty poll sleeps to the next time rule on the fake clock: no more polls than needed.
  for (int poll_count = 0; poll_count < 40 && keys.size() < 9; ++poll_count) {
    std::string key = hostkit::PollKey();
    if (!key.empty()) keys.push_back(key);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"\x1b", "[", "A", "\b", "\r", "\r", "A", "B", "C"}));
  close(fds[1]);
}

bool TelnetInstalled() {
  return system("command -v telnet >/dev/null 2>&1") == 0;
}

// A byte already taken off the socket (with one before it that the door drops) is answered
// without a wait: the socket no longer shows it, so a wait on it would sleep its full time.
TEST(SocketLine, AByteHeldInTheLineIsTakenWithoutWaiting) {
  testing_support::FakeCall call;
  call.MakeRemote();
  call.call().dos.multitasker_present = 1;
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
  call.call().platform.line = std::make_unique<SocketLine>(fds[0]);
  // Nothing comes for a while: the waits between polls grow.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(hostkit::PollKey(), "");
  ASSERT_EQ(write(fds[1],
                  "\x7f"
                  "A",
                  2),
            2);
  const int waits = call.clock().waits();
  EXPECT_EQ(hostkit::PollKey(), "");
  EXPECT_EQ(call.clock().waits(), waits);
  EXPECT_EQ(hostkit::PollKey(), "A");
  close(fds[1]);
}

// A board's telnet node as the tests play it: a listener that accepts the caller, agrees echo
// and character mode with the client and asks for its window size, then hands the accepted
// socket to the door as DOOR32.SYS says (comm type 2, handle 3). The door's standard output is
// the sysop's screen.
class TelnetDoor : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing_support::DoorBinary().empty()) GTEST_SKIP() << "the twinclue program is not built";
    ASSERT_TRUE(testing_support::OpenPty(&local_master_, &local_slave_));
    local_ = std::make_unique<Terminal>(local_master_, true);
    session_.Watch(local_.get());
    folder_.WriteDoor32(2, 3);
  }

  void TearDown() override {
    if (client_pid_ > 0) {
      kill(client_pid_, SIGKILL);
      waitpid(client_pid_, nullptr, 0);
    }
    for (int fd : {local_master_, local_slave_, client_master_, raw_client_})
      if (fd >= 0) close(fd);
  }

  // The telnet client in a terminal of its own; the test types at that terminal.
  void ConnectTelnetClient() {
    int port = 0;
    const int listener = Listen(port);
    ASSERT_GE(listener, 0);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    client_pid_ = forkpty(&client_master_, nullptr, nullptr, &size);
    ASSERT_GE(client_pid_, 0);
    if (client_pid_ == 0) {
      setenv("TERM", "ansi", 1);
      execlp("telnet", "telnet", "127.0.0.1", std::to_string(port).c_str(),
             static_cast<char*>(nullptr));
      _exit(127);
    }
    const int accepted = AcceptWithin(listener, 10000);
    close(listener);
    ASSERT_GE(accepted, 0) << "the telnet client did not connect";
    const std::string offer = Bytes({IAC, WILL, 1, IAC, WILL, 3, IAC, DO, NAWS});
    ASSERT_EQ(write(accepted, offer.data(), offer.size()), static_cast<ssize_t>(offer.size()));
    client_ = std::make_unique<Terminal>(client_master_, false);
    session_.Watch(client_.get());
    StartDoor(accepted);
    close(accepted);
  }

  // A caller program of the test's own, for the ways a connection ends.
  void ConnectRawClient() {
    int door_side = -1;
    ASSERT_TRUE(TcpPair(door_side, raw_client_));
    client_ = std::make_unique<Terminal>(raw_client_, false);
    session_.Watch(client_.get());
    StartDoor(door_side);
    close(door_side);
  }

  void StartDoor(int socket_fd) {
    DoorLaunch launch;
    launch.args = {"TWINCLUE.CFG"};
    launch.stdin_fd = local_slave_;
    launch.stdout_fd = local_slave_;
    launch.controlling_tty = local_slave_;
    launch.handed_over = {{socket_fd, 3}};
    door_.Start(launch, folder_.path());
  }

  void ExpectEndedWell() {
    ASSERT_TRUE(session_.WaitForEnd(door_)) << "still running:\n" << client_->screen().Text();
    ASSERT_TRUE(WIFEXITED(door_.status())) << door_.status();
    EXPECT_EQ(WEXITSTATUS(door_.status()), 0);
  }

  // The notice is written to the sysop's screen, which the end of the call then clears.
  void ExpectCarrierLostLocally() const {
    EXPECT_NE(local_->received().find("Carrier Lost!"), std::string::npos);
  }

  DoorFolder folder_{"DOOR32.SYS"};
  Session session_;
  DoorProcess door_;
  int local_master_ = -1;
  int local_slave_ = -1;
  std::unique_ptr<Terminal> local_;
  int client_master_ = -1;
  int raw_client_ = -1;
  pid_t client_pid_ = -1;
  std::unique_ptr<Terminal> client_;
};

TEST_F(TelnetDoor, TheTelnetClientPlaysAPuzzleToTheEnd) {
  if (!TelnetInstalled()) GTEST_SKIP() << "the telnet client is not installed";
  ASSERT_NO_FATAL_FAILURE(ConnectTelnetClient());
  // Mid-answer the caller's window changes size: the client reports it with a subnegotiation,
  // which must not become part of the answer.
  const auto resize = [this] {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 81;
    ioctl(client_master_, TIOCSWINSZ, &size);
    kill(client_pid_, SIGWINCH);
    session_.Pump(100);
  };
  ASSERT_TRUE(testing_support::PlayOnePuzzle(session_, *client_, folder_, resize));
  ExpectEndedWell();
  EXPECT_NE(client_->received().find("T W I N"), std::string::npos);
  EXPECT_EQ(local_->received().find("Carrier Lost!"), std::string::npos);
}

TEST_F(TelnetDoor, SigtermEndsTheCallWithTheClosingScreen) {
  ASSERT_NO_FATAL_FAILURE(ConnectRawClient());
  ASSERT_TRUE(session_.WaitFor(*client_, [](const Screen& s) {
    return Shows(s, "Do you want instructions");
  })) << client_->screen().Text();
  kill(door_.pid(), SIGTERM);
  ExpectEndedWell();
  EXPECT_NE(client_->received().find("T W I N"), std::string::npos);
}

TEST_F(TelnetDoor, ACallerWhoHangsUpDuringAPauseEndsTheCall) {
  if (!TelnetInstalled()) GTEST_SKIP() << "the telnet client is not installed";
  ASSERT_NO_FATAL_FAILURE(ConnectTelnetClient());
  ASSERT_TRUE(session_.WaitFor(*client_, [](const Screen& s) {
    return Shows(s, "Do you want instructions");
  })) << client_->screen().Text();
  kill(client_pid_, SIGKILL);
  ExpectEndedWell();
  ExpectCarrierLostLocally();
}

TEST_F(TelnetDoor, AResetDuringTheClosingScreenEndsTheCallWithoutTheRest) {
  ASSERT_NO_FATAL_FAILURE(ConnectRawClient());
  ASSERT_TRUE(testing_support::ReachFirstPuzzle(session_, *client_));
  ASSERT_TRUE(session_.TypeUntil(*client_, "q\r", [](const Screen& s) {
    return Shows(s, "play again");
  })) << client_->screen().Text();
  ASSERT_TRUE(session_.TypeUntil(*client_, "n\r", [](const Screen& s) {
    return Shows(s, "T W I N");
  })) << client_->screen().Text();
  linger abort_on_close{1, 0};
  setsockopt(raw_client_, SOL_SOCKET, SO_LINGER, &abort_on_close, sizeof abort_on_close);
  close(raw_client_);
  raw_client_ = -1;
  ExpectEndedWell();
  ExpectCarrierLostLocally();
}

}  // namespace
