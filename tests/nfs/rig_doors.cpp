// Plays the built door as the nodes of a board whose machines share one door folder, each node
// a local call on a pty of its own with its own drop file. Two runs:
//   play: every node answers one puzzle, and all press Enter after Q in the same instant,
//         round after round; then every game that reached its quit must be in the table, the
//         table whole after every round, and no temporary file left beside it.
//   kill: one node is killed (SIGKILL) at a random moment of recording its game, run after
//         run, and a node on another folder then plays a whole game: the table must stay
//         whole, and the next node must record its game and leave no temporary file behind.
// The folders are one door folder seen from several machines (mounts of one export); the first
// is where the table is read. Prints a line a round or run and the totals; exits 1 when a check
// fails, 2 on a usage error.
//   nfs_rig_doors play DOOR ROUNDS FOLDER:NODES [FOLDER:NODES...]
//   nfs_rig_doors kill DOOR RUNS SEED FOLDER NEXT_FOLDER
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/door_process.h"
#include "tests/support/screen.h"

namespace {

namespace fs = std::filesystem;
using testing_support::AtGuess;
using testing_support::DoorLaunch;
using testing_support::DoorProcess;
using testing_support::ReadWhole;
using testing_support::Screen;
using testing_support::Session;
using testing_support::Shows;
using testing_support::Terminal;
using Clock = std::chrono::steady_clock;

// A door over a network file system starts and records more slowly than on a local disk, and
// eight of them wait for one lock in turn.
constexpr int kStartLimitMs = 60000;
constexpr int kStepLimitMs = 15000;
constexpr int kRecordLimitMs = 180000;
constexpr int kEndLimitMs = 30000;

// Table layout: line 1's fifth item is the rows in use, the rows are lines 8-19, 20 lines in
// all; a row has ten fields, the name second and the games played ninth.
constexpr size_t kTableLines = 20;
constexpr size_t kFirstRowLine = 7;
constexpr int kMostRows = 12;
constexpr size_t kRowFields = 10;

std::string CallerName(int node) {
  return "Rig Node " + std::to_string(node);
}

std::vector<std::string> Split(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  size_t from = 0;
  while (true) {
    const size_t at = text.find(separator, from);
    parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) return parts;
    from = at + separator.size();
  }
}

// Names as the door keeps them in the table, in capitals.
std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), ::toupper);
  return text;
}

bool AllDigits(const std::string& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What the table holds: whole (every line there, each row with all its fields) or not, and the
// games played of each caller.
struct Table {
  bool whole = false;
  std::string fault;
  std::map<std::string, int> played;
};

Table ReadTable(const fs::path& file) {
  Table table;
  const std::string bytes = ReadWhole(file);
  if (bytes.size() < 2 || bytes.substr(bytes.size() - 2) != "\r\n") {
    table.fault = "does not end in a line end (" + std::to_string(bytes.size()) + " bytes)";
    return table;
  }
  std::vector<std::string> lines = Split(bytes.substr(0, bytes.size() - 2), "\r\n");
  if (lines.size() != kTableLines) {
    table.fault = std::to_string(lines.size()) + " lines";
    return table;
  }
  const std::vector<std::string> head = Split(lines[0], ",");
  std::string rows_text = head.size() >= 8 ? head[4] : "";
  rows_text.erase(0, rows_text.find_first_not_of(' '));
  if (!AllDigits(rows_text) || std::stoi(rows_text) > kMostRows) {
    table.fault = "line 1 is \"" + lines[0] + "\"";
    return table;
  }
  const int rows = std::stoi(rows_text);
  for (int row = 0; row < rows; ++row) {
    const std::vector<std::string> fields = Split(lines[kFirstRowLine + row], ",");
    if (fields.size() != kRowFields || !AllDigits(fields[8])) {
      table.fault = "row " + std::to_string(row + 1) + " is \"" + lines[kFirstRowLine + row] + "\"";
      return table;
    }
    table.played[Upper(fields[1])] = std::stoi(fields[8]);
  }
  table.whole = true;
  return table;
}

int PlayedBy(const Table& table, int node) {
  const auto found = table.played.find(Upper(CallerName(node)));
  return found == table.played.end() ? 0 : found->second;
}

// The temporary files in the folder: the door writes each new table and bulletin as
// NAME.<process>-<n>.tmp beside NAME before renaming it into place.
std::set<std::string> TemporaryFiles(const fs::path& folder) {
  std::set<std::string> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (Upper(name).ends_with(".TMP")) found.insert(name);
  }
  return found;
}

