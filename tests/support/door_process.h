// The built program run as a board runs it, for the tests that play it over real transports:
// a play folder with the sample files and a drop file, the door as a child process with the
// descriptors a board would give it, and the terminals on which a person sees its screens.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/screen.h"

namespace testing_support {

// The twinclue program beside the test programs' folder, empty when it has not been built.
std::string DoorBinary();

// A folder of its own for one door run: the sample files, the database the build made (or the
// sample one), and TWINCLUE.CFG naming the drop file. Removed at the end.
class DoorFolder {
 public:
  struct Empty {};
  explicit DoorFolder(const std::string& drop_file_name = "DOOR32.SYS");
  // An empty folder of its own, for a test that fills it the way a sysop would.
  explicit DoorFolder(Empty);
  ~DoorFolder();
  DoorFolder(const DoorFolder&) = delete;
  DoorFolder& operator=(const DoorFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // DOOR32.SYS: comm type (0 local, 1 serial, 2 telnet), handle, an ANSI caller with an hour.
  void WriteDoor32(int comm_type, int handle) const;
  // The hidden half of the puzzle whose record number the caller's row 14 shows; the first pass
  // hides what follows the first blank of the record.
  std::string AnswerFor(const Screen& screen) const;

 private:
  std::filesystem::path path_;
};

// How the board starts the door.
struct DoorLaunch {
  // The program the board starts, such as a start script; the built door when empty.
  std::string program;
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> environment;
  // Variables the door must not find (LIB is set to the folder otherwise).
  std::vector<std::string> unset;
  // Standard descriptors of the door; -1 gives /dev/null.
  int stdin_fd = -1;
  int stdout_fd = -1;
  int stderr_fd = -1;
  // The door leads a session of its own; with controlling_tty set, that terminal controls it.
  int controlling_tty = -1;
  // Descriptors handed over: (descriptor here, number in the door).
  std::vector<std::pair<int, int>> handed_over;
  // The door stops at its exec for the thread that started it to trace (the measurements
  // count its system calls).
  bool traced = false;
  // A test run as root starts the door as this user and group instead, as a board runs its
  // doors as its own user; -1 keeps the test's own.
  uid_t user = static_cast<uid_t>(-1);
  gid_t group = static_cast<gid_t>(-1);
};

// One door run. A door still running when the object goes is killed.
class DoorProcess {
 public:
  DoorProcess() = default;
  ~DoorProcess();
  DoorProcess(const DoorProcess&) = delete;
  DoorProcess& operator=(const DoorProcess&) = delete;

  void Start(const DoorLaunch& launch, const std::filesystem::path& folder);
  pid_t pid() const { return pid_; }
  bool Running() const { return pid_ > 0; }
  // Collects the door's end without waiting; true once it has ended.
  bool Reap();
  int status() const { return status_; }
  // CPU time the door used, user and system, once it has ended.
  double cpu_seconds() const { return cpu_seconds_; }
  // The end of a door that its tracer collected.
  void Ended(int status) {
    pid_ = -1;
    status_ = status;
  }

 private:
  pid_t pid_ = -1;
  int status_ = 0;
  double cpu_seconds_ = 0;
};

// One side's screen: what arrives on a descriptor, shown by a terminal emulator.
class Terminal {
 public:
  Terminal(int fd, bool utf8, int rows = 25, int columns = 80)
      : fd_(fd), screen_(rows, columns, utf8) {}
  int fd() const { return fd_; }
  const Screen& screen() const { return screen_; }
  const std::string& received() const { return received_; }
  bool ended() const { return ended_; }
  // Takes what has arrived; false once the descriptor has nothing more to give.
  bool Take();

 private:
  int fd_;
  Screen screen_;
  std::string received_;
  bool ended_ = false;
};

using ScreenTest = std::function<bool(const Screen&)>;

// The terminals of one run, kept drained while the test waits, so that the door never blocks
// on a full terminal. Every wait has a limit: a door that stops answering fails the test.
class Session {
 public:
  void Watch(Terminal* terminal) { terminals_.push_back(terminal); }
  // Takes what arrives on every terminal, waiting up to wait_ms for the first byte.
  void Pump(int wait_ms);
  bool WaitFor(const Terminal& terminal, const ScreenTest& wanted, int limit_ms = 10000);
  // Types keys once the door is ready for them; a key typed in the instant before the door
  // flushes its type-ahead is lost, so it is typed again until the screen answers.
  bool TypeUntil(Terminal& terminal, const std::string& keys, const ScreenTest& answered);
  // Waits for the door to end while draining the terminals.
  bool WaitForEnd(DoorProcess& door, int limit_ms = 15000);

 private:
  std::vector<Terminal*> terminals_;
};

// A pty of rows x columns, the terminal of a board's node or of the sysop; false when the
// system has none to give.
bool OpenPty(int* master, int* slave, int rows = 25, int columns = 80);

// A connected pair of stream sockets, as a telnet board hands the door its caller: the door's
// end, and the caller's end, which does not block the test's reads.
bool OpenCallerSocket(int* door_end, int* caller_end);

// The whole contents of a file, empty when it cannot be read.
std::string ReadWhole(const std::filesystem::path& path);

// Bytes of repeatable noise, every value from 0 to 255 among them.
std::string Noise(size_t total);

// The caller waits at the guess prompt under a fresh puzzle (with or without a hint).
bool AtGuess(const Screen& screen);
bool Shows(const Screen& screen, const std::string& text);

// Plays the game as a caller would: no instructions, the puzzle answered right, quit, no other
// game. Returns when the door has been told to end; mid_line runs at the guess prompt after
// the first letter of the answer, as something that happens mid-line.
testing::AssertionResult PlayOnePuzzle(Session& session, Terminal& caller, const DoorFolder& folder,
                                       const std::function<void()>& mid_line = {});

// Reaches the puzzle's guess prompt: the caller declines the instructions.
testing::AssertionResult ReachFirstPuzzle(Session& session, Terminal& caller);

}  // namespace testing_support
