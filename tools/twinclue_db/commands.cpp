// The sub-commands of twinclue-db and the dispatch between them.
#include "tools/twinclue_db/commands.h"

#include "tools/twinclue_db/database_check.h"
#include "tools/twinclue_db/database_format.h"
#include "tools/twinclue_db/pairs_file.h"
#include "tools/twinclue_db/tool_files.h"
#include "twinclue_version.h"

namespace twinclue::db {
namespace {

constexpr const char* kUsage =
    "Usage: twinclue-db build PAIRS-FILE DATABASE\n"
    "       twinclue-db list DATABASE\n"
    "       twinclue-db check DATABASE\n"
    "       twinclue-db --help | --version\n"
    "\n"
    "Makes and checks the puzzle database of Twin Clues (the file TWINCLUE in the door's\n"
    "folder).\n"
    "\n"
    "  build  reads a text file of puzzles, one a line, such as SALT PEPPER: the first blank\n"
    "         divides the part shown from the part the caller must type (in the second pass\n"
    "         the other way round). Empty lines and lines starting with # are skipped. A\n"
    "         puzzle is at most 25 characters of printable ASCII; lower-case letters are\n"
    "         upper-cased. Lines the game could not play are refused by their line number and\n"
    "         nothing is written; otherwise the database is written beside DATABASE and then\n"
    "         renamed over it, so it is never left half-made.\n"
    "  list   prints the puzzles of a database, one a line, as the game reads them; the\n"
    "         listing builds the same database again.\n"
    "  check  checks every record of a database by the same rules, and the file's length.\n"
    "\n"
    "Exit status: 0 done, 1 refused or a file could not be read or written, 2 wrong usage.\n";

void Report(const std::vector<std::string>& messages, std::ostream& err) {
  for (const auto& message : messages) err << message << '\n';
}

int Build(const std::string& pairs_path, const std::string& database_path, std::ostream& out,
          std::ostream& err) {
  std::string contents;
  if (auto failure = ReadWholeFile(pairs_path, contents); !failure.empty()) {
    err << "twinclue-db: " << failure << '\n';
    return kExitRefused;
  }
  const PairsReading pairs = ReadPairs(contents, pairs_path);
  Report(pairs.notices, err);
  Report(pairs.refusals, err);
  if (!pairs.refusals.empty()) {
    err << pairs_path << ": " << pairs.refusals.size() << " refused; " << database_path
        << " was not written\n";
    return kExitRefused;
  }
  if (auto failure = ReplaceFile(database_path, EncodeDatabase(pairs.puzzles)); !failure.empty()) {
    err << "twinclue-db: " << failure << '\n';
    return kExitRefused;
  }
  out << database_path << ": " << pairs.puzzles.size() << " puzzles\n";
  return kExitDone;
}

int List(const std::string& database_path, std::ostream& out, std::ostream& err) {
  std::string bytes;
  if (auto failure = ReadWholeFile(database_path, bytes); !failure.empty()) {
    err << "twinclue-db: " << failure << '\n';
    return kExitRefused;
  }
  const DatabaseRecords records = SplitRecords(bytes);
  for (const auto& field : records.fields) out << GameText(field) << '\n';
  if (records.partial_bytes != 0)
    err << database_path << ": note: a partial record of " << records.partial_bytes
        << " bytes at the end was left out, as the game leaves it\n";
  return kExitDone;
}

int Check(const std::string& database_path, std::ostream& out, std::ostream& err) {
  std::string bytes;
  if (auto failure = ReadWholeFile(database_path, bytes); !failure.empty()) {
    err << "twinclue-db: " << failure << '\n';
    return kExitRefused;
  }
  const DatabaseCheck check = CheckDatabase(bytes, database_path);
  Report(check.notices, err);
  Report(check.refusals, err);
  if (!check.refusals.empty()) {
    err << database_path << ": " << check.refusals.size() << " refused\n";
    return kExitRefused;
  }
  out << database_path << ": " << check.records << " puzzles, every one playable\n";
  return kExitDone;
}

}  // namespace

int RunDbTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    out << kUsage;
    return kExitDone;
  }
  if (args.size() == 1 && args[0] == "--version") {
    out << "twinclue-db (Twin Clues) " TWINCLUE_VERSION "\n";
    return kExitDone;
  }
  if (args.size() == 3 && args[0] == "build") return Build(args[1], args[2], out, err);
  if (args.size() == 2 && args[0] == "list") return List(args[1], out, err);
  if (args.size() == 2 && args[0] == "check") return Check(args[1], out, err);
  err << kUsage;
  return kExitUsage;
}

}  // namespace twinclue::db
