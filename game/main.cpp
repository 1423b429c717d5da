// The twinclue program: the game on the real machine.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "game/entry.h"
#include "hostkit/call.h"
#include "hostkit/platform/platform.h"
#include "twinclue_version.h"

namespace {

constexpr const char* kUsage =
    "Usage: twinclue CONFIG-FILE [WORD...]\n"
    "       twinclue --help | --version\n"
    "\n"
    "Twin Clues, a word-puzzle door for bulletin-board systems. The board starts it for a\n"
    "caller in the door folder, which holds the puzzle database TWINCLUE, the help text\n"
    "TWINCLUE.HLP and the score table TWINCLUE.SCR. The environment variable LIB names\n"
    "the folder of the texts file HOSTKIT.TXT and the error log HOSTKIT.ERR; NODE fills\n"
    "%NODE% in the configuration file. twinclue-setup BOARD FOLDER makes a ready door\n"
    "folder with a start script that sets both.\n"
    "\n"
    "CONFIG-FILE (such as TWINCLUE.CFG) names the board's drop file on its first line, the\n"
    "board on its second and the sysop on its third. The words after it, in any order and\n"
    "case, later words winning (at most 14 are read):\n"
    "  LOCAL             a game on this console; no drop file is read\n"
    "  STDIO             the caller is on standard input and output\n"
    "  SOCKET:n          the caller is on the connected socket n (the board's %H)\n"
    "  PORT:n            the caller is on serial port n, /dev/ttyS0 for 1 to /dev/ttyS3 for 4,\n"
    "                    or the device named by the environment variable PORTDEV\n"
    "  NODE:n            this node's number\n"
    "  NAME:name         the caller's name (one word), for a game without a drop file\n"
    "  SECS:n            the caller's time in seconds, for a game without a drop file\n"
    "  COLOR, NOCOLOR    colour on or off\n"
    "  MUSIC, NOMUSIC    music on or off\n"
    "  SOUND, NOSOUND    sound on or off\n"
    "  MIXEDCASE         the caller's name in mixed case\n"
    "  HINT              the puzzle screen's Hint: row shows the hidden half's first letter\n"
    "  LEAGUE            the board takes part in the league of TWINCLUE.LEA\n"
    "  VTKEYS            127 is Backspace and a cursor key's sequence one key, for the\n"
    "                    terminals of today's callers\n"
    "  MAXMINS:n         the caller's time at most n minutes, whatever the drop file says\n"
    "  DROP:path         the drop file, in place of the configuration file's first line;\n"
    "                    the path is one word up to the next blank\n"
    "  IRQ:n, FOSSIL     taken from old boards' command lines\n"
    "\n"
    "Example, a local game in a door folder: LIB=$PWD twinclue TWINCLUE.CFG LOCAL\n"
    "The sysop's guide, sysop-guide.md, is in share/twinclue/ beside the programs' bin/.\n";

}  // namespace

int main(int argc, char** argv) {
  // Asked how to run it, the program tells and starts no call.
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::fputs("twinclue (Twin Clues) " TWINCLUE_VERSION "\n", stdout);
    return 0;
  }
  // The call's record is not freed string by string at the end: the process ends with it and
  // the system takes its memory back at once. Reachable from here until then.
  static hostkit::Call* const call = new hostkit::Call;
  call->platform = hostkit::platform::MakeLinuxPlatform();
  hostkit::CallScope scope(*call);
  twinclue::TwinClueMain(std::vector<std::string>(argv + 1, argv + argc));
  // The devices are released all the same: they put the terminal back however the call ended.
  { const hostkit::platform::Platform devices = std::move(call->platform); }
  // A door hands control back to the board with status 0, however the call ended.
  return 0;
}
