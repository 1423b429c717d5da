// The caller on a serial line: the device chosen for a port, raw mode with the speed and
// framing as found and flow control as asked, the settings back at close, a hang-up where the
// device has no modem lines, the factory's choices, and the built program on a socat pty pair
// standing in for a modem line.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "hostkit/platform/line_factory.h"
#include "hostkit/platform/serial_line.h"
#include "tests/support/door_process.h"
#include "tests/support/fake_platform.h"

namespace {

namespace fs = std::filesystem;
using hostkit::platform::LineRequest;
using hostkit::platform::SerialLine;
using testing_support::DoorFolder;
using testing_support::DoorLaunch;
using testing_support::DoorProcess;
using testing_support::Screen;
using testing_support::Session;
using testing_support::Shows;
using testing_support::Terminal;

// PORTDEV for the scope of a test.
class PortDevice {
 public:
  explicit PortDevice(const char* value) {
    if (const char* old = getenv("PORTDEV")) saved_ = old, had_ = true;
    if (value != nullptr) {
      setenv("PORTDEV", value, 1);
    } else {
      unsetenv("PORTDEV");
    }
  }
  ~PortDevice() {
    if (had_) {
      setenv("PORTDEV", saved_.c_str(), 1);
    } else {
      unsetenv("PORTDEV");
    }
  }

