// Hostile callers through the built program on a telnet socket: floods without Enter, binary
// noise, endless telnet commands, compressed floods and a hang-up in the middle of a command.
// Each caller is seen off the way any caller who hangs up is, and the shared score file is left
// as it was, or, where the bytes answered puzzles, holds the caller's game whole. Telnet options
// the door never agreed are no more than commands to it: keys typed after them arrive as typed,
// and a caller who hangs up behind keys typed ahead is seen going.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/door_process.h"

namespace {

using testing_support::DoorFolder;
using testing_support::DoorLaunch;
using testing_support::DoorProcess;
using testing_support::Noise;
using testing_support::ReadWhole;
using testing_support::Screen;
using testing_support::Session;
using testing_support::Shows;
using testing_support::Terminal;

// What a hostile caller sends once the door has asked its first question.
struct HostileCaller {
  const char* what;
  std::string bytes;
  // The caller then shuts only its sending side and goes on reading, so that no failed send
  // tells the door it has gone: the end of its stream has to.
  bool half_close = false;
  // The bytes answer puzzles (noise holds Enter), so the hang-up records the caller's game.
  bool answers = false;
};

// The CR LF lines of a text.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// The score file of the sample table with the caller's one game added whole: one row in use,
// the caller's record in row 1, every other line as it was.
testing::AssertionResult HoldsTheCallersGame(const std::string& before, const std::string& after) {
  const std::vector<std::string> old_lines = Lines(before);
  std::vector<std::string> lines = Lines(after);
  if (lines.size() != old_lines.size() || lines.size() < 8)
    return testing::AssertionFailure() << "not the table's lines:\n" << after;
  if (!std::regex_match(lines[7], std::regex("-?[0-9]+,ROBIN, [0-9]+, [0-9]+,,,0,,[0-9]+,"
                                             "[0-9]{2}-[0-9]{2}-[0-9]{4}")))
    return testing::AssertionFailure() << "not the caller's record: " << lines[7];
  if (lines[0] != " 1, 1, 0, 2, 1, 0, 1,Twin Clues scores")
    return testing::AssertionFailure() << "not one row in use: " << lines[0];
  lines[0] = old_lines[0];
  lines[7] = old_lines[7];
  if (lines != old_lines) return testing::AssertionFailure() << "other lines changed:\n" << after;
  return testing::AssertionSuccess();
}

void PrintTo(const HostileCaller& caller, std::ostream* out) {
  *out << caller.what;
}

std::string Repeated(const std::string& unit, size_t total) {
  std::string out;
  out.reserve(total + unit.size());
  while (out.size() < total) out += unit;
  return out;
}

// The door on one end of a socket pair (DOOR32.SYS comm type 2, handle 3), the sysop's screen
// on a pty, the test as the caller on the other end.
class HostileSocketCall : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing_support::DoorBinary().empty()) GTEST_SKIP() << "the twinclue program is not built";
    // A door that dies shows as a failed write to the caller, not as a signal to the test.
    signal(SIGPIPE, SIG_IGN);
    ASSERT_TRUE(testing_support::OpenPty(&local_master_, &local_slave_));
    local_ = std::make_unique<Terminal>(local_master_, true);
    session_.Watch(local_.get());
    folder_.WriteDoor32(2, 3);
    int fds[2];
    ASSERT_TRUE(testing_support::OpenCallerSocket(&fds[0], &caller_fd_));
    caller_ = std::make_unique<Terminal>(caller_fd_, false);
    session_.Watch(caller_.get());
    DoorLaunch launch;
    launch.args = {"TWINCLUE.CFG"};
    launch.stdin_fd = local_slave_;
    launch.stdout_fd = local_slave_;
    launch.controlling_tty = local_slave_;
    launch.handed_over = {{fds[0], 3}};
    scores_before_ = ReadWhole(folder_.path() / "TWINCLUE.SCR");
    door_.Start(launch, folder_.path());
    close(fds[0]);
  }

  void TearDown() override {
    for (int fd : {local_master_, local_slave_, caller_fd_})
      if (fd >= 0) close(fd);
  }

  // Sends every byte while the door's output is drained, so that neither side blocks.
  void SendAll(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = send(caller_fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n > 0) {
        sent += static_cast<size_t>(n);
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        break;  // the door has hung up on the caller: also an allowed end
      }
      session_.Pump(1);
    }
  }

  DoorFolder folder_{"DOOR32.SYS"};
  Session session_;
  DoorProcess door_;
  int local_master_ = -1;
  int local_slave_ = -1;
  int caller_fd_ = -1;
  std::unique_ptr<Terminal> local_;
  std::unique_ptr<Terminal> caller_;
  std::string scores_before_;
};

