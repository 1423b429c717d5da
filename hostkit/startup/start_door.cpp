// Start-up, step by step in the order the rest of the door relies on: the prompt-text file must
// be known before any message can be shown, the configuration before the drop file, the drop
// file before the name, the port and the colours are settled, and all of them before the first
// output and the status bar.
#include "hostkit/startup/start_door.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "hostkit/call.h"
#include "hostkit/failure.h"
#include "hostkit/input/absent_sysop.h"
#include "hostkit/input/error_trap.h"
#include "hostkit/input/file_checks.h"
#include "hostkit/input/keys.h"
#include "hostkit/input/must_read.h"
#include "hostkit/input/time_check.h"
#include "hostkit/machine.h"
#include "hostkit/output/output.h"
#include "hostkit/platform/line_request.h"
#include "hostkit/prompt_file.h"
#include "hostkit/random.h"
#include "hostkit/scores/record_game.h"
#include "hostkit/scores/score_record.h"
#include "hostkit/startup/command_line.h"
#include "hostkit/startup/config_file.h"
#include "hostkit/startup/console_owner.h"
#include "hostkit/startup/dropfiles/dropfile.h"
#include "hostkit/startup/proper_case.h"
#include "hostkit/startup/start_inputs.h"
#include "hostkit/startup/status_texts.h"
#include "hostkit/startup/write_checks.h"
#include "hostkit/util/calendar.h"
#include "hostkit/util/strings.h"

