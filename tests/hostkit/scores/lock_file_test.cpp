// The recording lock and its file: another machine's rename and a stale handle on the way, a
// lock nobody else may hold for long, the file's trust and mode, the temporary files a killed
// node left, and root's game leaving every file as the board's user had it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "hostkit/failure.h"
#include "hostkit/scores/file_layer.h"
#include "hostkit/scores/record_game.h"
#include "hostkit/scores/score_file.h"
#include "tests/support/score_fixture.h"

namespace {

namespace fs = std::filesystem;
using testing_support::FileBytes;
using testing_support::Rec;
using testing_support::ScoreFileBytes;
using testing_support::ScoreFileTexts;
using testing_support::WriteBytes;

constexpr int64_t kSecond = 1'000'000'000;

// An open of its own, as another process would have: a lock on it keeps this call's out.
class OtherOpen {
 public:
  OtherOpen(const std::string& path, short type) : fd_(open(path.c_str(), O_RDWR | O_CREAT, 0600)) {
    struct flock whole {};
    whole.l_type = type;
    whole.l_whence = SEEK_SET;
    locked_ = fd_ >= 0 && fcntl(fd_, F_OFD_SETLK, &whole) == 0;
  }
  ~OtherOpen() {
    if (fd_ >= 0) close(fd_);
  }
  OtherOpen(const OtherOpen&) = delete;
  OtherOpen& operator=(const OtherOpen&) = delete;
  bool locked() const { return locked_; }

 private:
  int fd_;
  bool locked_ = false;
};

class RecordingLock : public ::testing::Test {
 protected:
  void SetUp() override {
    texts.line1 = " 1, 1, 0, 2, 1, 0, 0,";
    fixture.WriteScoreFile(texts, {Rec("90", "ANN")});
    fixture.call.shared().CallerScore = 50;
  }

  std::string lock_path() const { return fixture.score_path() + ".LCK"; }
  bool TableHas(const std::string& name) {
    return FileBytes(fixture.score_path()).find(name) != std::string::npos;
  }
  // The failure of a game's merge, or error 0 when it went through.
  hostkit::DoorFailure Merge() {
    try {
      hostkit::StoreGameResult();
    } catch (const hostkit::DoorFailure& failure) {
      return failure;
    }
    return {};
  }
  int64_t now() { return fixture.call.clock().MonotonicNanos(); }

