// The single print path to the caller and the local screen, the colour state and the cursor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hostkit {

// Prints one text to both sides; a trailing ";" is dropped and suppresses the line end.
void PrintText(std::string_view text);

// The output stage: colour codes to ANSI or nothing per side, one local write, one send.
void EmitText(std::string_view text);

// Records a colour (foreground 0-31, background 0-7) and prepares its sequence for the next
// output; the colour in effect prepares nothing.
void SetColour(int16_t foreground, int16_t background);

// Records a cursor position (1-based) and prepares its sequence for the next output.
void LocateCursor(int16_t row, int16_t column);

// Clears the caller's screen and the local text area, cursor to row 1, column 1.
void ClearScreen();

// Upper-cases the text and puts a blank after every character but the last.
void SpaceOutText(std::string& text);

// Prints a number formatted by a picture (see util::FormatNumber).
void PrintNumber(std::string_view picture, double value);

// The ANSI colour sequence for a colour code's foreground and background digit values.
std::string ColourCodeSequence(int foreground_digit, int background_digit);

}  // namespace hostkit
