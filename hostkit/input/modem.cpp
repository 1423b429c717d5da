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
  const auto& call = CurrentCall();
  if (call.caller.local_mode) return;
  auto& line = *Machine().line;
  // Texts not sent yet have nobody to reach.
  line.DiscardGathered();
  line.SetDtr(false);
  line.SetCarrierWatch(0);
  line.PurgeReceive();
  // A socket or a board's pty has no modem to command: dropping the line is the whole hang-up.
  if (!line.HasModem()) return;
  SendToCaller("+++AT" + kLineEnd);
  Pause(2);
  line.PurgeReceive();
  SendToCaller("+++ATH1" + kLineEnd);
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
      ConsoleWrite(FetchPromptLine(kModemTimeoutLine) + kLineEnd);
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
    if (CurrentCall().dos.multitasker_present) {
      if (received) NoteActivity();
      // Asleep no longer than until the second at which the wait has lasted too long.
      ReleaseTimeSliceWithin(kModemWaitSeconds + 1 - waited);
    }
  }
}

// Switches the caller's terminal between 40 and 80 columns.
void SetScreenWidth(int16_t width) {
  auto& call = CurrentCall();
  if (width == call.output.screen_width || (width != 40 && width != 80)) return;
  const bool colour = call.caller.ansi_enabled == 1;
  const char* mode = width == 40 ? (colour ? "[=1h" : "[=0h") : (colour ? "[=3h" : "[=2h");
  SendToCaller(kEscapeChar + mode);
  // The local screen would follow unless NOCOLOR was given, but a Linux terminal cannot be
  // switched to 40 columns: it keeps its width, and only the status bar follows the caller.
  call.output.screen_width = width;
  ShowStatusLine();
}

// Plays a tune locally as the music settings allow and sends it to the caller as ANSI music.
void PlayMusic(std::string_view music) {
  const auto& call = CurrentCall();
  if (call.settings.music_option != SysopChoice::kOff &&
      (call.settings.music_option == SysopChoice::kOn || call.settings.music_enabled))
    Machine().speaker->Music(music);
  if (call.settings.music_enabled) {
    std::string tune = kEscapeChar + "[MB";
    tune += music;
    tune += '\x0e';
    SendToCaller(tune);
    SendToCaller(kEscapeChar + "[m");
  }
  if (call.settings.com_port != 0 && Machine().line->CarrierLost()) EndCall();
  CheckTimeLeft();
}

void PlayTone(int16_t hertz, double ticks) {
  const auto& call = CurrentCall();
  if (call.settings.sound_option != SysopChoice::kOff &&
      (call.settings.sound_option == SysopChoice::kOn || call.settings.sound_enabled))
    Machine().speaker->Tone(hertz, ticks);
  CheckTimeLeft();
}

}  // namespace hostkit
