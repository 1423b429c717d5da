// The door's waits through the built program on a socket: a signal that comes while the door
// sleeps waiting for a key ends the call at once, and a caller who never takes a byte cannot
// keep the door past its time limit, whether or not the caller closes its sending side.
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/door_process.h"

namespace {

using testing_support::DoorFolder;
using testing_support::DoorLaunch;
using testing_support::DoorProcess;
using testing_support::Screen;
using testing_support::Session;
using testing_support::Shows;
using testing_support::Terminal;
using SteadyClock = std::chrono::steady_clock;

double MillisSince(SteadyClock::time_point since) {
  return std::chrono::duration<double, std::milli>(SteadyClock::now() - since).count();
}

// The door on one end of a socket pair, the sysop's screen on a pty, the test as the caller.
// words are the command words after TWINCLUE.CFG; an empty list reads DOOR32.SYS.
class SocketDoor {
 public:
  SocketDoor(std::vector<std::string> words, int door_send_buffer = 0) {
    if (!testing_support::OpenPty(&local_master_, &local_slave_)) return;
    local_ = std::make_unique<Terminal>(local_master_, true);
    session_.Watch(local_.get());
    folder_.WriteDoor32(2, 3);
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return;
    caller_fd_ = fds[1];
    if (door_send_buffer > 0)
      setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &door_send_buffer, sizeof door_send_buffer);
    DoorLaunch launch;
    launch.args = {"TWINCLUE.CFG"};
    launch.args.insert(launch.args.end(), words.begin(), words.end());
    launch.stdin_fd = local_slave_;
    launch.stdout_fd = local_slave_;
    launch.controlling_tty = local_slave_;
    launch.handed_over = {{fds[0], 3}};
    started_ = SteadyClock::now();
    door_.Start(launch, folder_.path());
    close(fds[0]);
  }
  ~SocketDoor() {
    for (int fd : {local_master_, local_slave_, caller_fd_})
      if (fd >= 0) close(fd);
  }

  DoorProcess& door() { return door_; }
  Session& session() { return session_; }
  // From now on only the sysop's screen is read.
  void StopReadingTheCaller() {
    session_ = Session();
    session_.Watch(local_.get());
  }
  int caller_fd() const { return caller_fd_; }
  SteadyClock::time_point started() const { return started_; }

 private:
  DoorFolder folder_{"DOOR32.SYS"};
  Session session_;
  DoorProcess door_;
  int local_master_ = -1;
  int local_slave_ = -1;
  int caller_fd_ = -1;
  std::unique_ptr<Terminal> local_;
  SteadyClock::time_point started_;
};

// The door with STDIO on a pty it has as its controlling terminal, the test as the caller on
// the pty's other side.
class PtyDoor {
 public:
  explicit PtyDoor(std::vector<std::string> words) {
    if (!testing_support::OpenPty(&caller_fd_, &door_side_)) return;
    DoorLaunch launch;
    launch.args = {"TWINCLUE.CFG"};
    launch.args.insert(launch.args.end(), words.begin(), words.end());
    launch.stdin_fd = door_side_;
    launch.stdout_fd = door_side_;
    launch.controlling_tty = door_side_;
    started_ = SteadyClock::now();
    door_.Start(launch, folder_.path());
    close(door_side_);
    door_side_ = -1;
  }
  ~PtyDoor() {
    if (caller_fd_ >= 0) close(caller_fd_);
  }

  DoorProcess& door() { return door_; }
  int caller_fd() const { return caller_fd_; }
  SteadyClock::time_point started() const { return started_; }

 private:
  DoorFolder folder_{"DOOR32.SYS"};
  DoorProcess door_;
  int caller_fd_ = -1;
  int door_side_ = -1;
  SteadyClock::time_point started_;
};

class CallWaits : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing_support::DoorBinary().empty()) GTEST_SKIP() << "the twinclue program is not built";
  }
};

