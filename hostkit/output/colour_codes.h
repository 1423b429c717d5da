// The inline colour-code language ("@X" + background digit + foreground digit), its short form
// "@nn@", and the two one-shot transformations of a printed text: centring and bracket
// highlighting.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hostkit {

// Value of one hexadecimal digit of a colour code, either case; anything else counts 0.
int HexDigitValue(char digit);

// Every "@nn@" becomes "@Xnn".
void ExpandShortColourCodes(std::string& text);

// A two-digit code as a colour pair: a first digit of 8 or more makes the foreground blink.
void ColourCodeToPair(std::string_view code, int16_t& foreground, int16_t& background);

// "@X" and the two-digit code of the recorded colour pair.
std::string CurrentColourCode();

// Positions at which search starts in text, overlapping ones included.
int16_t CountOccurrences(std::string_view text, std::string_view search);

// Length of the text as the terminal shows it: each "@X" starts four characters it hides.
int16_t VisibleLength(std::string_view text);

// Puts the leading blanks in front of the text that centre it in ScreenWidth, when it fits
// with at least two; clears CentreNextLine only when it did.
void CentreText(std::string& text);

// Colours each bracketed section by character kind and restores the colour in effect after it;
// clears HighlightNextLine and resets the highlight colours once a section was coloured.
void HighlightBrackets(std::string& text);

}  // namespace hostkit