class HostileCallerTest : public HostileSocketCall,
                          public ::testing::WithParamInterface<HostileCaller> {};

// The caller sees the opening screens, then sends the bytes and hangs up; the sysop sees the
// call end as a lost carrier, the door exits 0 within a few seconds and the score file is as
// it was.
TEST_P(HostileCallerTest, TheDoorSeesTheCallerOffAndKeepsTheScores) {
  ASSERT_TRUE(session_.WaitFor(*caller_, [](const Screen& s) {
    return Shows(s, "Do you want instructions");
  })) << caller_->screen().Text();
  SendAll(GetParam().bytes);
  if (GetParam().half_close) {
    shutdown(caller_fd_, SHUT_WR);
  } else {
    close(caller_fd_);
    caller_fd_ = -1;
  }
  // The limit only guards against a door that never ends; the time it takes is recorded, in
  // tenths of a millisecond, looked at each millisecond.
  const auto hung_up = std::chrono::steady_clock::now();
  const auto waited = [&] { return std::chrono::steady_clock::now() - hung_up; };
  while (!door_.Reap() && waited() < std::chrono::seconds(15)) session_.Pump(1);
  RecordProperty(
      "end_after_hang_up_tenth_ms",
      static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(waited()).count() /
                       100));
  ASSERT_TRUE(session_.WaitForEnd(door_, 0)) << "still running after: " << GetParam().what;
  ASSERT_TRUE(WIFEXITED(door_.status())) << "status " << door_.status();
  EXPECT_EQ(WEXITSTATUS(door_.status()), 0);
  const std::string scores_after = ReadWhole(folder_.path() / "TWINCLUE.SCR");
  if (GetParam().answers && scores_after != scores_before_) {
    EXPECT_TRUE(HoldsTheCallersGame(scores_before_, scores_after));
  } else {
    EXPECT_EQ(scores_after, scores_before_);
  }
}

std::string Iac(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out += static_cast<char>(b);
  return out;
}

constexpr int kIac = 255, kSb = 250, kSe = 240, kNop = 241;
constexpr int kNewEnviron = 39, kEnvironIs = 0, kEnvironVar = 0;
// The start of compressed input from the caller (COMPRESS2, MCCP2): a parser that inflates
// takes every byte after it as zlib data.
const std::string kCompressStart = Iac({kIac, kSb, 86, kIac, kSe});

// A whole zlib stream holding payload in one stored block, with its Adler-32 check.
std::string ZlibStored(const std::string& payload) {
  // Window 512 bytes: 0x18 0x19 are no keys, where the usual 0x78 is an 'x'.
  std::string out = Iac({0x18, 0x19, 0x01});
  const auto size = static_cast<uint16_t>(payload.size());
  for (const uint16_t field : {size, static_cast<uint16_t>(~size)})
    out += Iac({field & 0xFF, field >> 8});
  uint32_t a = 1, b = 0;
  for (const char c : payload) {
    a = (a + static_cast<uint8_t>(c)) % 65521;
    b = (b + a) % 65521;
  }
  const uint32_t check = (b << 16) | a;
  out += payload;
  for (const int shift : {24, 16, 8, 0}) out += static_cast<char>((check >> shift) & 0xFF);
  return out;
}

// A zlib stream that never ends: one block of fixed codes, the literal 'x', then matches of 258
// bytes at distance 1 of 13 bits each, so that each byte sent inflates to about 160.
std::string EndlessDeflate(size_t total) {
  std::string out = Iac({0x78, 0x01});
  uint32_t bits = 0;
  int count = 0;
  const auto put = [&](uint32_t code, int width) {
    // Huffman codes go in from their most significant bit.
    for (int bit = width - 1; bit >= 0; --bit) {
      bits |= ((code >> bit) & 1) << count;
      if (++count == 8) {
        out += static_cast<char>(bits);
        bits = 0;
        count = 0;
      }
    }
  };
  put(0b010, 3);  // not the last block (BFINAL 0), fixed codes (BTYPE 01, low bit first)
  put(0x30 + 'x', 8);
  while (out.size() < total) {
    put(0xC5, 8);  // length 258
    put(0, 5);     // distance 1
  }
  return out;
}

