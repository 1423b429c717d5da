// The sub-commands of twinclue-db and the dispatch between them.
#include "tools/twinclue_db/commands.h"

#include "game/puzzle_rules.h"
#include "tools/twinclue_db/ambiguity.h"
#include "tools/twinclue_db/database_check.h"
#include "tools/twinclue_db/database_format.h"
#include "tools/twinclue_db/pairs_file.h"
#include "tools/twinclue_db/puzzle_text.h"
#include "tools/twinclue_db/tool_files.h"
#include "twinclue_version.h"

namespace twinclue::db {
namespace {

constexpr const char* kUsage =
    "Usage: twinclue-db build [--allow-ambiguous] PAIRS-FILE DATABASE\n"
    "       twinclue-db list DATABASE\n"
    "       twinclue-db check [--allow-ambiguous] DATABASE\n"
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
    "         nothing is written: a hidden part of Q, H or S alone (the game's commands), a\n"
    "         last character \";\" or an \"@X\" (which the game's print drops or takes as\n"
    "         colour), among others. So is every ambiguous puzzle, which another puzzle of the\n"
    "         file makes look the same in a pass (the same shown part, a hidden part of the\n"
    "         same mask) with another answer; each is named with the puzzles it collides with.\n"
    "         Otherwise the database is written beside DATABASE and then renamed over it, so\n"
    "         it is never left half-made. DATABASE must be a regular file or a new one; a\n"
    "         symbolic link of the tool's user or root is followed and its target replaced,\n"
    "         and the target keeps its mode; a link of another user is refused.\n"
    "  list   prints the puzzles of a database, one a line, as the game reads them; the\n"
    "         listing builds the same database again. A record with a byte outside printable\n"
    "         ASCII is listed as a comment, quoted, each such byte as \"?\".\n"
    "  check  checks every record of a database by the same rules, ambiguity included, and\n"
    "         the file's length.\n"
    "\n"
    "  --allow-ambiguous  ambiguous puzzles are only counted, in one note, and do not stop\n"
    "                     the build or fail the check.\n"
    "\n"
    "Exit status: 0 done, 1 refused or a file could not be read or written, 2 wrong usage.\n";

constexpr std::string_view kAllowAmbiguous = "--allow-ambiguous";

// True when every byte of text is printable ASCII, as every buildable puzzle is.
bool Printable(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) return false;
  return true;
}

void Report(const std::vector<std::string>& messages, std::ostream& err) {
  for (const auto& message : messages) err << message << '\n';
}

int Build(const std::string& pairs_path, const std::string& database_path, bool allow_ambiguous,
          std::ostream& out, std::ostream& err) {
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
  const AmbiguityReport ambiguity = FindAmbiguities(pairs.puzzles);
  if (!ambiguity.found.empty()) {
    if (!allow_ambiguous) {
      for (const auto& found : ambiguity.found)
        err << pairs_path << ":" << pairs.lines[found.puzzle] << ": "
            << AmbiguityMessage(
                   found, pairs.puzzles,
                   [&](size_t other) { return "line " + std::to_string(pairs.lines[other]); })
            << '\n';
      err << pairs_path << ": " << AmbiguityCounts(ambiguity) << "; " << database_path
          << " was not written\n";
      return kExitRefused;
    }
    err << pairs_path << ": note: " << AmbiguityCounts(ambiguity) << ", allowed by "
        << kAllowAmbiguous << '\n';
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
  size_t unprintable = 0;
  for (size_t i = 0; i < records.fields.size(); ++i) {
    const std::string text = PuzzleTextOf(records.fields[i]);
    if (Printable(text)) {
      out << text << '\n';
      continue;
    }
    // A control byte would reach the terminal and act there; no build takes such a record, so
    // it is listed quoted, as a comment that the listing's build skips.
    out << "# record " << i + 1 << ", not printable: " << QuotedText(text) << '\n';
    ++unprintable;
  }
  if (unprintable != 0)
    err << database_path << ": note: " << unprintable
        << " records hold bytes outside printable ASCII; they are listed as comments, each such "
           "byte as \"?\"\n";
  if (records.partial_bytes != 0)
    err << database_path << ": note: a partial record of " << records.partial_bytes
        << " bytes at the end was left out, as the game leaves it\n";
  return kExitDone;
}

int Check(const std::string& database_path, bool allow_ambiguous, std::ostream& out,
          std::ostream& err) {
  std::string bytes;
  if (auto failure = ReadWholeFile(database_path, bytes); !failure.empty()) {
    err << "twinclue-db: " << failure << '\n';
    return kExitRefused;
  }
  const DatabaseCheck check = CheckDatabase(bytes, database_path);
  Report(check.notices, err);
  Report(check.refusals, err);
  const bool ambiguous = !check.ambiguities.empty();
  if (ambiguous && !allow_ambiguous) Report(check.ambiguities, err);
  if (!check.refusals.empty() || (ambiguous && !allow_ambiguous)) {
    err << database_path << ": " << check.refusals.size() << " refused, "
        << AmbiguityCounts(check.ambiguity) << '\n';
    return kExitRefused;
  }
  out << database_path << ": " << check.records << " puzzles, every one playable";
  if (ambiguous) out << "; " << AmbiguityCounts(check.ambiguity) << ", allowed";
  out << '\n';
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
  // The command, then its files and, for build and check, the one option anywhere among them.
  std::vector<std::string> files;
  bool allow_ambiguous = false;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == kAllowAmbiguous)
      allow_ambiguous = true;
    else
      files.push_back(args[i]);
  }
  const std::string command = args.empty() ? std::string() : args[0];
  const bool takes_option = command == "build" || command == "check";
  if (!allow_ambiguous || takes_option) {
    if (command == "build" && files.size() == 2)
      return Build(files[0], files[1], allow_ambiguous, out, err);
    if (command == "list" && files.size() == 1) return List(files[0], out, err);
    if (command == "check" && files.size() == 1) return Check(files[0], allow_ambiguous, out, err);
  }
  err << kUsage;
  return kExitUsage;
}

}  // namespace twinclue::db
