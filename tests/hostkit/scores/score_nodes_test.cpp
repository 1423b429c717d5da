// The shared score file under several nodes and crashes, with real processes: eight nodes
// recording games at once end with the table the same games give one after another, while
// readers never see a torn file; and a write stopped or failed at any step leaves every file
// either as it was or as it was to become.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hostkit/failure.h"
#include "hostkit/score_state.h"
#include "hostkit/scores/record_game.h"
#include "hostkit/scores/score_file.h"
#include "hostkit/util/strings.h"
#include "tests/support/score_fixture.h"

namespace {

namespace fs = std::filesystem;
using testing_support::FileBytes;
using testing_support::WriteBytes;

constexpr int kNodes = 8;
constexpr int kGamesPerNode = 20;
constexpr int kReaders = 2;

// Runs the body in a child process and ends the child with its result, without running
// anything of the parent's on the way out.
pid_t Spawn(const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    int code = 99;
    try {
      code = body();
    } catch (...) {
      code = 98;
    }
    _exit(code);
  }
  return pid;
}

// The child's exit status, or 128 + the signal that ended it.
int Wait(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The call of one node: the game's settings, the score file and bulletins in the working
// folder, the test's prompt-text file.
class NodeCall {
 public:
  NodeCall(const std::string& prompt_path, const std::string& name) {
    testing_support::SetUpScoreGame(call_, {.score_path = "TWINCLUE.SCR",
                                            .leader_path = "TWINCLUE.LDR",
                                            .prompt_path = prompt_path,
                                            .user = name});
    testing_support::WaitForOtherNodesInRealTime(call_, "TWINCLUE.SCR.LCK");
  }
  testing_support::FakeCall& call() { return call_; }

 private:
  testing_support::FakeCall call_;
};

// A node's games: its best is one game worth more than any other node's best below it, so the
// final ranking does not depend on which node's games came first.
double GameScore(int node, int game) {
  if (game == kGamesPerNode / 2) return 1000 + 10 * node;
  return ((game * 37 + node * 11) % 97) * 10;
}

// One node's whole session in the folder: start-up's load, then every game recorded.
int PlayNode(const std::string& folder, const std::string& prompt_path, int node) {
  if (chdir(folder.c_str()) != 0) return 10;
  NodeCall node_call(prompt_path, "NODE " + std::to_string(node));
  auto& door = node_call.call().call();
  hostkit::LoadCallerScore();
  for (int game = 0; game < kGamesPerNode; ++game) {
    door.result.score = GameScore(node, game);
    door.result.extra_values[0] = hostkit::util::SignedNumberText(game);
    door.result.extra_values[1] = hostkit::util::SignedNumberText(node);
    node_call.call().line().Receive("N\r", 1);
    hostkit::RecordGameScore();
    node_call.call().line().ClearSent();
    node_call.call().console().ClearOutput();
  }
  return 0;
}

// A file as a writer leaves it: twenty lines with CR LF, the sample's line 1 start and footer.
bool Whole(const std::string& bytes, const std::string& footer) {
  size_t lines = 0;
  for (size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2))
    ++lines;
  return lines == 20 && bytes.starts_with(" 1, 1, 0, 2,") && bytes.ends_with(footer + "\r\n");
}

// Reads the file until told to stop, without a lock and through the door's own locked read in
// turn. 0: every read whole; 2: a torn file seen; 3: no read made; 4: the door's read failed.
int ReadUntilStopped(const std::string& folder, const std::string& prompt_path,
                     const std::string& footer) {
  if (chdir(folder.c_str()) != 0) return 10;
  NodeCall reader(prompt_path, "READER");
  long reads = 0;
  while (access("STOP", F_OK) != 0) {
    if (!Whole(FileBytes("TWINCLUE.SCR"), footer)) return 2;
    try {
      hostkit::ReadScoreFile("TWINCLUE.SCR");
    } catch (const hostkit::DoorFailure&) {
      return 4;
    }
    ++reads;
  }
  return reads > 0 ? 0 : 3;
}

std::string LastLine(const std::string& bytes) {
  const std::string body = bytes.substr(0, bytes.size() - 2);
  return body.substr(body.rfind("\r\n") + 2);
}

class SharedScoreFile : public ::testing::Test {
 protected:
  // A folder under the fixture's with the sample score file in it.
  std::string NewFolder(const std::string& name) {
    const std::string folder = fixture.dir() + "/" + name;
    fs::create_directory(folder);
    WriteBytes(folder + "/TWINCLUE.SCR", sample);
    return folder;
  }

  testing_support::ScoreFixture fixture;
  const std::string sample = FileBytes(TWINCLUE_SOURCE_DIR "/data/TWINCLUE.SCR");
};

