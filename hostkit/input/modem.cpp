// Modem control after the caller has gone, the wait for a modem's answer, the caller's screen
// width and ANSI music.
#include "hostkit/input/modem.h"

#include <string>

#include "hostkit/call.h"
#include "hostkit/input/end_call.h"
#include "hostkit/input/time_check.h"
#include "hostkit/machine.h"
#include "hostkit/prompt_file.h"
#include "hostkit/util/calendar.h"

namespace hostkit {
namespace {

constexpr int16_t kModemTimeoutLine = 55;
constexpr int32_t kModemWaitSeconds = 3;
constexpr int32_t kSecondsPerDay = 86400;

int32_t SecondsOfDay() {
  return Machine().clock->SecondsOfDay();
}

}  // namespace

// Takes the modem off the line once the caller's carrier is gone, leaving it off hook.
void HangUp() {
  const auto& shared = Shared();
  if (shared.LocalMode == 1) return;
  auto& line = *Machine().line;
  // Texts not sent yet have nobody to reach.
  line.DiscardGathered();
  line.SetDtr(false);
  line.SetCarrierWatch(0);
  line.PurgeReceive();
  // A socket or a board's pty has no modem to command: dropping the line is the whole hang-up.
  if (!line.HasModem()) return;
  SendToCaller("+++AT" + shared.LineEnd);
  Pause(2);
  line.PurgeReceive();
  SendToCaller("+++ATH1" + shared.LineEnd);
  Pause(2);
}

// Raises the modem lines and waits up to 3 seconds for "OK" in what the modem sends.
void AwaitModemOk() {
  auto& line = *Machine().line;
  line.SetRts(true);
  line.SetDtr(true);
  const int32_t start = SecondsOfDay();
  // "OK" anywhere in the answer: the byte before the newest one is all that needs keeping.
  char previous = '\0';
  for (;;) {
    const bool received = line.DataWaiting();
    const char newest = received ? static_cast<char>(line.ReadByte()) : '\0';
    int32_t waited = SecondsOfDay() - start;
    // The time of day steps back at midnight.
    if (waited < 0) waited += kSecondsPerDay;
    if (waited > kModemWaitSeconds) {
      SetLocalColour(31, 0);
      ConsoleWrite(FetchPromptLine(kModemTimeoutLine) + Shared().LineEnd);
      SetLocalColour(7, 0);
      Pause(3);
      return;
    }
    if (received) {
      if (previous == 'O' && newest == 'K') return;
      previous = newest;
    }
    // The wait gives way to other programs; while bytes come it does not wait at all, since the
    // rest of an answer may already be buffered by the line.
    if (Shared().MultitaskerPresent == 1) {
      if (received) NoteActivity();
      // Asleep no longer than until the second at which the wait has lasted too long.
      ReleaseTimeSliceWithin(kModemWaitSeconds + 1 - waited);
    }
  }
}

// Switches the caller's terminal between 40 and 80 columns.
void SetScreenWidth(int16_t width) {
  auto& shared = Shared();
  if (width == shared.ScreenWidth || (width != 40 && width != 80)) return;
  const bool colour = shared.AnsiEnabled == 1;
  const char* mode = width == 40 ? (colour ? "[=1h" : "[=0h") : (colour ? "[=3h" : "[=2h");
  SendToCaller(shared.EscapeChar + mode);
  // The local screen would follow unless NOCOLOR was given, but a Linux terminal cannot be
  // switched to 40 columns: it keeps its width, and only the status bar follows the caller.
  shared.ScreenWidth = width;
  ShowStatusLine();
}

// Plays a tune locally as the music settings allow and sends it to the caller as ANSI music.
void PlayMusic(std::string_view music) {
  const auto& shared = Shared();
  if (shared.MusicOption != 0 && (shared.MusicOption == 1 || shared.MusicEnabled == 1))
    Machine().speaker->Music(music);
  if (shared.MusicEnabled == 1) {
    std::string tune = shared.EscapeChar + "[MB";
    tune += music;
    tune += '\x0e';
    SendToCaller(tune);
    SendToCaller(shared.EscapeChar + "[m");
  }
  if (shared.ComPort != 0 && Machine().line->CarrierLost()) EndCall();
  CheckTimeLeft();
}

void PlayTone(int16_t hertz, double ticks) {
  const auto& shared = Shared();
  if (shared.SoundOption != 0 && (shared.SoundOption == 1 || shared.SoundEnabled == 1))
    Machine().speaker->Tone(hertz, ticks);
  CheckTimeLeft();
}

}  // namespace hostkit