namespace hostkit {
namespace {

constexpr int16_t kFirstPromptLine = 1;
constexpr int16_t kNobodyLine = 2;
constexpr int16_t kOldSystemLine = 22;
constexpr int16_t kNoConfigLine = 23;
constexpr int16_t kOldestSystem = 310;
constexpr int32_t kLocLineOpen = 60960;

// Stops before the prompt-text file can be used, so the two lines are built in: on the local
// screen, in light red, with the tone. Nothing has been sent to a caller. Once the break keys
// are hooked the sysop gets 3 seconds to read the lines, and the keys go back. When nobody
// watches the screen the lines and the detail go to standard error, and to the error log once
// its folder is known; to the system's log when neither takes them.
[[noreturn]] void StopWithFixedLines(std::string_view first, std::string_view second,
                                     std::string_view detail, bool log_known) {
  const std::vector<std::string> text = {std::string(first), std::string(second)};
  bool told = TellStandardError(text, detail);
  if (log_known) told = LogStop(text, detail) || told;
  if (!told && NobodyWatchesTheScreen()) TellSystemLog(text, detail);
  SetLocalColour(12, 0);
  ConsoleWrite(std::string(first) + "\r\n" + std::string(second) + "\r\n");
  Machine().speaker->Tone(50, 30);
  if (CurrentCall().machine.break_guard_installed) {
    if (StopPauseIsRead()) Pause(3);
    RestoreBreakKeys();
  }
  SetExitCode(0);
  FlushOutput();
  Machine().console->Restore();
  throw CallEnded{0};
}

// A time warning given since warned_before (the minutes last warned then) is on the caller's
// screen: it stays to be read before a clear.
void HoldNewWarning(int16_t warned_before) {
  const int16_t warned = Shared().LastWarnedMinutes;
  if (warned > 0 && warned != warned_before)
    HoldForReading(Machine().clock->MonotonicNanos(), HoldKey::kPolled);
}

// The local screen as start-up wants it: no leftover text on the status row, white on black.
void PrepareLocalScreen() {
  const auto& cursor = Machine().console->Cursor();
  ConsoleWrite("\x1b[25;1H\x1b[2K\x1b[" + util::NumberText(cursor.Row()) + ";" +
               util::NumberText(cursor.Column()) + "H");
  SetLocalColour(15, 0);
}

// The operating system's version as major x 100 + minor; a major of 0 is version 1.0.
int16_t SystemVersion() {
  int16_t major = 0;
  int16_t minor = 0;
  GetDosVersion(major, minor);
  if (major == 0) return 100;
  return static_cast<int16_t>(major * 100 + minor);
}

// The door cannot run: a local message through the fatal stop. Colour, music and sound are on
// so that the closing screen after it looks as it should; no port has been opened.
[[noreturn]] void StopWithPromptLine(int16_t prompt_line) {
  auto& shared = Shared();
  shared.AnsiEnabled = 1;
  shared.MusicEnabled = 1;
  shared.SoundEnabled = 1;
  FatalStop(FetchPromptLine(prompt_line));
}

// STDIO and SOCKET:n win over what the drop file said about the port: the caller is remote,
// and a remote call always has a port number.
void KeepCommandLineTransport(const TransportChoice& chosen, SharedRecord& shared,
                              TransportChoice& transport) {
  if (!chosen.chosen_on_command_line) return;
  transport.kind = chosen.kind;
  transport.fd = chosen.fd;
  transport.chosen_on_command_line = true;
  if (shared.ComPort == 0) shared.ComPort = 1;
}

// The transport start-up chose, as the machine knows it.
platform::LineRequest LineRequestFor(const SharedRecord& shared, const TransportChoice& transport) {
  using Kind = TransportChoice::Kind;
  using Wanted = platform::LineRequest::Kind;
  platform::LineRequest request;
  switch (transport.kind) {
    case Kind::kNone:
      request.kind = Wanted::kNone;
      break;
    case Kind::kSocket:
      request.kind = Wanted::kSocket;
      break;
    case Kind::kStdio:
      request.kind = Wanted::kStdio;
      break;
    case Kind::kSerial:
      request.kind = Wanted::kSerial;
      break;
  }
  request.fd = transport.fd;
  request.com_port = shared.ComPort;
  request.flow_control = shared.FlowControl;
  request.use_fossil = shared.UseFossil;
  request.com_irq = shared.ComIrq;
  return request;
}

// Opens the caller's side as the settings say: a remote call that named no transport is on a
// serial port. A line that cannot be opened is a failure the trap reports, never a silent end.
void OpenCallerLine(SharedRecord& shared) {
  auto& call = CurrentCall();
  auto& transport = call.transport;
  if (shared.ComPort == 0) {
    transport.kind = TransportChoice::Kind::kNone;
    transport.fd = -1;
  } else if (transport.kind == TransportChoice::Kind::kNone) {
    transport.kind = TransportChoice::Kind::kSerial;
  }
  // The transport is final: so is the local screen's owner, before a line can report on it.
  SettleConsole(OwnerOfTransport(transport.kind));
  auto& machine = Machine();
  if (machine.open_line) {
    const platform::LineOpenResult opened =
        machine.open_line(machine, LineRequestFor(shared, transport));
    if (!opened.opened) throw DoorFailure{kErrDeviceUnavailable, kLocLineOpen};
  }
  call.guard.port_opened = shared.ComPort != 0;
  // A send that waits for the caller still watches the time limits.
  Machine().line->SetRoomWait(WaitForRoom);
  Machine().line->SetCarrierWatch(0);
  if (shared.ComPort != 0) Machine().line->SetCarrierWatch(1);
  // A new line: the flush of type-ahead that follows looks once and does not wait.
  NoteActivity();
}

}  // namespace

// Readies the door for the caller, or stops it with a message for the sysop.
void StartDoor(const std::vector<std::string>& args) {
  auto& shared = Shared();
  StartInputs inputs;

  // Failures reach the library's trap through the frame the game runs the call in (RunCall).
  // Whose terminal the local screen is follows the transport, which the command line may
  // settle already; until the owner is known the screen's writes are held.
  SettleConsole(OwnerFromArguments(args));
  PrepareLocalScreen();
  SetBuiltInValues(shared);

  // The prompt-text file and the error log live in the LIB directory.
  const char* lib = std::getenv("LIB");
  if (lib == nullptr || *lib == '\0')
    StopWithFixedLines("Environment variable: LIB is missing!  Please see DOCS.",
                       "In AUTOEXEC.BAT add: SET LIB=<LOCATION OF HOSTKIT.TXT>",
                       lib == nullptr ? "LIB is not set" : "LIB is empty", /*log_known=*/false);
  std::string folder = lib;
  // On Linux the directory may end in '/' as well.
  if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
  shared.PromptFilePath = folder + "HOSTKIT.TXT";
  shared.ErrorLogPath = folder + "HOSTKIT.ERR";
  for (auto& slot : shared.PromptLineCache) slot.clear();

  // Too old an operating system.
  if (SystemVersion() < kOldestSystem) StopWithPromptLine(kOldSystemLine);

  // Break keys, random numbers, file sharing.
  HookBreakKeys();
  shared.StartSeconds = util::ClockTextToSeconds(SystemTimeText());
  StartTimeAllowance();
  SeedRandomFromSystem();
  shared.FileSharing = SharingLoaded() == -1 ? 1 : 0;
  if (shared.FileSharing == 1) SetSharingRetries(10, 1);

  // Without the prompt-text file no message can be shown. It is read once, whole, here.
  std::string unusable;
  switch (LoadPromptFile(unusable)) {
    case PromptFileState::kLoaded:
      break;
    case PromptFileState::kMissing:
      StopWithFixedLines("File: HOSTKIT.TXT is missing!  Please see SYSOP.DOC.",
                         "Put HOSTKIT.TXT in AUTOEXEC.BAT's <SET LIB=> directory.",
                         "Looked for: " + LookedFor(shared.PromptFilePath), /*log_known=*/true);
    case PromptFileState::kUnusable:
      StopWithFixedLines("File: HOSTKIT.TXT cannot be read (" + unusable + ").",
                         "Put a readable HOSTKIT.TXT in AUTOEXEC.BAT's <SET LIB=> directory.",
                         "Looked for: " + LookedFor(shared.PromptFilePath), /*log_known=*/true);
  }

  // Environment, command line, configuration path, keywords.
  ReadEnvironment(inputs, shared);
  SplitCommandLine(args, inputs);
  if (inputs.CommandWords[1].empty()) StopWithPromptLine(kNoConfigLine);
  inputs.ConfigPath = ReplacePathPlaceholders(inputs.CommandWords[1], inputs);
  inputs.UseDropFile = 1;
  shared.ColourOption = -1;
  shared.MusicOption = -1;
  shared.SoundOption = -1;
  auto& transport = CurrentCall().transport;
  transport = TransportChoice{};
  ApplyCommandWords(inputs, shared, transport);
  CurrentCall().keys.vt_keys = inputs.VtKeys == 1;

  // The multitasker gets its first time slice back; the closing screen's line 1.
  shared.MultitaskerPresent = DetectMultitasker() == -1 ? 1 : 0;
  if (shared.MultitaskerPresent == 1) ReleaseTimeSlice();
  shared.PromptLine1 = FetchPromptLine(kFirstPromptLine);

  // The configuration file. It is read whole and closed here: nothing later reads it.
  ReadConfigFile(inputs.ConfigPath, shared);
  // A board that passes the drop file's path names it on the command line instead.
  if (!inputs.DropPathWord.empty()) shared.DropFilePath = inputs.DropPathWord;
  shared.DropFilePath = ReplacePathPlaceholders(util::UpperCase(shared.DropFilePath), inputs);
  if (shared.UserName == "SYSOP") shared.UserName = shared.SysopName;

  // The drop file may change the name, the speed, the port, the node, the colours and the
  // time allowed; a transport chosen on the command line outranks its port.
  shared.FlowControl = 3;
  const TransportChoice chosen = transport;
  // Only DOOR32.SYS can put the caller on standard output.
  if (inputs.UseDropFile == 1 && !chosen.chosen_on_command_line &&
      !DropFileChoosesTransport(shared.DropFilePath))
    SettleConsole(ConsoleOwner::kSysop);
  if (inputs.UseDropFile == 1) LoadDropFile();
  KeepCommandLineTransport(chosen, shared, transport);
  // The sysop's cap holds whatever the drop file gave (some boards always write the same time).
  if (inputs.MaxMinutes > 0 && shared.TimeAllowedSeconds > inputs.MaxMinutes * 60)
    shared.TimeAllowedSeconds = inputs.MaxMinutes * 60;

  // The name as the other callers will see it, and as the table can hold it.
  shared.UserName = util::UpperCase(NameTheTableHolds(shared.UserName));
  if (inputs.MixedCaseNames == 1) shared.UserName = ProperCase(shared.UserName);

  // A local call has colour, music and sound unless the command line said no.
  if (shared.ComPort == 0) {
    shared.UseFossil = 0;
    shared.FlowControl = 0;
    shared.LocalMode = 1;
    if (shared.NodeNumber == 0) shared.NodeNumber = 1;
    shared.AnsiEnabled = static_cast<int16_t>(std::abs(shared.ColourOption));
    shared.MusicEnabled = static_cast<int16_t>(std::abs(shared.MusicOption));
    shared.SoundEnabled = static_cast<int16_t>(std::abs(shared.SoundOption));
  }

  // The caller's line, the score files' names, the status bar's texts.
  OpenCallerLine(shared);
  shared.ScoreFilePath = shared.GameBaseName + ".SCR";
  shared.LeaderFilePath = shared.GameBaseName + ".LDR";
  PrepareStatusTexts(shared);

  // A clean start on both screens, and the bar. The flush's poll is the first time check: a
  // caller with under four minutes left is warned there, and the warning stays to be read
  // before the clear.
  int16_t warned = shared.LastWarnedMinutes;
  FlushKeys();
  HoldNewWarning(warned);
  shared.MinutesLeft = 0;
  ClearScreen();
  warned = shared.LastWarnedMinutes;
  shared.StartTimeText = SystemTimeText();
  ShowStatusLine();

  // The caller's earlier score, and the record that fills the table's spare row.
  LoadCallerScore();
  shared.DefaultScoreRecord = "0," + FetchPromptLine(kNobodyLine) + ",0,0,,,1,,0,01-01-1980";

  // A game that cannot be recorded is refused before it is played: the table has named its
  // bulletins by now.
  CheckDoorCanWrite();

  // A warning drawn since the clear would go with the game's first screen.
  HoldNewWarning(warned);
}

}  // namespace hostkit