TEST_F(SharedScoreFile, EightNodesAtOnceGiveTheTableOfTheSameGamesOneAfterAnother) {
  ASSERT_FALSE(sample.empty());
  const std::string footer = LastLine(sample);
  const std::string prompts = fixture.prompts.prompt_path();

  const std::string together = NewFolder("together");
  std::vector<pid_t> readers;
  for (int r = 0; r < kReaders; ++r)
    readers.push_back(Spawn([&] { return ReadUntilStopped(together, prompts, footer); }));
  std::vector<pid_t> nodes;
  for (int node = 1; node <= kNodes; ++node)
    nodes.push_back(Spawn([&, node] { return PlayNode(together, prompts, node); }));
  for (pid_t pid : nodes) EXPECT_EQ(Wait(pid), 0);
  WriteBytes(together + "/STOP", "");
  for (pid_t pid : readers) EXPECT_EQ(Wait(pid), 0) << "0 whole, 2 torn, 3 no reads";

  const std::string in_turn = NewFolder("in-turn");
  for (int node = 1; node <= kNodes; ++node)
    EXPECT_EQ(Wait(Spawn([&, node] { return PlayNode(in_turn, prompts, node); })), 0);

  const std::string result = FileBytes(together + "/TWINCLUE.SCR");
  EXPECT_EQ(result, FileBytes(in_turn + "/TWINCLUE.SCR"));
  // Every node kept one entry with all its games counted, best first.
  hostkit::ReadScoreFile(together + "/TWINCLUE.SCR");
  const auto& scores = fixture.scores();
  EXPECT_EQ(scores.ScoreEntryCount, kNodes);
  for (int row = 1; row <= kNodes; ++row) {
    const int node = kNodes + 1 - row;
    EXPECT_EQ(hostkit::util::GetField(scores.ScoreTable[row], ",", 2),
              "NODE " + std::to_string(node));
    EXPECT_EQ(hostkit::util::GetField(scores.ScoreTable[row], ",", 1),
              std::to_string(1000 + 10 * node));
    EXPECT_EQ(hostkit::util::GetField(scores.ScoreTable[row], ",", 9),
              std::to_string(kGamesPerNode));
  }
}

// The three files a game's merge writes.
struct Files {
  std::string score;
  std::string plain;
  std::string coded;
  bool operator==(const Files&) const = default;
};

Files FilesIn(const std::string& folder) {
  return {FileBytes(folder + "/TWINCLUE.SCR"), FileBytes(folder + "/TWINBULL.TXT"),
          FileBytes(folder + "/TWINBULL.CLR")};
}

class InterruptedWrite : public SharedScoreFile {
 protected:
  void SetUp() override {
    ASSERT_FALSE(sample.empty());
    // No time of day in the bulletins, so that every run writes the same bytes.
    fixture.prompts.SetLine(32, "Scores of @DATE@");
  }

  // A folder with the files as they stand before the game.
  std::string OldFolder(const std::string& name) {
    const std::string folder = NewFolder(name);
    WriteBytes(folder + "/TWINBULL.TXT", "old plain bulletin\r\n");
    WriteBytes(folder + "/TWINBULL.CLR", "old coded bulletin\r\n");
    return folder;
  }

  // One game's merge in the folder, on a node's call; the hook sees every step of the file
  // layer. The call stays current after a failure, for what the test does next.
  int Merge(const std::string& folder, const std::function<void(hostkit::FileStep)>& hook) {
    if (chdir(folder.c_str()) != 0) return 10;
    node = std::make_unique<NodeCall>(fixture.prompts.prompt_path(), "JOHN DOE");
    node->call().call().result.score = 50;
    hostkit::Scores().files.at_step = hook;
    hostkit::StoreGameResult();
    return 0;
  }

  // The steps of one merge, and the files it leaves.
  void Reference(int& steps, Files& after) {
    const std::string folder = OldFolder("reference");
    before = FilesIn(folder);
    ASSERT_EQ(Wait(Spawn([&] {
                const int code = Merge(folder, [&](hostkit::FileStep) { ++steps; });
                WriteBytes(folder + "/STEPS", std::to_string(steps));
                return code;
              })),
              0);
    steps = std::stoi(FileBytes(folder + "/STEPS"));
    after = FilesIn(folder);
    ASSERT_NE(after.score, before.score);
    ASSERT_NE(after.plain, before.plain);
  }

  // Each file as it was or as it was to become.
  void ExpectOldOrNew(const Files& seen, const Files& after, int step) {
    EXPECT_TRUE(seen.score == before.score || seen.score == after.score) << "step " << step;
    EXPECT_TRUE(seen.plain == before.plain || seen.plain == after.plain) << "step " << step;
    EXPECT_TRUE(seen.coded == before.coded || seen.coded == after.coded) << "step " << step;
  }

  Files before;
  std::unique_ptr<NodeCall> node;
};

