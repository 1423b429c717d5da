// The machine services the library asks for (break keys, file probe, local console, cursor
// record, ticks, pauses, time slices, exit status), over the platform of the current call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hostkit {

// Ctrl-C and the quit key only set the break flag while the guard is installed.
void HookBreakKeys();
void RestoreBreakKeys();
// The break flag (0 or -1), cleared by reading it.
int16_t TakeBreakFlag();

// Linux always shares opens: loaded (-1). The retry setting has nothing to do.
int16_t SharingLoaded();
void SetSharingRetries(int16_t retries, int16_t delay);

// -1 when the named file (DOS-style name, up to a NUL) can be opened for
// reading, else 0.
int16_t ProbeFileOpen(std::string_view name);

// Writes to the local screen; byte 255 shows as a blank.
void ConsoleWrite(std::string_view text);
// Scrolls a rectangle of the local screen (1-based, inclusive) by lines.
void ScrollWindowUp(int top, int left, int bottom, int right, int lines);
void ScrollWindowDown(int top, int left, int bottom, int right, int lines);
// Keeps row 25 free for the status bar: a cursor below row 24 scrolls the text area up.
void KeepStatusRowFree();
// CursorRow/CursorColumn from the local cursor, and back.
void ReadCursor();
void StoreCursor();
// The local screen's text window (scroll region) and its colour, set directly.
void SetLocalTextWindow(int top, int bottom);
void SetLocalColour(int foreground, int background);
void ClearLocalTextArea();

// Version 7.0: the door's version test always passes.
void GetDosVersion(int16_t& major, int16_t& minor);
// A multitasker is always present: ReleaseTimeSlice waits for input.
int16_t DetectMultitasker();
// Sends what has been printed, then sleeps until the local keyboard or the caller's line has
// input (or hangs up), a signal comes, or the next second at which a time rule can change
// something; returns at once on the first empty poll after activity.
void ReleaseTimeSlice();
// The same, waking no later than wall_seconds whole seconds of the time of day from now (the
// caller's own rule), 0 for no limit of its own.
void ReleaseTimeSliceWithin(int32_t wall_seconds);
// Tells ReleaseTimeSlice that something happened (a key, an output), so it looks again once
// without waiting.
void NoteActivity();

// The wait of a send that found the caller taking no bytes (the line's RoomWait): sleeps until
// there is room, the caller sends or goes, a signal, or the time rules make the call end. Once
// the call must end it waits a few seconds more, then abandons the line; false then.
bool WaitForRoom(int room_fd, int input_fd);

// Texts for the caller are gathered and leave together: at the next wait, pause or end of the
// call, or once they grow large. The local screen's copy goes out after the caller's.
void SendToCaller(std::string_view bytes);
// Sends and writes what has been gathered; true when something was sent to the caller.
bool FlushOutput();

void SetExitCode(int code);
int ExitCode();

// The clock tick counter, 1193182/65536 ticks a second.
uint32_t TickCount();
// Waits until the tick counter has changed n times (sleeping, not spinning).
void WaitTicks(uint16_t ticks);
// Pauses for seconds x 18 ticks, rounded to the nearest.
void Pause(double seconds);

std::string SystemDateText();
std::string SystemTimeText();

}  // namespace hostkit
