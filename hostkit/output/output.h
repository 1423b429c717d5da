// The single print path to the caller and the local screen, the colour state and the cursor.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hostkit {

// How one text is laid out and coloured; the default is a plain print. A highlight colour left
// unset keeps the one in force (the call's own, or one an earlier print left waiting).
struct PrintOptions {
  // Centred on the screen width when it fits with two blanks to spare.
  bool centre = false;
  // Each bracketed section coloured by the kind of each character.
  bool highlight = false;
  // Capitals with a blank after each character.
  bool spaced_caps = false;
  std::optional<std::string> upper_colour = std::nullopt;
  std::optional<std::string> lower_colour = std::nullopt;
  std::optional<std::string> digit_colour = std::nullopt;
  // "FF" prints the brackets themselves as nothing.
  std::optional<std::string> bracket_colour = std::nullopt;
  // One colour for the whole section instead of one per kind of character.
  std::optional<std::string> override_colour = std::nullopt;
};

// Prints one text to both sides; a trailing ";" is dropped and suppresses the line end. A centre
// that does not fit and a highlight that finds no bracketed section wait for the next text.
void PrintText(std::string_view text, const PrintOptions& options = {});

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