 private:
  std::string saved_;
  bool had_ = false;
};

// A pty whose slave stands for the serial device and whose master is the caller's modem.
struct DevicePty {
  DevicePty() {
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return;
    device = ptsname(master);
    // A line as a board might leave it: 9600 baud, two stop bits, cooked. (A pty keeps 8 data
    // bits without parity whatever it is told.)
    termios board{};
    tcgetattr(slave, &board);
    cfsetispeed(&board, B9600);
    cfsetospeed(&board, B9600);
    board.c_cflag |= CSTOPB;
    tcsetattr(slave, TCSANOW, &board);
    tcgetattr(slave, &before);
  }
  ~DevicePty() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
  int master = -1;
  int slave = -1;
  std::string device;
  termios before{};
};

std::string Drain(SerialLine& line) {
  std::string got;
  while (line.DataWaiting()) got += static_cast<char>(line.ReadByte());
  return got;
}

TEST(SerialLine, ADeviceThatCannotBeOpenedOrIsNoTerminalIsRefusedWithTheReason) {
  std::string reason;
  EXPECT_EQ(SerialLine::Open("/nonexistent/ttyS9", 3, reason), nullptr);
  EXPECT_NE(reason.find("/nonexistent/ttyS9"), std::string::npos) << reason;
  reason.clear();
  EXPECT_EQ(SerialLine::Open("/dev/null", 3, reason), nullptr);
  EXPECT_NE(reason.find("not a terminal"), std::string::npos) << reason;
  // A descriptor the board handed over that is no terminal.
  const int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  reason.clear();
  EXPECT_EQ(SerialLine::Adopt(null_fd, 3, reason), nullptr);
  EXPECT_NE(reason.find("not a terminal"), std::string::npos) << reason;
  EXPECT_NE(fcntl(null_fd, F_GETFD), -1) << "a refused descriptor stays the board's";
  close(null_fd);
}

TEST(SerialLine, RawWhileOpenWithSpeedAndFramingAsFoundAndFlowControlAsAsked) {
  struct Case {
    int flow_control;
    bool xon_xoff;
    bool rts_cts;
  };
  for (const Case c :
       {Case{0, false, false}, Case{1, true, false}, Case{2, false, true}, Case{3, true, true}}) {
    SCOPED_TRACE(c.flow_control);
    DevicePty pty;
    ASSERT_GE(pty.slave, 0);
    std::string reason;
    auto line = SerialLine::Open(pty.device, c.flow_control, reason);
    ASSERT_NE(line, nullptr) << reason;
    termios open_settings{};
    ASSERT_EQ(tcgetattr(pty.slave, &open_settings), 0);
    EXPECT_EQ(open_settings.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(open_settings.c_iflag & (ICRNL | ISTRIP), 0u);
    EXPECT_EQ(open_settings.c_oflag & OPOST, 0u);
    EXPECT_EQ((open_settings.c_iflag & IXON) != 0, c.xon_xoff);
    EXPECT_EQ((open_settings.c_iflag & IXOFF) != 0, c.xon_xoff);
    EXPECT_EQ((open_settings.c_cflag & CRTSCTS) != 0, c.rts_cts);
    EXPECT_EQ(cfgetospeed(&open_settings), B9600);
    const tcflag_t framing = CSIZE | PARENB | PARODD | CSTOPB;
    EXPECT_EQ(open_settings.c_cflag & framing, pty.before.c_cflag & framing);
    EXPECT_NE(open_settings.c_cflag & CSTOPB, 0u);

    line->Close();
    termios after{};
    ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
    EXPECT_EQ(after.c_iflag, pty.before.c_iflag);
    EXPECT_EQ(after.c_oflag, pty.before.c_oflag);
    EXPECT_EQ(after.c_lflag, pty.before.c_lflag);
    EXPECT_EQ(after.c_cflag, pty.before.c_cflag);
  }
}

TEST(SerialLine, BytesPassBothWaysAsTheyAre) {
  DevicePty pty;
  ASSERT_GE(pty.slave, 0);
  std::string reason;
  auto line = SerialLine::Open(pty.device, 0, reason);
  ASSERT_NE(line, nullptr) << reason;
  const std::string sent = std::string("\r\n\xe9\0\x7f", 5);
  ASSERT_EQ(write(pty.master, sent.data(), sent.size()), 5);
  pollfd p{line->InputFd(), POLLIN, 0};
  ASSERT_GT(poll(&p, 1, 1000), 0);
  EXPECT_EQ(Drain(*line), sent);

  line->Send("AT\r\n\xff");
  char out[16];
  pollfd q{pty.master, POLLIN, 0};
  ASSERT_GT(poll(&q, 1, 1000), 0);
  EXPECT_EQ(std::string(out, static_cast<size_t>(read(pty.master, out, sizeof out))), "AT\r\n\xff");
}

TEST(SerialLine, ADeviceWithoutModemLinesLosesCarrierWhenItHangsUp) {
  DevicePty pty;
  ASSERT_GE(pty.slave, 0);
  std::string reason;
  auto line = SerialLine::Open(pty.device, 3, reason);
  ASSERT_NE(line, nullptr) << reason;
  // A pty has no modem lines: no DCD to read, no DTR to drop, no modem to command.
  EXPECT_FALSE(line->HasModem());
  line->SetDtr(false);
  line->SetRts(true);
  EXPECT_FALSE(line->CarrierLost());
  close(pty.master);
  pty.master = -1;
  EXPECT_FALSE(line->DataWaiting());
  EXPECT_TRUE(line->CarrierLost());
  EXPECT_EQ(line->InputFd(), -1);
  // Sending to a hung-up line stops at once.
  line->Send("+++AT\r\n");
  EXPECT_TRUE(line->CarrierLost());
}

// The modem hangs up behind keys the line holds already: carrier is lost at once, and the keys
// stay readable in their order.
TEST(SerialLine, AHangUpBehindKeysStillHeldIsCarrierLoss) {
  DevicePty pty;
  ASSERT_GE(pty.slave, 0);
  std::string reason;
  auto line = SerialLine::Open(pty.device, 0, reason);
  ASSERT_NE(line, nullptr) << reason;
  ASSERT_EQ(write(pty.master, "abc", 3), 3);
  pollfd p{pty.slave, POLLIN, 0};
  ASSERT_GT(poll(&p, 1, 1000), 0);
  ASSERT_TRUE(line->DataWaiting());
  EXPECT_EQ(line->ReadByte(), 'a');
  EXPECT_FALSE(line->CarrierLost());
  close(pty.master);
  pty.master = -1;
  EXPECT_TRUE(line->CarrierLost());
  EXPECT_EQ(Drain(*line), "bc");
}

TEST(SerialLine, AnAdoptedDescriptorGetsItsFlagsBackAndStaysOpen) {
  DevicePty pty;
  ASSERT_GE(pty.slave, 0);
  const int flags = fcntl(pty.slave, F_GETFL);
  std::string reason;
  auto line = SerialLine::Adopt(pty.slave, 0, reason);
  ASSERT_NE(line, nullptr) << reason;
  line->Close();
  EXPECT_EQ(fcntl(pty.slave, F_GETFL), flags);
  termios after{};
  EXPECT_EQ(tcgetattr(pty.slave, &after), 0);
  EXPECT_EQ(after.c_lflag, pty.before.c_lflag);
}

TEST(LineFactory, ThePortNamesTheDeviceUnlessPortdevDoes) {
  {
    PortDevice none(nullptr);
    EXPECT_EQ(hostkit::platform::SerialDeviceFor(1), "/dev/ttyS0");
    EXPECT_EQ(hostkit::platform::SerialDeviceFor(4), "/dev/ttyS3");
    EXPECT_EQ(hostkit::platform::SerialDeviceFor(0), "");
    EXPECT_EQ(hostkit::platform::SerialDeviceFor(5), "");
    EXPECT_EQ(hostkit::platform::SerialDeviceFor(0x3F8), "");
  }
  PortDevice named("/dev/ttyUSB0");
  EXPECT_EQ(hostkit::platform::SerialDeviceFor(2), "/dev/ttyUSB0");
}

TEST(LineFactory, OpensTheChosenTransportOrLeavesTheLineAsItWas) {
  testing_support::FakeCall call;
  auto& machine = call.call().platform;
  auto* before = machine.line.get();
  {
    PortDevice missing("/nonexistent/modem");
    LineRequest serial;
    serial.kind = LineRequest::Kind::kSerial;
    serial.com_port = 1;
    const auto opened = hostkit::platform::OpenLinuxLine(machine, serial);
    EXPECT_FALSE(opened.opened);
    EXPECT_NE(opened.reason.find("/nonexistent/modem"), std::string::npos) << opened.reason;
    EXPECT_EQ(machine.line.get(), before);
  }
  {
    LineRequest socket_request;
    socket_request.kind = LineRequest::Kind::kSocket;
    socket_request.fd = STDERR_FILENO;
    EXPECT_FALSE(hostkit::platform::OpenLinuxLine(machine, socket_request).opened);
    EXPECT_EQ(machine.line.get(), before);
  }
  {
    // A board's serial descriptor is taken over as it is.
    PortDevice none(nullptr);
    DevicePty pty;
    ASSERT_GE(pty.slave, 0);
    LineRequest inherited;
    inherited.kind = LineRequest::Kind::kSerial;
    inherited.fd = pty.slave;
    inherited.com_port = 1;
    ASSERT_TRUE(hostkit::platform::OpenLinuxLine(machine, inherited).opened);
    EXPECT_EQ(machine.line->InputFd(), pty.slave);
    machine.line->Close();
  }
}

// The built program on one side of a socat pty pair (PORTDEV), the test as the caller's
// terminal on the other; the sysop's screen is a pty of its own.
class SerialDoor : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing_support::DoorBinary().empty()) GTEST_SKIP() << "the twinclue program is not built";
    if (system("command -v socat >/dev/null 2>&1") != 0) GTEST_SKIP() << "socat is not installed";
    ASSERT_TRUE(testing_support::OpenPty(&local_master_, &local_slave_));
    local_ = std::make_unique<Terminal>(local_master_, true);
    session_.Watch(local_.get());
    // Comm type 1 with no descriptor: the door opens the device itself.
    folder_.WriteDoor32(1, -1);
  }

  void TearDown() override {
    StopSocat();
    for (int fd : {local_master_, local_slave_, caller_fd_})
      if (fd >= 0) close(fd);
  }

  // Two linked ptys: the door's device and the caller's.
  void StartSocat() {
    door_device_ = folder_.path() / "modem";
    caller_device_ = folder_.path() / "caller";
    socat_pid_ = fork();
    ASSERT_GE(socat_pid_, 0);
    if (socat_pid_ == 0) {
      const std::string a = "PTY,rawer,link=" + door_device_.string();
      const std::string b = "PTY,rawer,link=" + caller_device_.string();
      execlp("socat", "socat", a.c_str(), b.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 500 && !(fs::exists(door_device_) && fs::exists(caller_device_)); ++i)
      usleep(10000);
    ASSERT_TRUE(fs::exists(door_device_) && fs::exists(caller_device_));
    caller_fd_ = open(caller_device_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(caller_fd_, 0);
    caller_ = std::make_unique<Terminal>(caller_fd_, false);
    session_.Watch(caller_.get());
  }

  // The line goes dead: the caller's modem and its pty pair are gone.
  void StopSocat() {
    if (socat_pid_ <= 0) return;
    kill(socat_pid_, SIGKILL);
    waitpid(socat_pid_, nullptr, 0);
    socat_pid_ = -1;
  }

  void StartDoor(const std::string& device) {
    DoorLaunch launch;
    launch.args = {"TWINCLUE.CFG"};
    launch.environment = {{"PORTDEV", device}};
    launch.stdin_fd = local_slave_;
    launch.stdout_fd = local_slave_;
    launch.controlling_tty = local_slave_;
    door_.Start(launch, folder_.path());
  }

  void ExpectEndedWell() {
    ASSERT_TRUE(session_.WaitForEnd(door_)) << "still running:\n" << local_->screen().Text();
    ASSERT_TRUE(WIFEXITED(door_.status())) << door_.status();
    EXPECT_EQ(WEXITSTATUS(door_.status()), 0);
  }

  DoorFolder folder_{"DOOR32.SYS"};
  Session session_;
  DoorProcess door_;
  fs::path door_device_;
  fs::path caller_device_;
  pid_t socat_pid_ = -1;
  int caller_fd_ = -1;
  int local_master_ = -1;
  int local_slave_ = -1;
  std::unique_ptr<Terminal> local_;
  std::unique_ptr<Terminal> caller_;
};

TEST_F(SerialDoor, ASocatPtyPairPlaysAPuzzleToTheEnd) {
  ASSERT_NO_FATAL_FAILURE(StartSocat());
  StartDoor(door_device_.string());
  ASSERT_TRUE(testing_support::PlayOnePuzzle(session_, *caller_, folder_));
  ExpectEndedWell();
  EXPECT_NE(caller_->received().find("T W I N"), std::string::npos);
}

TEST_F(SerialDoor, ALineThatGoesDeadDuringAPauseEndsTheCall) {
  ASSERT_NO_FATAL_FAILURE(StartSocat());
  StartDoor(door_device_.string());
  ASSERT_TRUE(session_.WaitFor(*caller_, [](const Screen& s) {
    return Shows(s, "Do you want instructions");
  })) << caller_->screen().Text();
  StopSocat();
  ExpectEndedWell();
  EXPECT_NE(local_->received().find("Carrier Lost!"), std::string::npos);
  // No modem on the other side: no modem commands were sent into the dead line.
  EXPECT_EQ(caller_->received().find("+++AT"), std::string::npos);
}

TEST_F(SerialDoor, ALineThatGoesDeadDuringTheClosingScreenEndsTheCall) {
  ASSERT_NO_FATAL_FAILURE(StartSocat());
  StartDoor(door_device_.string());
  ASSERT_TRUE(testing_support::ReachFirstPuzzle(session_, *caller_));
  ASSERT_TRUE(session_.TypeUntil(*caller_, "q\r", [](const Screen& s) {
    return Shows(s, "play again");
  })) << caller_->screen().Text();
  ASSERT_TRUE(session_.TypeUntil(*caller_, "n\r", [](const Screen& s) {
    return Shows(s, "T W I N");
  })) << caller_->screen().Text();
  StopSocat();
  ExpectEndedWell();
  EXPECT_NE(local_->received().find("Carrier Lost!"), std::string::npos);
}

TEST_F(SerialDoor, ADeviceThatCannotBeOpenedIsReportedAndLogged) {
  StartDoor((folder_.path() / "no-such-modem").string());
  ExpectEndedWell();
  EXPECT_NE(local_->received().find("Error 68 in Line 60960"), std::string::npos)
      << local_->received();
  std::ifstream log(folder_.path() / "HOSTKIT.ERR");
  std::stringstream logged;
  logged << log.rdbuf();
  EXPECT_NE(logged.str().find("HOSTKIT Error 68 in Line 60960"), std::string::npos) << logged.str();
}

}  // namespace