// The file a temporary file was to replace: its name less the last two dotted parts.
std::string ReplacedBy(const std::string& temporary) {
  std::string name = temporary.substr(0, temporary.rfind('.'));
  return name.substr(0, name.rfind('.'));
}

std::string Names(const std::set<std::string>& names) {
  std::string text;
  for (const auto& name : names) text += (text.empty() ? "" : " ") + name;
  return text;
}

// The hidden half of the puzzle on the screen: the title row shows the puzzle's record number
// in the database, and the first pass hides what follows the record's first blank.
std::string AnswerOnScreen(const std::string& database, const Screen& screen) {
  std::string row;
  for (int r = 1; r <= 25 && row.empty(); ++r)
    if (screen.Row(r).find(" out of ") != std::string::npos && screen.Row(r).ends_with("):"))
      row = screen.Row(r);
  const auto open = row.rfind('(');
  const int record = open == std::string::npos ? 0 : std::atoi(row.c_str() + open + 1);
  constexpr size_t kRecordSize = 27;
  constexpr size_t kTextSize = 25;
  if (record <= 0 || record * kRecordSize > database.size()) return {};
  std::string text = database.substr((record - 1) * kRecordSize, kTextSize);
  text.erase(text.find_last_not_of(' ') + 1);
  const auto blank = text.find(' ');
  return blank == std::string::npos ? std::string() : text.substr(blank + 1);
}

std::string FirstError(const std::string& received) {
  static const std::regex error("Error ([0-9]+) in Line ([0-9]+)");
  std::smatch match;
  if (!std::regex_search(received, match, error)) return {};
  return "error " + match[1].str() + " at line " + match[2].str();
}

// One node's call: its pty, the door on it, and how far the game got.
struct Node {
  int number = 0;
  fs::path folder;
  int master = -1;
  std::unique_ptr<Terminal> terminal;
  DoorProcess door;
  Session session;
  bool reached_quit = false;
  bool went_on = false;  // the door went on after the game (the play-again question)
  std::string stuck;     // where the driving stopped, when it did
  std::string error;
  Clock::duration recording{};
  // The caller hangs up once the game is recorded, instead of waiting for the closing screen.
  bool hang_up_after_recording = false;

  ~Node() {
    if (master >= 0) close(master);
  }
};

void WriteDropFile(const fs::path& folder, int node) {
  const fs::path node_folder = folder / ("NODE" + std::to_string(node));
  fs::create_directories(node_folder);
  std::ofstream out(node_folder / "DOOR32.SYS", std::ios::binary | std::ios::trunc);
  out << "0\r\n0\r\n38400\r\nRig BBS\r\n"
      << node << "\r\n"
      << CallerName(node) << "\r\n"
      << CallerName(node) << "\r\n10\r\n60\r\n1\r\n"
      << node << "\r\n";
}

// Starts the door for the node: run only while no other thread of this program runs, since
// the child does more than exec.
bool StartNode(Node& node, const std::string& door, const fs::path& folder, int number) {
  node.number = number;
  node.folder = folder;
  WriteDropFile(folder, number);
  int slave = -1;
  if (!testing_support::OpenPty(&node.master, &slave)) return false;
  node.terminal = std::make_unique<Terminal>(node.master, /*utf8=*/true);
  node.session.Watch(node.terminal.get());
  DoorLaunch launch;
  launch.program = door;
  launch.args = {"TWINCLUE.CFG"};
  launch.environment = {{"NODE", std::to_string(number)}};
  launch.stdin_fd = launch.stdout_fd = launch.stderr_fd = slave;
  launch.controlling_tty = slave;
  node.door.Start(launch, folder);
  close(slave);
  return node.door.Running();
}

// Types keys until the screen answers; a key typed while the door flushes its type-ahead is
// lost, so it is typed again, after a wait long enough for a slow folder.
bool Type(Node& node, const std::string& keys, const testing_support::ScreenTest& answered,
          const char* step) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    node.session.Pump(100);
    if (answered(node.terminal->screen())) return true;
    if (write(node.master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) break;
    if (node.session.WaitFor(*node.terminal, answered, kStepLimitMs)) return true;
  }
  node.stuck = step;
  node.error = FirstError(node.terminal->received());
  return false;
}

