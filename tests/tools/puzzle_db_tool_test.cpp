// The puzzle-database tool: building from a pairs file and listing back, every refusal by its
// line or record number, never a half-made database in place of a good one, and the shipped
// database, checked and rebuilt byte for byte.
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/twinclue_db/commands.h"
#include "tools/twinclue_db/database_check.h"
#include "tools/twinclue_db/database_format.h"
#include "tools/twinclue_db/pairs_file.h"
#include "tools/twinclue_db/tool_files.h"
#include "twinclue_version.h"

namespace {

namespace fs = std::filesystem;
using twinclue::db::kExitDone;
using twinclue::db::kExitRefused;
using twinclue::db::kExitUsage;

std::string ReadBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A record as the game's database holds it: text padded with blanks to 25 bytes, then CR LF.
std::string Record(std::string text) {
  text.resize(25, ' ');
  return text + "\r\n";
}

// A fresh folder for each test, and the tool run as from the command line.
class DbTool : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "twinclue-db-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  int Run(const std::vector<std::string>& args) {
    out_.str("");
    err_.str("");
    return twinclue::db::RunDbTool(args, out_, err_);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // The names in the folder, to see that nothing was left behind.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(DbTool, BuildThenListGivesThePairsBackAndRecordsHaveTheGamesLayout) {
  // Digits, punctuation, a three-word pair and a text of exactly 25 characters.
  const std::string pairs =
      "SALT PEPPER\nROUTE 66\nICE CREAM CONE\nNOAH'S ARK\nONCE IN A BLUE MOON\n"
      "ABCDEFGHIJKL MNOPQRSTUVWX\n";
  WriteBytes(Path("pairs.txt"), pairs);
  ASSERT_EQ(Run({"build", Path("pairs.txt"), Path("TWINCLUE")}), kExitDone) << err_.str();
  EXPECT_EQ(err_.str(), "");
  EXPECT_NE(out_.str().find("6 puzzles"), std::string::npos) << out_.str();

  const std::string bytes = ReadBytes(Path("TWINCLUE"));
  ASSERT_EQ(bytes.size(), 6u * 27);
  EXPECT_EQ(bytes.substr(0, 27), "SALT PEPPER              \r\n");
  EXPECT_EQ(bytes.substr(5 * 27), "ABCDEFGHIJKL MNOPQRSTUVWX\r\n");

  ASSERT_EQ(Run({"list", Path("TWINCLUE")}), kExitDone) << err_.str();
  EXPECT_EQ(out_.str(), pairs);
  EXPECT_EQ(Run({"check", Path("TWINCLUE")}), kExitDone) << err_.str();
}

TEST_F(DbTool, ReadingSkipsCommentsAndLineEndsAndUpperCasesWithANotice) {
  const auto reading = twinclue::db::ReadPairs(
      "# my pairs\r\n\r\n  Salt Pepper  \r\n   \n ICE CREAM\r\nHOT DOG", "p.txt");
  EXPECT_EQ(reading.puzzles, (std::vector<std::string>{"SALT PEPPER", "ICE CREAM", "HOT DOG"}));
  EXPECT_TRUE(reading.refusals.empty());
  ASSERT_EQ(reading.notices.size(), 1u);
  EXPECT_EQ(reading.notices[0], "p.txt:3: note: lower-case letters upper-cased: SALT PEPPER");
}

struct Refusal {
  std::string line;
  std::string message;
};

