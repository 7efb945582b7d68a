// Small routines on the program's texts: byte strings in the PC character
// set. Positions count from 1 at every interface here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorbis {

// Start and length of the n-th token of `text` split by `delimiter`.
// Length 0: the n-th token is empty or missing. An empty delimiter or n < 1
// gives length -1 and leaves start as it was.
void EXTRACT(std::string_view text, std::string_view delimiter, int n, int& start, int& length);

// Position of the last occurrence of `find` in `text`, 0 when there is none.
int RINSTR(std::string_view text, std::string_view find);

void ReverseText(std::string& text);

// Code 0..255 of the i-th byte, or -1 when i (as unsigned 16-bit) is past the end.
int CharCodeAt(std::string_view text, int i);

std::string IntToText(int16_t value);
std::string LongToText(int32_t value);

// The decimal number the text begins with; blanks, tabs and line feeds are
// skipped anywhere. No number gives 0.
double TextToNumber(std::string_view text);

// Round to the nearest integer, halves to even; nothing when the result does
// not fit the target type (or the value is not a number).
std::optional<int16_t> RoundToInt16(double value);
std::optional<int32_t> RoundToInt32(double value);

// Remove blanks (0x20 only) from both ends, or from the end only.
std::string_view TrimBlanks(std::string_view text);
std::string_view TrimTrailingBlanks(std::string_view text);

}  // namespace quorbis