// From the start of the call to the Q typed at the next puzzle, one puzzle answered.
bool PlayToQuit(Node& node, const std::string& database) {
  if (!node.session.WaitFor(
          *node.terminal, [](const Screen& s) { return Shows(s, "Do you want instructions"); },
          kStartLimitMs)) {
    node.stuck = "start";
    node.error = FirstError(node.terminal->received());
    return false;
  }
  if (!Type(node, "\r", AtGuess, "instructions")) return false;
  const std::string answer = AnswerOnScreen(database, node.terminal->screen());
  if (answer.size() < 2) {
    node.stuck = "no answer found for the puzzle";
    return false;
  }
  const auto echoed = [](const Screen& s) {
    return s.Row(19).find_first_not_of(' ') != std::string::npos;
  };
  if (!Type(node, answer.substr(0, 1), echoed, "first letter")) return false;
  if (!Type(
          node, answer.substr(1) + "\r",
          [](const Screen& s) { return Shows(s, "Congratulations, you got it right!"); }, "answer"))
    return false;
  if (!Type(node, " ", AtGuess, "next puzzle")) return false;
  if (!Type(
          node, "q",
          [](const Screen& s) {
            const std::string row = s.Row(19);
            return !row.empty() && row.back() == 'Q';
          },
          "quit"))
    return false;
  node.reached_quit = true;
  return true;
}

bool GameOver(const Node& node) {
  const Screen& s = node.terminal->screen();
  return Shows(s, "play again") || Shows(s, "score list") || node.terminal->ended() ||
         !FirstError(node.terminal->received()).empty();
}

// Enter after the Q: the game is recorded; then no score list, no other game, and the end.
void QuitAndEnd(Node& node) {
  const auto entered = Clock::now();
  if (write(node.master, "\r", 1) == 1)
    node.session.WaitFor(
        *node.terminal, [&node](const Screen&) { return GameOver(node); }, kRecordLimitMs);
  node.recording = Clock::now() - entered;
  node.error = FirstError(node.terminal->received());
  const Screen& s = node.terminal->screen();
  if (node.error.empty() && Shows(s, "score list") && !Shows(s, "play again"))
    Type(
        node, "n\r", [](const Screen& t) { return Shows(t, "play again"); }, "score list");
  node.went_on = node.error.empty() && Shows(s, "play again");
  if (node.went_on && node.hang_up_after_recording) {
    close(node.master);
    node.master = -1;
  }
  const auto answered_no = [](const Screen& t) {
    const std::string row = t.Row(t.CursorRow());
    return row.size() > 1 && row.back() == 'N';
  };
  if (node.went_on && node.master >= 0 && Type(node, "n", answered_no, "play again") &&
      write(node.master, "\r", 1) != 1)
    node.stuck = "play again";
  if (!node.session.WaitForEnd(node.door, kEndLimitMs)) {
    if (node.stuck.empty()) node.stuck = "end";
    kill(node.door.pid(), SIGKILL);
    node.session.WaitForEnd(node.door, kEndLimitMs);
  }
}

// One whole game of one node, start to end; true when it went on past recording.
bool PlayGame(Node& node, const std::string& door, const fs::path& folder, int number,
              const std::string& database) {
  if (!StartNode(node, door, folder, number)) {
    node.stuck = "start";
    return false;
  }
  if (PlayToQuit(node, database)) QuitAndEnd(node);
  if (node.door.Running()) {
    kill(node.door.pid(), SIGKILL);
    node.session.WaitForEnd(node.door, kEndLimitMs);
  }
  return node.went_on;
}

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

struct Place {
  fs::path folder;
  int nodes = 0;
};