TEST_F(InterruptedWrite, ProcessDyingAtAnyStepLeavesOldOrNewFilesAndNoLock) {
  int steps = 0;
  Files after;
  Reference(steps, after);
  ASSERT_GT(steps, 20);
  bool saw_old = false;
  bool saw_new = false;
  for (int step = 1; step <= steps; ++step) {
    const std::string folder = OldFolder("crash-" + std::to_string(step));
    int reached = 0;
    EXPECT_EQ(Wait(Spawn([&] {
                return Merge(folder, [&](hostkit::FileStep) {
                  if (++reached == step) _exit(0);  // the machine stops here
                });
              })),
              0);
    const Files seen = FilesIn(folder);
    ExpectOldOrNew(seen, after, step);
    saw_old = saw_old || seen.score == before.score;
    saw_new = saw_new || seen.score == after.score;
    // The lock died with the process: the next game's merge goes through.
    EXPECT_EQ(Wait(Spawn([&] { return Merge(folder, nullptr); })), 0) << "step " << step;
  }
  EXPECT_TRUE(saw_old);
  EXPECT_TRUE(saw_new);
}

TEST_F(InterruptedWrite, FailingDiskAtAnyStepLeavesOldOrNewFilesNoTemporaryFileAndNoLock) {
  int steps = 0;
  Files after;
  Reference(steps, after);
  for (int step = 1; step <= steps; ++step) {
    const std::string folder = OldFolder("fail-" + std::to_string(step));
    const int code = Wait(Spawn([&] {
      int reached = 0;
      try {
        Merge(folder, [&](hostkit::FileStep) {
          if (++reached == step) throw hostkit::DoorFailure{hostkit::kErrDeviceIo, 61999};
        });
      } catch (const hostkit::DoorFailure& failure) {
        if (failure.error_number != hostkit::kErrDeviceIo) return 3;
        // In the same process: a lock left behind would hold this merge for ever.
        hostkit::Scores().files.at_step = nullptr;
        hostkit::StoreGameResult();
        return 0;
      }
      return 2;
    }));
    EXPECT_EQ(code, 0) << "step " << step << " (2: no failure, 3: another failure)";
    for (const auto& entry : fs::directory_iterator(folder))
      EXPECT_NE(entry.path().extension(), ".tmp") << "step " << step << ": " << entry.path();
  }
  // What a failure leaves, before anything runs again.
  for (int step = 1; step <= steps; ++step) {
    const std::string folder = OldFolder("failed-" + std::to_string(step));
    EXPECT_EQ(Wait(Spawn([&] {
                int reached = 0;
                try {
                  Merge(folder, [&](hostkit::FileStep) {
                    if (++reached == step) throw hostkit::DoorFailure{hostkit::kErrDiskFull, 61999};
                  });
                } catch (const hostkit::DoorFailure&) {
                  return 0;
                }
                return 2;
              })),
              0);
    ExpectOldOrNew(FilesIn(folder), after, step);
  }
}

// Waits for the child up to the limit; -1 when it is still running.
int WaitAtMost(pid_t pid, int limit_ms) {
  for (int waited = 0; waited < limit_ms; waited += 10) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    usleep(10000);
  }
  return -1;
}

TEST_F(InterruptedWrite, BulletinsShowTheTableEvenWhenAnotherNodeRecordsRightAfterIt) {
  const std::string folder = OldFolder("between");
  // The first node stops for as long as the test says once its table is in the file's place.
  const pid_t first = Spawn([&] {
    bool paused = false;
    return Merge(folder, [&](hostkit::FileStep) {
      if (paused || FileBytes(folder + "/TWINCLUE.SCR").find("JOHN DOE") == std::string::npos)
        return;
      paused = true;
      WriteBytes(folder + "/PAUSED", "");
      while (access((folder + "/GO").c_str(), F_OK) != 0) usleep(1000);
    });
  });
  for (int waited = 0; access((folder + "/PAUSED").c_str(), F_OK) != 0 && waited < 10000;
       waited += 5)
    usleep(5000);
  ASSERT_EQ(access((folder + "/PAUSED").c_str(), F_OK), 0);
  // Meanwhile a second node records its game.
  const pid_t second = Spawn([&] {
    if (chdir(folder.c_str()) != 0) return 10;
    NodeCall other(fixture.prompts.prompt_path(), "JANE ROE");
    other.call().call().result.score = 70;
    hostkit::StoreGameResult();
    return 0;
  });
  const int second_done = WaitAtMost(second, 5000);
  WriteBytes(folder + "/GO", "");
  EXPECT_EQ(Wait(first), 0);
  if (second_done < 0) {
    EXPECT_EQ(Wait(second), 0);
  } else {
    EXPECT_EQ(second_done, 0);
  }

  // Both games are in the table, and both bulletins show that table.
  const Files seen = FilesIn(folder);
  for (const char* name : {"JOHN DOE", "JANE ROE"}) {
    EXPECT_NE(seen.score.find(name), std::string::npos) << name;
    EXPECT_NE(seen.plain.find(name), std::string::npos) << name << "\n" << seen.plain;
    EXPECT_NE(seen.coded.find(name), std::string::npos) << name << "\n" << seen.coded;
  }
}

}  // namespace