// The door asleep at its first question for a second and a half; then the board's signal.
// SIGHUP (the caller has gone) ends the door; SIGTERM starts the closing screen. The test
// allows a generous bound on a busy machine and prints what it took.
TEST_F(CallWaits, ASignalDuringTheLongSleepEndsTheCallAtOnce) {
  for (int signal_number : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(signal_number == SIGHUP ? "SIGHUP" : "SIGTERM");
    SocketDoor run({});
    Terminal caller(run.caller_fd(), false);
    run.session().Watch(&caller);
    ASSERT_TRUE(run.session().WaitFor(
        caller, [](const Screen& s) { return Shows(s, "Do you want instructions"); }));
    run.session().Pump(1500);
    const size_t before = caller.received().size();
    const auto signalled = SteadyClock::now();
    kill(run.door().pid(), signal_number);
    double millis = -1;
    if (signal_number == SIGHUP) {
      while (!run.door().Reap() && MillisSince(signalled) < 5000) usleep(100);
      if (!run.door().Running()) millis = MillisSince(signalled);
    } else {
      while (caller.received().size() == before && MillisSince(signalled) < 5000) {
        caller.Take();
        usleep(100);
      }
      if (caller.received().size() > before) millis = MillisSince(signalled);
      EXPECT_TRUE(run.session().WaitForEnd(run.door(), 10000));
    }
    std::printf("%s during the long sleep: %s after %.2f ms\n",
                signal_number == SIGHUP ? "SIGHUP" : "SIGTERM",
                signal_number == SIGHUP ? "the door ended" : "the closing screen began", millis);
    ASSERT_GE(millis, 0);
    EXPECT_LT(millis, 500);
  }
}

// A caller whose screen takes nothing: the door's pages fill the connection, and the call
// still ends with its time limit (65 seconds, the end below one minute at 6 s), the door
// dropping the line after a short grace instead of waiting to say goodbye. With a half-close
// the door sees the caller gone as soon as it looks at the connection.
TEST_F(CallWaits, ACallerWhoNeverReadsCannotHoldTheDoorPastItsTimeLimit) {
  for (bool half_close : {false, true}) {
    SCOPED_TRACE(half_close ? "half-closed" : "open");
    // No drop file: the command line gives the socket, a remote port and 65 seconds.
    SocketDoor run({"LOCAL", "PORT:1", "SOCKET:3", "SECS:65", "NAME:ROBIN"}, 4096);
    const int caller = run.caller_fd();
    // The first question is read; after it, instructions and page after page of them, one key
    // every 100 ms, and never another byte read.
    Terminal screen(caller, false);
    run.session().Watch(&screen);
    ASSERT_TRUE(run.session().WaitFor(
        screen, [](const Screen& s) { return Shows(s, "Do you want instructions"); }));
    run.StopReadingTheCaller();
    ASSERT_EQ(send(caller, "Y\r", 2, MSG_NOSIGNAL), 2);
    for (int i = 0; i < 30 && run.door().Running(); ++i) {
      run.session().Pump(100);
      const char key = i % 2 == 0 ? '3' : '7';
      if (send(caller, &key, 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1) break;
      run.door().Reap();
    }
    if (half_close) shutdown(caller, SHUT_WR);
    ASSERT_TRUE(run.session().WaitForEnd(run.door(), 30000));
    const double seconds = MillisSince(run.started()) / 1000;
    std::printf("a caller who never reads (%s): the door ended %.1f s after its start\n",
                half_close ? "half-closed" : "open", seconds);
    // The time limit ends the call 6 seconds in; 5 more at most.
    EXPECT_LT(seconds, 11);
    ASSERT_TRUE(WIFEXITED(run.door().status()));
    EXPECT_EQ(WEXITSTATUS(run.door().status()), 0);
  }
}

// The same caller on a pty: the door's writes to a full terminal are waited on as to a full
// socket, and the time limit still ends the call.
TEST_F(CallWaits, ACallerWhoNeverReadsThePtyCannotHoldTheDoorPastItsTimeLimit) {
  PtyDoor run({"LOCAL", "PORT:1", "STDIO", "SECS:65", "NAME:ROBIN"});
  const int caller = run.caller_fd();
  Terminal screen(caller, false);
  Session session;
  session.Watch(&screen);
  ASSERT_TRUE(session.WaitFor(
      screen, [](const Screen& s) { return Shows(s, "Do you want instructions"); }));
  ASSERT_EQ(write(caller, "Y\r", 2), 2);
  // Pages in a burst, far more than the terminal holds; never another byte read.
  for (int i = 0; i < 40 && run.door().Running(); ++i) {
    usleep(50'000);
    const std::string keys(8, i % 2 == 0 ? '3' : '7');
    if (write(caller, keys.data(), keys.size()) <= 0) break;
    run.door().Reap();
  }
  while (!run.door().Reap() && MillisSince(run.started()) < 30000) usleep(10'000);
  const double seconds = MillisSince(run.started()) / 1000;
  std::printf("a caller who never reads the pty: the door ended %.1f s after its start\n", seconds);
  ASSERT_FALSE(run.door().Running());
  EXPECT_LT(seconds, 11);
  ASSERT_TRUE(WIFEXITED(run.door().status()));
  EXPECT_EQ(WEXITSTATUS(run.door().status()), 0);
}

}  // namespace
