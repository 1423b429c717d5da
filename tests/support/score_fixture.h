// Score tables for tests: a fake remote call with the game's score settings, a prompt-text file,
// and a score file in the fixture's folder, written from rows the test gives.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hostkit/call.h"
#include "hostkit/score_state.h"
#include "tests/support/fake_platform.h"
#include "tests/support/prompt_fixture.h"

namespace testing_support {

// A record as the table holds it: score, name, two extra values, spare number 1, no file name,
// games played and date.
inline std::string Rec(const std::string& score, const std::string& name,
                       const std::string& extra1 = " 1", const std::string& extra2 = " 2",
                       int plays = 1, const std::string& date = "01-02-1994") {
  return score + "," + name + "," + extra1 + "," + extra2 + ",,,1,," + std::to_string(plays) + "," +
         date;
}

// The placeholder record of a new score file and of the spare row.
inline const std::string kPlaceholder = "0,Nobody yet,0,0,,,1,,0,01-01-1980";

// The texts of a score file beside its rows.
struct ScoreFileTexts {
  std::string line1 = " 1, 1, 0, 2, 0, 0, 0,note";
  std::string plain_bulletin;
  std::string coded_bulletin;
  std::string previous_leader = Rec("90", "OLD KING");
  std::string title = "TITLE";
  std::string header1 = "HEADING ONE";
  std::string header2 = "HEADING TWO";
  std::string footer = "FOOTER";
};

// The bytes of a score file: the texts, the rows given and placeholders up to 12 rows.
inline std::string ScoreFileBytes(const ScoreFileTexts& texts, std::vector<std::string> rows) {
  rows.resize(12, kPlaceholder);
  std::string bytes;
  for (const auto& line : {texts.line1, texts.plain_bulletin, texts.coded_bulletin,
                           texts.previous_leader, texts.title, texts.header1, texts.header2})
    bytes += line + "\r\n";
  for (const auto& row : rows) bytes += row + "\r\n";
  return bytes + texts.footer + "\r\n";
}

inline std::string FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Where a score game keeps its files, and who plays it. An empty path leaves the call's own.
struct ScoreGame {
  std::string score_path = "TWINCLUE.SCR";
  std::string leader_path;
  std::string prompt_path;
  std::string user = "JOHN DOE";
};

// A remote call with the game's score settings (two extra values, highest score first, one row
// a caller, files shared between nodes) over the game's files.
inline void SetUpScoreGame(FakeCall& call, const ScoreGame& game) {
  call.MakeRemote(1);
  auto& door = call.call();
  door.identity.base_name = "TWINCLUE";
  door.identity.extra_score_count = 2;
  door.identity.score_order = hostkit::ScoreOrder::kHighestFirst;
  door.identity.score_kind = hostkit::ScoreKind::kNormal;
  door.dos.file_sharing = true;
  door.settings.score_file_path = game.score_path;
  if (!game.leader_path.empty()) door.settings.leader_file_path = game.leader_path;
  if (!game.prompt_path.empty()) door.settings.prompt_file_path = game.prompt_path;
  door.settings.default_score_record = kPlaceholder;
  door.caller.user_name = game.user;
}

// Nodes that are real processes record on the real clock, and a fake clock would run ahead of
// them: before each request for the recording lock the call waits in real time until no
// process holds the lock file.
inline void WaitUntilUnlocked(const char* path) {
  const int fd = open(path, O_RDWR | O_CLOEXEC);
  if (fd < 0) return;
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  while (fcntl(fd, F_OFD_SETLKW, &whole) != 0 && errno == EINTR) {
  }
  close(fd);
}

inline void WaitForOtherNodesInRealTime(FakeCall& call, const char* lock_path) {
  call.call().scores.files.at_step = [lock_path](hostkit::FileStep step) {
    if (step == hostkit::FileStep::kLock) WaitUntilUnlocked(lock_path);
  };
}

class ScoreFixture {
 public:
  ScoreFixture() {
    SetUpScoreGame(call, {.score_path = score_path(),
                          .leader_path = dir() + "/TWINCLUE.LDR",
                          .prompt_path = "",
                          .user = "JOHN DOE"});
  }

  std::string dir() const { return prompts.dir(); }
  std::string score_path() const { return dir() + "/TWINCLUE.SCR"; }
  void WriteScoreFile(const ScoreFileTexts& texts, const std::vector<std::string>& rows) {
    WriteBytes(score_path(), ScoreFileBytes(texts, rows));
  }
  hostkit::ScoreState& scores() { return call.call().scores; }

  FakeCall call;
  PromptFixture prompts;  // after the call, whose record it points at its file
};

}  // namespace testing_support
