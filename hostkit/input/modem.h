// Modem control, the caller's screen width and ANSI music.
#pragma once

#include <cstdint>
#include <string_view>

namespace hostkit {

void HangUp();
void AwaitModemOk();
void SetScreenWidth(int16_t width);
void PlayMusic(std::string_view music);
// A tone on the local speaker when the sound settings allow, then the time check.
void PlayTone(int16_t hertz, double ticks);

}  // namespace hostkit
