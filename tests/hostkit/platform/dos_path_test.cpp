// DOS-style names find their files on a case-sensitive file system, and the file-name part of
// a path ends at either kind of separator.
#include "hostkit/platform/dos_path.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using hostkit::platform::FileNamePart;
using hostkit::platform::ResolveDosPath;

// A board's folder with names in mixed case.
class BoardFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/hostkit_dos_path_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    root = name;
    std::filesystem::create_directories(root + "/Node1/DropFiles");
    Touch("/Node1/DropFiles/door.sys");
    Touch("/Node1/Twinclue.Scr");
    Touch("/Node1/hostkit.txt");
    Touch("/Node1/HOSTKIT.TXT");
    Touch("/Node1/Hostkit.txt");
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  void Touch(const std::string& name) {
    const int fd = open((root + name).c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
  }

  std::string root;
};

TEST_F(BoardFolder, NamesResolveIgnoringCaseWithAnExactMatchWinning) {
  struct Case {
    std::string name, resolved;
  };
  for (const Case& c : {
           Case{"/NODE1/DROPFILES/DOOR.SYS", "/Node1/DropFiles/door.sys"},
           Case{"\\NODE1\\DROPFILES\\DOOR.SYS", "/Node1/DropFiles/door.sys"},
           Case{"/node1/twinclue.scr", "/Node1/Twinclue.Scr"},
           Case{"/Node1/HOSTKIT.TXT", "/Node1/HOSTKIT.TXT"},  // exact, though others match
           Case{"/Node1/hostkit.txt", "/Node1/hostkit.txt"},
           Case{"/NODE1/HostKit.Txt", "/Node1/HOSTKIT.TXT"},  // several: the first in byte order
           // A new file keeps its name as given, in the folder that was found.
           Case{"/NODE1/TWINCLUE.LDR", "/Node1/TWINCLUE.LDR"},
           Case{"/NOWHERE/DROPFILES/DOOR.SYS", "/NOWHERE/DROPFILES/DOOR.SYS"},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ResolveDosPath(root + c.name), root + c.resolved);
  }
}

TEST_F(BoardFolder, RelativeNamesResolveFromTheWorkingDirectory) {
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(root);
  EXPECT_EQ(ResolveDosPath("NODE1\\DROPFILES\\DOOR.SYS"), "Node1/DropFiles/door.sys");
  EXPECT_EQ(ResolveDosPath("./node1/TWINCLUE.SCR"), "./Node1/Twinclue.Scr");
  EXPECT_EQ(ResolveDosPath("MISSING.DAT"), "MISSING.DAT");
  EXPECT_EQ(ResolveDosPath(""), "");
  std::filesystem::current_path(previous);
}

TEST(FileNamePart, TheLastSeparatorElseTheFirstColonEndsTheDirectoryPart) {
  struct Case {
    const char* path;
    const char* name;
  };
  for (Case c :
       {Case{"/home/bbs/node1/DOOR.SYS", "DOOR.SYS"}, Case{"C:\\BBS\\DOOR.SYS", "DOOR.SYS"},
        Case{"C:DORINFO1.DEF", "DORINFO1.DEF"}, Case{"D:\\BBS/node2\\CHAIN.TXT", "CHAIN.TXT"},
        Case{"DOOR.SYS", "DOOR.SYS"}, Case{"/home/bbs/", ""}, Case{"", ""},
        Case{"NODE1:DOOR.SYS", "DOOR.SYS"}, Case{"A:NODE1:DOOR.SYS", "NODE1:DOOR.SYS"},
        Case{"C:\\BBS\\NODE1:DOOR.SYS", "NODE1:DOOR.SYS"}, Case{"/srv/a:b/CHAIN.TXT", "CHAIN.TXT"},
        Case{"DOOR.SYS:", ""}}) {
    EXPECT_EQ(FileNamePart(c.path), c.name) << c.path;
  }
}

}  // namespace
