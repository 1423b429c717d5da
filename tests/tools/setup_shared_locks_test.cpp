// twinclue-setup on a door folder that lies on NFS: where the mount keeps its locks to this
// machine (nolock, local locks), nodes on other machines would record at the same time as this
// one's and games would be lost, so the setup warns; a mount whose locks reach the server, or a
// folder on another file system, gets no warning. The mount table is a file the test writes.
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/door_process.h"

namespace {

namespace fs = std::filesystem;

// The user the test runs as, whom the door folder is given to.
std::string UserName() {
  const passwd* user = getpwuid(geteuid());
  return user != nullptr ? user->pw_name : "root";
}

struct MountCase {
  const char* name;
  const char* table;  // @ stands for the folder that holds the door folder
  bool warned;
};

class SetupOnSharedFolder : public ::testing::TestWithParam<MountCase> {
 protected:
  void SetUp() override {
    const std::string door = testing_support::DoorBinary();
    const fs::path build = fs::path(door).parent_path();
    if (door.empty() || !fs::exists(build / "twinclue-setup") || !fs::exists(build / "TWINCLUE"))
      GTEST_SKIP() << "the programs or the database are not built";
    char pattern[] = "/tmp/twinclue-setup-locks-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    // The installed layout that the setup finds its data from: bin/ and share/twinclue/.
    fs::create_directories(root_ / "bin");
    fs::create_directories(root_ / "share/twinclue");
    fs::copy_file(build / "twinclue-setup", root_ / "bin/twinclue-setup");
    fs::create_symlink(door, root_ / "bin/twinclue");
    fs::copy_file(build / "TWINCLUE", root_ / "share/twinclue/TWINCLUE");
    for (const char* name : {"HOSTKIT.TXT", "TWINCLUE.HLP", "TWINCLUE.SCR"})
      fs::copy_file(fs::path(TWINCLUE_SOURCE_DIR) / "data" / name, root_ / "share/twinclue" / name);
    fs::create_directories(root_ / "share-mount");
  }

  void TearDown() override {
    std::error_code ignored;
    if (!root_.empty()) fs::remove_all(root_, ignored);
  }

  // Runs the setup for a local door in share-mount/door with the mount table given; returns
  // what it printed on standard error.
  std::string SetUpWithMounts(std::string table) {
    for (size_t at = table.find('@'); at != std::string::npos; at = table.find('@'))
      table.replace(at, 1, (root_ / "share-mount").string());
    std::ofstream(root_ / "mounts") << table;
    const std::string command = "TWINCLUE_MOUNTS='" + (root_ / "mounts").string() + "' '" +
                                (root_ / "bin/twinclue-setup").string() + "' local '" +
                                (root_ / "share-mount/door").string() + "' --user '" + UserName() +
                                "' 2>&1 >/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::string printed;
    char buffer[4096];
    size_t n = 0;
    while (pipe != nullptr && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
      printed.append(buffer, n);
    const int status = pipe != nullptr ? pclose(pipe) : -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << printed;
    EXPECT_TRUE(fs::exists(root_ / "share-mount/door/TWINCLUE.SCR")) << printed;
    return printed;
  }

  fs::path root_;
};

TEST_P(SetupOnSharedFolder, WarnsOnlyWhereLocksStayOnThisMachine) {
  const std::string printed = SetUpWithMounts(GetParam().table);
  const bool warned = printed.find("warning") != std::string::npos;
  EXPECT_EQ(warned, GetParam().warned) << printed;
  if (warned) {
    EXPECT_NE(printed.find("share-mount/door is on an NFS mount"), std::string::npos) << printed;
    EXPECT_NE(printed.find("never nolock"), std::string::npos) << printed;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Mounts, SetupOnSharedFolder,
    ::testing::Values(
        MountCase{"Nolock",
                  "/dev/sda1 / ext4 rw,relatime 0 0\n"
                  "files:/export @ nfs rw,vers=3,hard,nolock,proto=tcp,local_lock=all 0 0\n",
                  true},
        MountCase{"LocalPosixLocks",
                  "/dev/sda1 / ext4 rw 0 0\n"
                  "files:/export @ nfs rw,vers=3,hard,proto=tcp,local_lock=posix 0 0\n",
                  true},
        MountCase{"LockManager",
                  "/dev/sda1 / ext4 rw 0 0\n"
                  "files:/export @ nfs rw,vers=3,hard,proto=tcp,local_lock=none 0 0\n",
                  false},
        MountCase{"Version4",
                  "/dev/sda1 / ext4 rw 0 0\n"
                  "files:/export @ nfs4 rw,vers=4.2,hard,proto=tcp,local_lock=none 0 0\n",
                  false},
        // The folder's own mount is the one under it, not a nolock share further up.
        MountCase{"LocalDiskInsideANolockShare",
                  "files:/export / nfs rw,vers=3,nolock,local_lock=all 0 0\n"
                  "/dev/sdb1 @ ext4 rw 0 0\n",
                  false},
        MountCase{"NolockShareElsewhere",
                  "/dev/sda1 / ext4 rw 0 0\n"
                  "files:/export /elsewhere nfs rw,vers=3,nolock,local_lock=all 0 0\n",
                  false}),
    [](const ::testing::TestParamInfo<MountCase>& mount) { return std::string(mount.param.name); });

}  // namespace