// Each bad line sits at line 4, after a comment, a good pair and an empty line, so the number
// shows that lines are counted as the sysop's editor counts them.
TEST_F(DbTool, EachRefusalNamesItsLineAndWritesNothing) {
  const std::vector<Refusal> cases = {
      {"ABCDEFGHIJKLM NOPQRSTUVWXYZ", "is 27 characters long; a puzzle holds at most 25"},
      {"PEPPER", "has no blank to divide it into two parts"},
      {" PEPPER", "has an empty first part"},
      {"SALT ", "has an empty second part"},
      {"SALT  PEPPER", "has blanks in a row after its first word"},
      {"SALT\tPEPPER", "\"SALT?PEPPER\" holds a character outside printable ASCII (code 9"},
      {"CAF\xc3\x89 NOIR", "outside printable ASCII (code 195, character 4)"},
      {std::string("SALT\0PEPPER X", 13), "outside printable ASCII (code 0"},
      // A blank at the line's end does not hide what else is wrong with it.
      {"HOT\tDOG ", "\"HOT?DOG\" holds a character outside printable ASCII (code 9"},
      {"ice cream", "\"ICE CREAM\" repeats the puzzle of line 2"},
      // What the game takes as a command is never an answer, in either pass.
      {"PRESS Q", "hides \"Q\" in the first pass, which the game takes as a command"},
      {"s curve", "hides \"S\" in the second pass, which the game takes as a command"},
      {"VITAMIN H", "hides \"H\" in the first pass, which the game takes as a command"},
      // What the game's print drops or changes could never be matched.
      {"SEMI COLON;", "ends in \";\", which the game's print does not show"},
      {"COLOUR @X0E", "holds \"@X\", which the game's print takes as a colour code"},
      {"red @x4f", "holds \"@X\", which the game's print takes as a colour code"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    WriteBytes(Path("pairs.txt"), "# pairs\nICE CREAM\n\n" + c.line + "\nHOT DOG\n");
    EXPECT_EQ(Run({"build", Path("pairs.txt"), Path("TWINCLUE")}), kExitRefused);
    const std::string err = err_.str();
    const size_t at = err.find(Path("pairs.txt") + ":4: ");
    ASSERT_NE(at, std::string::npos) << err;
    EXPECT_NE(err.find(c.message, at), std::string::npos) << err;
    EXPECT_NE(err.find("1 refused"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(Path("TWINCLUE")));
  }
}

TEST_F(DbTool, APairsFileWithoutPuzzlesIsRefused) {
  WriteBytes(Path("pairs.txt"), "# nothing yet\n\n");
  EXPECT_EQ(Run({"build", Path("pairs.txt"), Path("TWINCLUE")}), kExitRefused);
  EXPECT_NE(err_.str().find("holds no puzzles"), std::string::npos) << err_.str();
  EXPECT_FALSE(fs::exists(Path("TWINCLUE")));
}

TEST_F(DbTool, ARefusedBuildLeavesTheGoodDatabaseAsItWas) {
  const std::string good = Record("SALT PEPPER") + Record("ICE CREAM");
  WriteBytes(Path("TWINCLUE"), good);
  WriteBytes(Path("pairs.txt"), "HOT DOG\nHAMBURGER\n");
  EXPECT_EQ(Run({"build", Path("pairs.txt"), Path("TWINCLUE")}), kExitRefused);
  EXPECT_EQ(ReadBytes(Path("TWINCLUE")), good);
  EXPECT_EQ(Names(), (std::vector<std::string>{"TWINCLUE", "pairs.txt"}));
}

// The disk fills up in the middle of the write (a file-size limit makes the write fail part
// way, as a full disk would): the good database stays, and the part-written file is gone.
TEST_F(DbTool, AWriteThatFailsHalfWayNeverReplacesTheGoodDatabase) {
  const std::string good = Record("SALT PEPPER") + Record("ICE CREAM");
  WriteBytes(Path("TWINCLUE"), good);
  std::vector<std::string> many;
  for (int i = 0; i < 400; ++i) many.push_back("PAIR " + std::to_string(i));
  const std::string bytes = twinclue::db::EncodeDatabase(many);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
    const std::string failure = twinclue::db::ReplaceFile(Path("TWINCLUE"), bytes);
    _exit(failure.find("cannot write") != std::string::npos ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the failing write was not reported";
  EXPECT_EQ(ReadBytes(Path("TWINCLUE")), good);
  EXPECT_EQ(Names(), (std::vector<std::string>{"TWINCLUE"}));

  // Without the limit the same write lands whole.
  EXPECT_EQ(twinclue::db::ReplaceFile(Path("TWINCLUE"), bytes), "");
  EXPECT_EQ(ReadBytes(Path("TWINCLUE")), bytes);
  EXPECT_EQ(Names(), (std::vector<std::string>{"TWINCLUE"}));
}

TEST_F(DbTool, FilesThatCannotBeReadOrWrittenAreReported) {
  WriteBytes(Path("pairs.txt"), "SALT PEPPER\n");
  EXPECT_EQ(Run({"build", Path("pairs.txt"), Path("no-such-folder/TWINCLUE")}), kExitRefused);
  EXPECT_NE(err_.str().find("no-such-folder/TWINCLUE"), std::string::npos) << err_.str();
  EXPECT_EQ(Run({"list", Path("missing")}), kExitRefused);
  EXPECT_NE(err_.str().find("cannot open"), std::string::npos) << err_.str();
  EXPECT_EQ(Run({"check", Path("missing")}), kExitRefused);
}

struct RecordFault {
  std::string bytes;
  std::string message;
};

// The checker reads records as the game does and names the record at fault.
TEST_F(DbTool, CheckRefusesWhatTheGameCouldNotPlayByRecordNumber) {
  const std::string good = Record("SALT PEPPER") + Record("ICE CREAM");
  const std::vector<RecordFault> cases = {
      {good + Record("HAMBURGER"), "record 3: \"HAMBURGER\" has no blank"},
      {good + Record(""), "record 3: \"\" holds no puzzle text"},
      {good + Record("HOT  DOG"), "record 3: \"HOT  DOG\" has blanks in a row"},
      {good + Record("HOT\x01 DOG"), "record 3: \"HOT? DOG\" holds a character outside"},
      {good + Record("HOT DOG\xff"), "record 3: \"HOT DOG?\" holds a character outside"},
      {good + Record("ice cream"), "record 3: \"ICE CREAM\" repeats the puzzle of record 2"},
      {good + Record("Q TIP"), "record 3: \"Q TIP\" hides \"Q\" in the second pass"},
      {good + Record("HOT DOG;"), "record 3: \"HOT DOG;\" ends in \";\""},
      {good + Record("@X1F DOG"), "record 3: \"@X1F DOG\" holds \"@X\""},
      // Playable, but its listing would be a comment line that builds nothing.
      {good + Record("#1 HIT"), "record 3: \"#1 HIT\" begins with \"#\""},
      {good + "HOT DOG", "ends with a partial record of 7 bytes"},
      {"", "holds no puzzles"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const auto check = twinclue::db::CheckDatabase(c.bytes, "TWINCLUE");
    ASSERT_EQ(check.refusals.size(), 1u);
    EXPECT_NE(check.refusals[0].find(c.message), std::string::npos) << check.refusals[0];
  }
}

TEST_F(DbTool, CheckAcceptsFillTheGameDropsAndNotesLowerCase) {
  // Leading blanks and NUL fill are dropped by the game before it divides the text.
  std::string nul_filled = "  ROUTE 66";
  nul_filled.resize(25, '\0');
  const std::string bytes = Record("Salt Pepper") + nul_filled + "\r\n" + Record("ICE CREAM");
  const auto check = twinclue::db::CheckDatabase(bytes, "TWINCLUE");
  EXPECT_TRUE(check.refusals.empty()) << check.refusals[0];
  EXPECT_EQ(check.records, 3u);
  ASSERT_EQ(check.notices.size(), 1u);
  EXPECT_NE(check.notices[0].find("record 1: note:"), std::string::npos) << check.notices[0];

  WriteBytes(Path("TWINCLUE"), bytes);
  ASSERT_EQ(Run({"list", Path("TWINCLUE")}), kExitDone);
  EXPECT_EQ(out_.str(), "SALT PEPPER\nROUTE 66\nICE CREAM\n");
}

TEST_F(DbTool, HelpAndWrongUsage) {
  EXPECT_EQ(Run({"--help"}), kExitDone);
  EXPECT_TRUE(
      out_.str().starts_with("Usage: twinclue-db build [--allow-ambiguous] PAIRS-FILE DATABASE"))
      << out_.str();
  EXPECT_EQ(Run({"-h"}), kExitDone);
  EXPECT_EQ(Run({}), kExitUsage);
  EXPECT_NE(err_.str().find("Usage:"), std::string::npos);
  EXPECT_EQ(Run({"build", Path("pairs.txt")}), kExitUsage);
  EXPECT_EQ(Run({"convert", "a", "b"}), kExitUsage);
  // The option belongs to build and check.
  EXPECT_EQ(Run({"list", "--allow-ambiguous", Path("TWINCLUE")}), kExitUsage);
}

// Puzzles that look the same in a pass and want different answers: POWER SAW and POWER NAP in
// the first pass, BLUE MOON and FULL MOON in the second. POWER TOOL's mask differs, and SALT
// PEPPER stands alone. Each is named with the puzzles it collides with, by line and by record.
TEST_F(DbTool, AmbiguousPuzzlesAreReportedWithTheirCollisionsInBothPasses) {
  WriteBytes(Path("pairs.txt"),
             "POWER SAW\nPOWER NAP\nPOWER TOOL\n# moons\nBLUE MOON\nFULL MOON\nSALT PEPPER\n"
             "POWER MAN\n");
  const std::string pairs = Path("pairs.txt");
  EXPECT_EQ(Run({"build", pairs, Path("TWINCLUE")}), kExitRefused);
  EXPECT_EQ(err_.str(),
            pairs +
                ":1: \"POWER SAW\" is ambiguous in the first pass: \"POWER ***\" is also "
                "\"POWER NAP\" (line 2), \"POWER MAN\" (line 8)\n" +
                pairs +
                ":2: \"POWER NAP\" is ambiguous in the first pass: \"POWER ***\" is also "
                "\"POWER SAW\" (line 1), \"POWER MAN\" (line 8)\n" +
                pairs +
                ":5: \"BLUE MOON\" is ambiguous in the second pass: \"**** MOON\" is "
                "also \"FULL MOON\" (line 6)\n" +
                pairs +
                ":6: \"FULL MOON\" is ambiguous in the second pass: \"**** MOON\" is "
                "also \"BLUE MOON\" (line 5)\n" +
                pairs +
                ":8: \"POWER MAN\" is ambiguous in the first pass: \"POWER ***\" is also "
                "\"POWER SAW\" (line 1), \"POWER NAP\" (line 2)\n" +
                pairs + ": 3 ambiguous in the first pass, 2 in the second; " + Path("TWINCLUE") +
                " was not written\n");
  EXPECT_FALSE(fs::exists(Path("TWINCLUE")));

  // Allowed, they are counted in one note and the database is written.
  ASSERT_EQ(Run({"build", "--allow-ambiguous", pairs, Path("TWINCLUE")}), kExitDone);
  EXPECT_EQ(err_.str(), pairs +
                            ": note: 3 ambiguous in the first pass, 2 in the second, allowed by "
                            "--allow-ambiguous\n");
  EXPECT_NE(out_.str().find("7 puzzles"), std::string::npos) << out_.str();

  // The checker finds the same by record number, and fails unless they are allowed.
  EXPECT_EQ(Run({"check", Path("TWINCLUE")}), kExitRefused);
  const std::string err = err_.str();
  EXPECT_NE(err.find(Path("TWINCLUE") + ": record 4: \"BLUE MOON\" is ambiguous in the second "
                                        "pass: \"**** MOON\" is also \"FULL MOON\" (record 5)\n"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find(": record 7: \"POWER MAN\" is ambiguous in the first pass"), std::string::npos)
      << err;
  EXPECT_NE(err.find("0 refused, 3 ambiguous in the first pass, 2 in the second"),
            std::string::npos)
      << err;
  EXPECT_EQ(Run({"check", "--allow-ambiguous", Path("TWINCLUE")}), kExitDone) << err_.str();
  EXPECT_NE(out_.str().find("every one playable; 3 ambiguous in the first pass, 2 in the "
                            "second, allowed"),
            std::string::npos)
      << out_.str();
}

// The database goes only to a regular file or a new one: a symbolic link is written through to
// its target, which keeps its mode, and a FIFO or a folder in the database's place, named or
// linked to, is refused and left as it was.
TEST_F(DbTool, BuildWritesThroughALinkAndRefusesAFifoOrAFolder) {
  WriteBytes(Path("pairs.txt"), "SALT PEPPER\n");
  const std::string built = Record("SALT PEPPER");

  fs::create_directory(dir_ / "share");
  WriteBytes(dir_ / "share" / "TWINCLUE", Record("OLD PUZZLE"));
  fs::permissions(dir_ / "share" / "TWINCLUE", fs::perms(0640));
  fs::create_symlink("share/TWINCLUE", dir_ / "TWINCLUE");
  ASSERT_EQ(Run({"build", Path("pairs.txt"), Path("TWINCLUE")}), kExitDone) << err_.str();
  EXPECT_TRUE(fs::is_symlink(dir_ / "TWINCLUE"));
  EXPECT_EQ(fs::read_symlink(dir_ / "TWINCLUE"), fs::path("share/TWINCLUE"));
  EXPECT_EQ(ReadBytes(dir_ / "share" / "TWINCLUE"), built);
  EXPECT_EQ(fs::status(dir_ / "share" / "TWINCLUE").permissions(), fs::perms(0640));
  std::vector<std::string> shared;
  for (const auto& entry : fs::directory_iterator(dir_ / "share"))
    shared.push_back(entry.path().filename().string());
  EXPECT_EQ(shared, std::vector<std::string>{"TWINCLUE"});

  // A link to a file not there yet makes it.
  fs::create_symlink("share/NEWDB", dir_ / "NEWLINK");
  ASSERT_EQ(Run({"build", Path("pairs.txt"), Path("NEWLINK")}), kExitDone) << err_.str();
  EXPECT_TRUE(fs::is_symlink(dir_ / "NEWLINK"));
  EXPECT_EQ(ReadBytes(dir_ / "share" / "NEWDB"), built);

  ASSERT_EQ(mkfifo(Path("FIFO").c_str(), 0600), 0);
  fs::create_directory(dir_ / "FOLDER");
  fs::create_symlink("FIFO", dir_ / "TOFIFO");
  struct Refused {
    std::string target;
    std::string says;
  };
  for (const Refused& c : {Refused{"FIFO", "it is a FIFO, not a regular file"},
                           Refused{"FOLDER", "it is a folder, not a regular file"},
                           Refused{"TOFIFO", "/FIFO is a FIFO, not a regular file"}}) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(Run({"build", Path("pairs.txt"), Path(c.target)}), kExitRefused);
    EXPECT_NE(err_.str().find("not writing " + Path(c.target) + ": "), std::string::npos)
        << err_.str();
    EXPECT_NE(err_.str().find(c.says), std::string::npos) << err_.str();
  }
  EXPECT_TRUE(fs::is_fifo(dir_ / "FIFO"));
  EXPECT_TRUE(fs::is_directory(dir_ / "FOLDER"));
  EXPECT_TRUE(fs::is_empty(dir_ / "FOLDER"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "TOFIFO"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"FIFO", "FOLDER", "NEWLINK", "TOFIFO", "TWINCLUE",
                                               "pairs.txt", "share"}));
}

// A record's control bytes (ESC, BEL, the 8-bit CSI) would act on the sysop's terminal: the
// listing shows them as the check does, and its build leaves the record out rather than
// taking the quoted text as a puzzle.
TEST_F(DbTool, ListQuotesWhatItCannotPrint) {
  WriteBytes(Path("TWINCLUE"), Record("SALT PEPPER") + Record("HOT\x1b]2;X\x07 DOG") +
                                   Record("ICE \x9b"
                                          "2J") +
                                   Record("ICE CREAM"));
  ASSERT_EQ(Run({"list", Path("TWINCLUE")}), kExitDone) << err_.str();
  EXPECT_EQ(out_.str(),
            "SALT PEPPER\n# record 2, not printable: \"HOT?]2;X? DOG\"\n"
            "# record 3, not printable: \"ICE ?2J\"\nICE CREAM\n");
  EXPECT_NE(err_.str().find("2 records hold bytes outside printable ASCII"), std::string::npos)
      << err_.str();
  for (const std::string& stream : {out_.str(), err_.str()})
    for (char c : stream) EXPECT_TRUE(c == '\n' || (c >= 32 && c <= 126)) << static_cast<int>(c);

  WriteBytes(Path("pairs.txt"), out_.str());
  ASSERT_EQ(Run({"build", Path("pairs.txt"), Path("AGAIN")}), kExitDone) << err_.str();
  EXPECT_EQ(ReadBytes(Path("AGAIN")), Record("SALT PEPPER") + Record("ICE CREAM"));
}

// What is not a file, or is larger than any puzzle file, is refused at once with a message,
// as the door refuses it: a FIFO without a writer, a device that never ends, a huge file.
TEST_F(DbTool, InputsThatAreNotFilesOrTooLargeAreRefusedWithoutWaiting) {
  ASSERT_EQ(mkfifo(Path("FIFO").c_str(), 0600), 0);
  fs::create_symlink("FIFO", dir_ / "TOFIFO");
  // Sparse: its size is what counts, not its blocks.
  { std::ofstream(Path("HUGE")).flush(); }
  fs::resize_file(dir_ / "HUGE", 65 * 1024 * 1024);
  WriteBytes(Path("pairs.txt"), "SALT PEPPER\n");
  struct Refused {
    std::string path;
    std::string says;
  };
  for (const Refused& c :
       {Refused{Path("FIFO"), "it is a FIFO, not a regular file"},
        Refused{Path("TOFIFO"), "/FIFO is a FIFO, not a regular file"},
        Refused{"/dev/zero", "it is a device, not a regular file"},
        Refused{Path("HUGE"), "68157440 bytes, more than the 67108864 a puzzle file may hold"}}) {
    SCOPED_TRACE(c.path);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"list", c.path},
                                                 {"check", c.path},
                                                 {"build", c.path, Path("TWINCLUE")}}) {
      EXPECT_EQ(Run(args), kExitRefused) << args[0];
      EXPECT_NE(err_.str().find("not reading " + c.path + ": "), std::string::npos) << err_.str();
      EXPECT_NE(err_.str().find(c.says), std::string::npos) << err_.str();
      EXPECT_EQ(out_.str(), "");
    }
  }
  EXPECT_FALSE(fs::exists(dir_ / "TWINCLUE"));
}