int Play(const std::string& door, int rounds, const std::vector<Place>& places) {
  const fs::path table_file = places.front().folder / "TWINCLUE.SCR";
  const std::string database = ReadWhole(places.front().folder / "TWINCLUE");
  int total_nodes = 0;
  for (const Place& place : places) total_nodes += place.nodes;

  int reached = 0, recorded = 0, lost_with_error = 0, lost_silently = 0, torn = 0, stuck = 0;
  std::map<std::string, int> errors;
  Table before = ReadTable(table_file);
  if (!before.whole) {
    std::printf("the table is not whole before the first round: %s\n", before.fault.c_str());
    return 1;
  }
  for (int round = 1; round <= rounds; ++round) {
    std::vector<std::unique_ptr<Node>> nodes;
    int number = 0;
    for (const Place& place : places)
      for (int i = 0; i < place.nodes; ++i) {
        nodes.push_back(std::make_unique<Node>());
        if (!StartNode(*nodes.back(), door, place.folder, ++number)) nodes.back()->stuck = "start";
      }
    // Every node waits at its Q until all are there, then all press Enter together.
    std::barrier all_at_quit(total_nodes);
    std::vector<std::thread> threads;
    for (auto& node : nodes)
      threads.emplace_back([&all_at_quit, &database, node = node.get()] {
        if (!node->stuck.empty() || !PlayToQuit(*node, database)) {
          all_at_quit.arrive_and_drop();
          return;
        }
        all_at_quit.arrive_and_wait();
        QuitAndEnd(*node);
      });
    for (auto& thread : threads) thread.join();

    const Table after = ReadTable(table_file);
    int round_reached = 0, round_recorded = 0;
    std::string notes;
    double longest = 0;
    for (auto& node : nodes) {
      if (node->door.Running()) {
        kill(node->door.pid(), SIGKILL);
        node->session.WaitForEnd(node->door, kEndLimitMs);
      }
      if (!node->stuck.empty()) {
        ++stuck;
        notes += " node " + std::to_string(node->number) + " stopped at " + node->stuck +
                 (node->error.empty() ? "" : " (" + node->error + ")") + ";";
      }
      if (!node->reached_quit) continue;
      ++round_reached;
      longest = std::max(longest, Seconds(node->recording));
      const bool in_table =
          after.whole && PlayedBy(after, node->number) > PlayedBy(before, node->number);
      if (in_table) ++round_recorded;
      if (!node->error.empty()) ++errors[node->error];
      if (!in_table && node->error.empty()) ++lost_silently;
      if (!in_table && !node->error.empty()) ++lost_with_error;
    }
    if (!after.whole) {
      ++torn;
      notes += " the table is torn: " + after.fault + ";";
    }
    const std::set<std::string> temporary = TemporaryFiles(places.front().folder);
    if (!temporary.empty()) notes += " temporary files: " + Names(temporary) + ";";
    std::printf("round %d: %d reached Q, %d recorded, longest recording %.1f s;%s\n", round,
                round_reached, round_recorded, longest, notes.c_str());
    std::fflush(stdout);
    reached += round_reached;
    recorded += round_recorded;
    if (after.whole) before = after;
  }

  const std::set<std::string> left = TemporaryFiles(places.front().folder);
  std::printf("games that reached Q: %d of %d\n", reached, rounds * total_nodes);
  std::printf("recorded: %d\n", recorded);
  std::printf("lost: %d (%d with an error shown, %d without a word)\n", reached - recorded,
              lost_with_error, lost_silently);
  for (const auto& [error, count] : errors) std::printf("  %s: %d\n", error.c_str(), count);
  std::printf("calls stopped before their end: %d\n", stuck);
  std::printf("torn tables: %d\n", torn);
  std::printf("temporary files left: %zu%s%s\n", left.size(), left.empty() ? "" : ": ",
              Names(left).c_str());
  const bool passed = reached == rounds * total_nodes && recorded == reached && torn == 0 &&
                      left.empty() && stuck == 0;
  std::printf("%s\n", passed ? "every game recorded" : "FAILED");
  return passed ? 0 : 1;
}