// A case's name in the test list: the letters and digits of what it sends.
std::string CaseName(const ::testing::TestParamInfo<HostileCaller>& param_info) {
  std::string name;
  for (const char* c = param_info.param.what; *c != '\0'; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c)) != 0) name += *c;
  return name;
}

INSTANTIATE_TEST_SUITE_P(
    Callers, HostileCallerTest,
    ::testing::Values(
        // A megabyte of one letter with no Enter: type-ahead never grows past the line's buffer.
        HostileCaller{"a megabyte without Enter", std::string(1024 * 1024, 'x')},
        // Binary noise, IACs and all, as keys.
        HostileCaller{"binary noise", Noise(512 * 1024), false, true},
        // Nothing but telnet commands and negotiation: none of it reaches the game.
        HostileCaller{"endless IAC", Repeated(Iac({255, 241, 255, 253, 1, 255, 251, 3}), 1 << 20)},
        // Subnegotiations that never end: the parser's buffer is bounded.
        HostileCaller{"an endless subnegotiation", Iac({255, 250, 31}) + std::string(1 << 20, 'a')},
        // Hang-up in the middle of a command and of a subnegotiation.
        HostileCaller{"a hang-up mid-command", "n" + Iac({255, 250, 24, 0, 'x', 't', 255})},
        // Compressed input the door never agreed, 64 KB that would inflate to 10 MB of keys, then
        // the caller shuts its side: the bytes are keys and commands as they stand, and the call
        // ends at once.
        HostileCaller{"a compressed flood", kCompressStart + EndlessDeflate(64 * 1024), true,
                      true}),
    CaseName);

// The caller starts typing the answer, sends the bytes, types the rest and plays the game to its
// end: the answer is taken as typed and the door ends the call normally.
class TypedAfterTest : public HostileCallerTest {};

TEST_P(TypedAfterTest, KeysAfterTheBytesArriveAsTyped) {
  ASSERT_TRUE(testing_support::PlayOnePuzzle(session_, *caller_, folder_,
                                             [this] { SendAll(GetParam().bytes); }));
  ASSERT_TRUE(session_.WaitForEnd(door_, 15000)) << caller_->screen().Text();
  ASSERT_TRUE(WIFEXITED(door_.status())) << "status " << door_.status();
  EXPECT_EQ(WEXITSTATUS(door_.status()), 0);
  EXPECT_EQ(local_->received().find("Carrier Lost!"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, TypedAfterTest,
    ::testing::Values(
        // Compressed input turned on, then a zlib stream whose inflated data holds a NEW-ENVIRON
        // subnegotiation with a byte after it: a parser that inflates and decodes the option
        // frees the stream under its own loop. The NOP in front pairs with the block's last
        // length byte (255) on the wire, and the padding keeps keys out of the check bytes, so
        // that the stream as it stands holds no key.
        HostileCaller{"compressed NEW-ENVIRON",
                      kCompressStart +
                          ZlibStored(Iac({kNop, kIac, kSb, kNewEnviron, kEnvironIs, kEnvironVar}) +
                                     std::string(9, '\xfa') + Iac({kIac, kSe, 0xF7}))},
        // A NEW-ENVIRON subnegotiation cut short by another command.
        HostileCaller{"NEW-ENVIRON cut short",
                      Iac({kIac, kSb, kNewEnviron, kEnvironIs, kEnvironVar, 'U', kIac, kNop})}),
    CaseName);

// The caller types ahead and closes its side while the door is busy (stopped here, so that the
// keys and the end arrive together): the door sees the caller gone with the keys still queued and
// ends the call as a lost carrier, without acting on them.
TEST_F(HostileSocketCall, AHangUpBehindQueuedKeysIsSeenAtOnce) {
  ASSERT_TRUE(testing_support::ReachFirstPuzzle(session_, *caller_));
  kill(door_.pid(), SIGSTOP);
  SendAll("q\r");
  shutdown(caller_fd_, SHUT_WR);
  kill(door_.pid(), SIGCONT);
  ASSERT_TRUE(session_.WaitForEnd(door_, 15000)) << caller_->screen().Text();
  ASSERT_TRUE(WIFEXITED(door_.status())) << "status " << door_.status();
  EXPECT_EQ(WEXITSTATUS(door_.status()), 0);
  EXPECT_NE(local_->received().find("Carrier Lost!"), std::string::npos);
  EXPECT_FALSE(Shows(caller_->screen(), "play again")) << caller_->screen().Text();
  EXPECT_EQ(ReadWhole(folder_.path() / "TWINCLUE.SCR"), scores_before_);
}

}  // namespace