// A link another user planted (in a shared folder, say) is never followed, neither to read
// nor to write: root's build must not replace a root-only file through a link of nobody's.
// Only root can give a link to another user, so the test needs root.
TEST_F(DbTool, LinksOfAnotherUserAreNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give a link to another user";
  const std::string secret = "root's own file\n";
  fs::create_directory(dir_ / "private");
  fs::permissions(dir_ / "private", fs::perms(0700));
  WriteBytes(dir_ / "private" / "secret", secret);
  WriteBytes(dir_ / "private" / "TWINCLUE", Record("SALT PEPPER"));
  WriteBytes(Path("pairs.txt"), "ICE CREAM\n");
  const auto planted = [&](const std::string& name, const fs::path& target) {
    fs::create_symlink(target, dir_ / name);
    ASSERT_EQ(lchown(Path(name).c_str(), 65534, 65534), 0);
  };
  planted("OUT", dir_ / "private" / "secret");
  planted("DANGLING", dir_ / "private" / "new");
  planted("IN", dir_ / "private" / "TWINCLUE");
  // A chain is followed only as far as it is trusted: root's link to nobody's link.
  fs::create_symlink("OUT", dir_ / "CHAIN");

  for (const std::string name : {"OUT", "DANGLING", "CHAIN"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Run({"build", Path("pairs.txt"), Path(name)}), kExitRefused);
    EXPECT_NE(err_.str().find("not following the link " + Path(name == "CHAIN" ? "OUT" : name) +
                              ": it belongs to user 65534"),
              std::string::npos)
        << err_.str();
  }
  EXPECT_EQ(ReadBytes(dir_ / "private" / "secret"), secret);
  EXPECT_FALSE(fs::exists(dir_ / "private" / "new"));
  EXPECT_EQ(Run({"list", Path("IN")}), kExitRefused);
  EXPECT_EQ(out_.str(), "");
  EXPECT_NE(err_.str().find("not following the link"), std::string::npos) << err_.str();

  // The same link made by the tool's own user is followed.
  fs::remove(dir_ / "IN");
  fs::create_symlink(dir_ / "private" / "TWINCLUE", dir_ / "IN");
  EXPECT_EQ(Run({"list", Path("IN")}), kExitDone) << err_.str();
  EXPECT_EQ(out_.str(), "SALT PEPPER\n");
}

