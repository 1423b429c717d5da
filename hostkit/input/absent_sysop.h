// A stop or a failure when nobody watches the local screen (the caller owns the terminal, there
// is none, or the caller is on a socket): the sysop reads it on standard error, which boards
// keep in their logs, and in the error log; a caller already on the line is told in one line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hostkit {

// What the caller whose line is open reads before the end of a call the door cannot go on with.
inline constexpr std::string_view kNotSetUpLine =
    "This door is not set up correctly; the sysop has been told.";

// True when nobody sees the local screen. A screen whose owner start-up has not settled yet is
// taken for the caller's from here on, so that nothing reaches a terminal that may be theirs.
bool NobodyWatchesTheScreen();

// The text of a stop or failure, line by line, with the file or value at fault under it (empty
// when there is none): on standard error when nobody watches the screen.
void TellStandardError(const std::vector<std::string>& text, std::string_view detail);

// A start-up stop in the error log when nobody watches the screen: a line of the log's form,
// "<module> Stop on <date> at <time>.", and under it, indented, the text and the detail. A log
// that cannot be written is told on standard error; the stop goes on.
void LogStop(const std::vector<std::string>& text, std::string_view detail);

// One plain line to a caller whose line start-up has opened and who is still there.
void TellTheCaller();

// True when the stop's pause has someone to wait for: the sysop at the local screen, or a
// caller reading the line above.
bool StopPauseIsRead();

// Text for a sysop's log or terminal: control bytes (C0, DEL and C1) shown as '?'.
std::string PlainText(std::string_view text);

}  // namespace hostkit