int KillWhileRecording(const std::string& door, int runs, unsigned seed, const fs::path& folder,
                       const fs::path& next_folder) {
  const fs::path table_file = folder / "TWINCLUE.SCR";
  const std::string database = ReadWhole(folder / "TWINCLUE");
  // How long recording takes here: the kill falls anywhere from the Enter after the Q to the
  // moment the door shows that it went on.
  Clock::duration window{};
  for (int i = 0; i < 3; ++i) {
    Node calibration;
    if (!PlayGame(calibration, door, folder, 1, database)) {
      std::printf("a whole game did not play: stopped at %s %s\n", calibration.stuck.c_str(),
                  calibration.error.c_str());
      return 1;
    }
    window = std::max(window, calibration.recording);
  }
  std::printf("recording takes up to %.3f s; seed %u\n", Seconds(window), seed);

  std::mt19937 random(seed);
  std::uniform_int_distribution<int64_t> moment(
      0, std::chrono::duration_cast<std::chrono::microseconds>(window).count());
  int torn = 0, killed_with_temporary = 0, left_after_next = 0, next_lost = 0, stuck = 0;
  std::map<std::string, int> by_file;
  for (int run = 1; run <= runs; ++run) {
    const std::set<std::string> before_run = TemporaryFiles(folder);
    Node victim;
    if (!StartNode(victim, door, folder, 1) || !PlayToQuit(victim, database)) {
      std::printf("run %d: the killed node stopped at %s\n", run, victim.stuck.c_str());
      ++stuck;
      continue;
    }
    const int64_t delay = moment(random);
    if (write(victim.master, "\r", 1) != 1) return 1;
    std::this_thread::sleep_for(std::chrono::microseconds(delay));
    kill(victim.door.pid(), SIGKILL);
    victim.session.WaitForEnd(victim.door, kEndLimitMs);

    const Table after_kill = ReadTable(table_file);
    std::set<std::string> new_temporary;
    for (const auto& name : TemporaryFiles(folder))
      if (!before_run.count(name)) new_temporary.insert(name);
    if (!new_temporary.empty()) ++killed_with_temporary;
    for (const auto& name : new_temporary) ++by_file[ReplacedBy(name)];
    if (!after_kill.whole) ++torn;

    Node next;
    next.hang_up_after_recording = true;
    const bool played = PlayGame(next, door, next_folder, 2, database);
    const Table after_next = ReadTable(table_file);
    const bool recorded = played && after_kill.whole && after_next.whole &&
                          PlayedBy(after_next, 2) > PlayedBy(after_kill, 2);
    if (!recorded) ++next_lost;
    const std::set<std::string> left = TemporaryFiles(folder);
    if (!left.empty()) ++left_after_next;
    std::printf(
        "run %d: killed %.3f s into recording; table %s; %s%s; next node's game %s%s\n", run,
        static_cast<double>(delay) / 1e6,
        after_kill.whole ? "whole" : ("torn: " + after_kill.fault).c_str(),
        new_temporary.empty() ? "no temporary file" : "left ", Names(new_temporary).c_str(),
        recorded ? "recorded" : "NOT recorded",
        left.empty() ? "" : (", " + std::to_string(left.size()) + " still there after it").c_str());
    std::fflush(stdout);
  }

  std::printf("runs: %d, killed before their end: %d\n", runs, runs - stuck);
  std::printf("torn tables: %d\n", torn);
  std::printf("runs that left a temporary file at the kill: %d", killed_with_temporary);
  for (const auto& [file, count] : by_file) std::printf(" (%s %d)", file.c_str(), count);
  std::printf("\nruns with a temporary file still there after the next node's game: %d\n",
              left_after_next);
  std::printf("next node's games not recorded: %d\n", next_lost);
  const bool passed = torn == 0 && left_after_next == 0 && next_lost == 0 && stuck == 0;
  std::printf("%s\n", passed ? "no temporary file left, every next game recorded" : "FAILED");
  return passed ? 0 : 1;
}

int Usage() {
  std::fprintf(stderr,
               "usage: nfs_rig_doors play DOOR ROUNDS FOLDER:NODES [FOLDER:NODES...]\n"
               "       nfs_rig_doors kill DOOR RUNS SEED FOLDER NEXT_FOLDER\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // A pty whose door has ended must not end this program.
  signal(SIGPIPE, SIG_IGN);
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 4 && args[0] == "play") {
    std::vector<Place> places;
    for (size_t i = 3; i < args.size(); ++i) {
      const auto colon = args[i].rfind(':');
      if (colon == std::string::npos) return Usage();
      places.push_back({args[i].substr(0, colon), std::atoi(args[i].c_str() + colon + 1)});
      if (places.back().nodes <= 0) return Usage();
    }
    const int rounds = std::atoi(args[2].c_str());
    return rounds > 0 ? Play(args[1], rounds, places) : Usage();
  }
  if (args.size() == 6 && args[0] == "kill") {
    const int runs = std::atoi(args[2].c_str());
    return runs > 0 ? KillWhileRecording(
                          args[1], runs,
                          static_cast<unsigned>(std::strtoul(args[3].c_str(), nullptr, 10)),
                          args[4], args[5])
                    : Usage();
  }
  return Usage();
}