// The tool tells the release it belongs to, from the build's one version.
TEST_F(DbTool, VersionComesFromTheBuild) {
  EXPECT_EQ(Run({"--version"}), kExitDone);
  EXPECT_EQ(out_.str(), "twinclue-db (Twin Clues) " TWINCLUE_VERSION "\n");
}

#if defined(TWINCLUE_PAIRS) && defined(TWINCLUE_DATABASE)

// The database the build made from the reviewed pairs.
TEST_F(DbTool, TheShippedDatabaseIsLargeAndEveryPuzzlePlayable) {
  const std::string shipped = ReadBytes(TWINCLUE_DATABASE);
  const auto check = twinclue::db::CheckDatabase(shipped, "TWINCLUE");
  EXPECT_GE(check.records, 1000u);
  EXPECT_TRUE(check.refusals.empty()) << check.refusals[0];
  EXPECT_TRUE(check.notices.empty()) << check.notices[0];
  EXPECT_TRUE(check.ambiguities.empty()) << check.ambiguities[0];

  std::string pairs;
  ASSERT_EQ(twinclue::db::ReadWholeFile(TWINCLUE_PAIRS, pairs), "");
  const auto reading = twinclue::db::ReadPairs(pairs, "pairs.txt");
  EXPECT_TRUE(reading.notices.empty()) << reading.notices[0];
  EXPECT_EQ(reading.puzzles.size(), check.records);
}

