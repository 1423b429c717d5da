// A stop or a failure when nobody watches the local screen (the caller owns the terminal, there
// is none, or the caller is on a socket): the sysop reads it on standard error, which boards
// keep in their logs, and in the error log, or, when neither takes it, in the system's log; a
// caller already on the line is told in one line whether the sysop has it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hostkit {

// What the caller whose line is open reads before the end of a call the door cannot go on with,
// once the report has reached a place the sysop reads.
inline constexpr std::string_view kNotSetUpLine =
    "This door is not set up correctly; the sysop has been told.";
// The same when no such place could take the report.
inline constexpr std::string_view kNotSetUpUntoldLine =
    "This door is not set up correctly; please tell the sysop.";

// True when nobody sees the local screen. A screen whose owner start-up has not settled yet is
// taken for the caller's from here on, so that nothing reaches a terminal that may be theirs.
bool NobodyWatchesTheScreen();

// The text of a stop or failure, line by line, with the file or value at fault under it (empty
// when there is none): on standard error when nobody watches the screen. True when it was
// written there and standard error is a place the sysop reads (not the caller's terminal).
bool TellStandardError(const std::vector<std::string>& text, std::string_view detail);

// Appends an entry to the error log; true when it is there. A log that cannot be written is
// told on standard error, and the door goes on.
bool AppendReport(const std::string& entry);

// A start-up stop in the error log when nobody watches the screen: a line of the log's form,
// "<module> Stop on <date> at <time>.", and under it, indented, the text and the detail. True
// when it was logged.
bool LogStop(const std::vector<std::string>& text, std::string_view detail);

// The text and the detail in the system's log, the place of last resort; true when a system
// logger took them.
bool TellSystemLog(const std::vector<std::string>& text, std::string_view detail);

// One plain line to a caller whose line start-up has opened and who is still there, saying
// whether the sysop has been told. The monotonic time it was sent, -1 when it was not.
int64_t TellTheCaller(bool sysop_told);

// True when the stop's pause has someone to wait for: the sysop at the local screen. (A caller
// reading the line above has its own hold.)
bool StopPauseIsRead();

// Text for a sysop's log or terminal: control bytes (C0, DEL and C1) shown as '?'.
std::string PlainText(std::string_view text);

}  // namespace hostkit
