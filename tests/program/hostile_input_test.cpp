// Hostile callers through the built program on a telnet socket: floods without Enter, binary
// noise, endless telnet commands and a hang-up in the middle of a command. Each caller is seen
// off the way any caller who hangs up is, and the shared score file is left as it was.
#include <fcntl.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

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
};

std::string Repeated(const std::string& unit, size_t total) {
  std::string out;
  out.reserve(total + unit.size());
  while (out.size() < total) out += unit;
  return out;
}

// The door on one end of a socket pair (DOOR32.SYS comm type 2, handle 3), the sysop's screen
// on a pty, the test as the caller on the other end.
class HostileCallerTest : public ::testing::TestWithParam<HostileCaller> {
 protected:
  void SetUp() override {
    if (testing_support::DoorBinary().empty()) GTEST_SKIP() << "the twinclue program is not built";
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ASSERT_EQ(openpty(&local_master_, &local_slave_, nullptr, nullptr, &size), 0);
    local_ = std::make_unique<Terminal>(local_master_, true);
    session_.Watch(local_.get());
    folder_.WriteDoor32(2, 3);
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    caller_fd_ = fds[1];
    fcntl(caller_fd_, F_SETFL, fcntl(caller_fd_, F_GETFL) | O_NONBLOCK);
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

// The caller sees the opening screens, then sends the bytes and hangs up; the sysop sees the
// call end as a lost carrier, the door exits 0 within a few seconds and the score file is as
// it was.
TEST_P(HostileCallerTest, TheDoorSeesTheCallerOffAndKeepsTheScores) {
  ASSERT_TRUE(session_.WaitFor(*caller_, [](const Screen& s) {
    return Shows(s, "Do you want instructions");
  })) << caller_->screen().Text();
  SendAll(GetParam().bytes);
  close(caller_fd_);
  caller_fd_ = -1;
  ASSERT_TRUE(session_.WaitForEnd(door_, 15000)) << "still running after: " << GetParam().what;
  ASSERT_TRUE(WIFEXITED(door_.status())) << "status " << door_.status();
  EXPECT_EQ(WEXITSTATUS(door_.status()), 0);
  EXPECT_EQ(ReadWhole(folder_.path() / "TWINCLUE.SCR"), scores_before_);
}

std::string Iac(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out += static_cast<char>(b);
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Callers, HostileCallerTest,
    ::testing::Values(
        // A megabyte of one letter with no Enter: type-ahead never grows past the line's buffer.
        HostileCaller{"a megabyte without Enter", std::string(1024 * 1024, 'x')},
        // Binary noise, IACs and all, as keys.
        HostileCaller{"binary noise", Noise(512 * 1024)},
        // Nothing but telnet commands and negotiation: none of it reaches the game.
        HostileCaller{"endless IAC", Repeated(Iac({255, 241, 255, 253, 1, 255, 251, 3}), 1 << 20)},
        // Subnegotiations that never end: the parser's buffer is bounded.
        HostileCaller{"an endless subnegotiation", Iac({255, 250, 31}) + std::string(1 << 20, 'a')},
        // Hang-up in the middle of a command and of a subnegotiation.
        HostileCaller{"a hang-up mid-command", "n" + Iac({255, 250, 24, 0, 'x', 't', 255})}),
    [](const ::testing::TestParamInfo<HostileCaller>& param_info) {
      std::string name;
      for (const char* c = param_info.param.what; *c != '\0'; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)) != 0) name += *c;
      return name;
    });

}  // namespace