// Each pair is played twice, its first word shown and then the rest; a second pair that shows
// the same half over the same mask would be a second right answer the game calls wrong.
TEST_F(DbTool, NoTwoShippedPairsShareAPuzzleInEitherPass) {
  // As the caller sees a hidden part: capitals as "*", digits as "#", the rest as it is.
  const auto masked = [](std::string text) {
    for (char& c : text) c = c >= 'A' && c <= 'Z' ? '*' : c >= '0' && c <= '9' ? '#' : c;
    return text;
  };
  std::string pairs;
  ASSERT_EQ(twinclue::db::ReadWholeFile(TWINCLUE_PAIRS, pairs), "");
  std::map<std::string, std::string> first_pass, second_pass;
  for (const auto& puzzle : twinclue::db::ReadPairs(pairs, "pairs.txt").puzzles) {
    const size_t blank = puzzle.find(' ');
    const std::string left = puzzle.substr(0, blank + 1), right = puzzle.substr(blank + 1);
    const auto first = first_pass.emplace(left + masked(right), puzzle);
    EXPECT_TRUE(first.second) << puzzle << " and " << first.first->second << " in the first pass";
    const auto second = second_pass.emplace(masked(left) + right, puzzle);
    EXPECT_TRUE(second.second) << puzzle << " and " << second.first->second
                               << " in the second pass";
  }
}

TEST_F(DbTool, TheShippedDatabaseRebuildsByteForByte) {
  ASSERT_EQ(Run({"build", TWINCLUE_PAIRS, Path("first")}), kExitDone) << err_.str();
  ASSERT_EQ(Run({"build", TWINCLUE_PAIRS, Path("second")}), kExitDone) << err_.str();
  const std::string first = ReadBytes(Path("first"));
  EXPECT_EQ(first, ReadBytes(Path("second")));
  EXPECT_EQ(first, ReadBytes(TWINCLUE_DATABASE));
}

#endif

}  // namespace