  testing_support::ScoreFixture fixture;
  ScoreFileTexts texts;
};

// Another machine renames its new table over this one just as this node asks for the lock, and
// the network file system answers with a stale handle once: both games are kept.
TEST_F(RecordingLock, AStaleHandleAfterAnotherMachinesRenameIsOpenedAgainAndTheGameRecorded) {
  for (const hostkit::FileStep stale_at : {hostkit::FileStep::kLock, hostkit::FileStep::kRead}) {
    SCOPED_TRACE(stale_at == hostkit::FileStep::kLock ? "at the lock" : "at the read");
    SetUp();
    auto& files = fixture.scores().files;
    bool renamed = false;
    files.at_step = [&](hostkit::FileStep step) {
      if (step != hostkit::FileStep::kLock || renamed) return;
      renamed = true;
      const std::string temp = fixture.score_path() + ".other";
      ScoreFileTexts other = texts;
      other.line1 = " 1, 1, 0, 2, 2, 0, 0,";
      WriteBytes(temp, ScoreFileBytes(other, {Rec("90", "ANN"), Rec("70", "JANE ROE")}));
      ASSERT_EQ(std::rename(temp.c_str(), fixture.score_path().c_str()), 0);
    };
    int stale = 0;
    files.fail_with = [&](hostkit::FileStep step) {
      return step == stale_at && stale++ == 0 ? ESTALE : 0;
    };

    EXPECT_EQ(Merge().error_number, 0);
    EXPECT_EQ(stale, 2);
    EXPECT_TRUE(TableHas("JOHN DOE"));
    EXPECT_TRUE(TableHas("JANE ROE"));
    files.at_step = nullptr;
    files.fail_with = nullptr;
  }
}

TEST_F(RecordingLock, StaleHandlesWithoutEndAreAFailureNamingTheFile) {
  fixture.scores().files.fail_with = [](hostkit::FileStep step) {
    return step == hostkit::FileStep::kLock ? ESTALE : 0;
  };
  const hostkit::DoorFailure failure = Merge();
  EXPECT_EQ(failure.error_number, hostkit::kErrDeviceIo);
  EXPECT_NE(failure.detail.find("TWINCLUE.SCR.LCK"), std::string::npos) << failure.detail;
}

// A read lock on the table, which anyone who may read it can take, holds no node up: recording
// no longer locks the table itself.
TEST_F(RecordingLock, AReadLockOnTheTableHoldsNoNode) {
  const OtherOpen reader(fixture.score_path(), F_RDLCK);
  ASSERT_TRUE(reader.locked());
  const int64_t started = now();
  EXPECT_EQ(Merge().error_number, 0);
  EXPECT_TRUE(TableHas("JOHN DOE"));
  hostkit::ReadScoreFile(fixture.score_path());
  EXPECT_LT(now() - started, kSecond / 10);
}

// A lock that is not given up: the wait gives up after its few seconds with a failure naming
// the lock file, sooner once the caller is gone, and the table is as it was.
TEST_F(RecordingLock, ALockHeldOnGivesUpAfterSecondsOrSoonerOnceTheCallerIsGone) {
  struct Case {
    const char* what;
    double drop_after;  // seconds into the wait, -1 for no hang-up
    int64_t at_least;
    int64_t at_most;
  };
  for (const Case& c : {Case{"held on", -1, 10 * kSecond, 11 * kSecond},
                        Case{"the caller hangs up", 1, 3 * kSecond, 4 * kSecond}}) {
    SCOPED_TRACE(c.what);
    SetUp();
    fixture.call.shared().TimeAllowedSeconds = 3600;
    const std::string before = FileBytes(fixture.score_path());
    const OtherOpen holder(lock_path(), F_WRLCK);
    ASSERT_TRUE(holder.locked());
    if (c.drop_after >= 0) fixture.call.line().DropCarrier(c.drop_after);
    const int64_t started = now();
    const hostkit::DoorFailure failure = Merge();
    EXPECT_EQ(failure.error_number, hostkit::kErrPermissionDenied);
    EXPECT_NE(failure.detail.find("File: " + lock_path()), std::string::npos) << failure.detail;
    EXPECT_NE(failure.detail.find("gave up"), std::string::npos) << failure.detail;
    EXPECT_GE(now() - started, c.at_least);
    EXPECT_LE(now() - started, c.at_most);
    EXPECT_EQ(FileBytes(fixture.score_path()), before);
  }
}

TEST_F(RecordingLock, TheLockFileIsTheDoorsUsersAloneAndNeverALink) {
  // Made on the first game: only the door's user may open it.
  ASSERT_EQ(Merge().error_number, 0);
  struct stat made {};
  ASSERT_EQ(lstat(lock_path().c_str(), &made), 0);
  EXPECT_TRUE(S_ISREG(made.st_mode));
  EXPECT_EQ(made.st_mode & 0777, 0600u);
  // One that others could open is closed to them.
  ASSERT_EQ(chmod(lock_path().c_str(), 0644), 0);
  ASSERT_EQ(Merge().error_number, 0);
  ASSERT_EQ(lstat(lock_path().c_str(), &made), 0);
  EXPECT_EQ(made.st_mode & 0777, 0600u);
  // A link in its place is refused, not followed.
  ASSERT_EQ(unlink(lock_path().c_str()), 0);
  ASSERT_EQ(symlink("elsewhere", lock_path().c_str()), 0);
  const hostkit::DoorFailure failure = Merge();
  EXPECT_EQ(failure.error_number, hostkit::kErrPermissionDenied);
  EXPECT_NE(failure.detail.find("is a link"), std::string::npos) << failure.detail;
  EXPECT_FALSE(fs::exists(fixture.dir() + "/elsewhere"));
}

// Root's own game (the sysop's test) with another user's lock file: refused unless it is the
// table owner's; a lock file of another user refused for that user too.
TEST_F(RecordingLock, ALockFileOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
  WriteBytes(lock_path(), "");
  ASSERT_EQ(chown(lock_path().c_str(), 65534, 65534), 0);
  hostkit::DoorFailure failure = Merge();
  EXPECT_EQ(failure.error_number, hostkit::kErrPermissionDenied);
  EXPECT_NE(failure.detail.find("belongs to another user"), std::string::npos) << failure.detail;
  // Once the table is that user's too, root's game goes through.
  ASSERT_EQ(chown(fixture.score_path().c_str(), 65534, 65534), 0);
  EXPECT_EQ(Merge().error_number, 0);
}

TEST_F(RecordingLock, RootsGameKeepsTheOwnerGroupAndModeOfEveryFileItReplacesOrMakes) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
  // The table is another user's: its bulletin is named inside the door folder.
  const fs::path was = fs::current_path();
  fs::current_path(fixture.dir());
  texts.plain_bulletin = "BULL.TXT";
  fixture.WriteScoreFile(texts, {Rec("90", "ANN")});
  WriteBytes(fixture.dir() + "/BULL.TXT", "old\r\n");
  for (const std::string name : {"TWINCLUE.SCR", "BULL.TXT"}) {
    const std::string path = fixture.dir() + "/" + name;
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  }
  ASSERT_EQ(Merge().error_number, 0);
  for (const std::string name : {"TWINCLUE.SCR", "BULL.TXT", "TWINCLUE.SCR.LCK"}) {
    SCOPED_TRACE(name);
    struct stat after {};
    ASSERT_EQ(stat((fixture.dir() + "/" + name).c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, 65534u);
    EXPECT_EQ(after.st_gid, 65534u);
    EXPECT_EQ(after.st_mode & 0777, name.ends_with(".LCK") ? 0600u : 0640u);
  }
  EXPECT_TRUE(TableHas("JOHN DOE"));
  fs::current_path(was);
}

// A node killed half way through a replacement leaves its temporary file; the next node that
// holds the lock removes it, and nothing else.
TEST_F(RecordingLock, TheNextNodeRemovesTheTemporaryFilesAKilledNodeLeft) {
  texts.plain_bulletin = fixture.dir() + "/BULL.TXT";
  fixture.WriteScoreFile(texts, {Rec("90", "ANN")});
  const std::vector<std::string> left = {"TWINCLUE.SCR.4242-1.tmp", "BULL.TXT.77-3.tmp"};
  const std::vector<std::string> kept = {"TWINCLUE.SCR.x-1.tmp", "OTHER.TXT.77-3.tmp",
                                         "TWINCLUE.SCR.4242-1.tmp.bak", "BULL.TXT.77-.tmp"};
  for (const auto& name : left) WriteBytes(fixture.dir() + "/" + name, "half");
  for (const auto& name : kept) WriteBytes(fixture.dir() + "/" + name, "mine");
  ASSERT_EQ(Merge().error_number, 0);
  for (const auto& name : left) EXPECT_FALSE(fs::exists(fixture.dir() + "/" + name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(fs::exists(fixture.dir() + "/" + name)) << name;
}

}  // namespace
