// Texts from files and arguments shown inside the tools' messages, and the
// counts those messages give. Nothing read from outside reaches the terminal
// as it stands: a control character there could move the cursor, retitle
// the window or worse.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorbis {

// The text with every control character (C0, DEL, C1) written as \u001B and
// every byte that is not UTF-8 as \xFF; all else as it stands.
std::string Printable(std::string_view text);

// Printable(text) in double quotes, a double quote inside written \" so that
// the closing one is the only bare one; cut after `maxCharacters` characters
// with "..." after the closing quote.
std::string Quoted(std::string_view text, size_t maxCharacters = 40);

// A count and its noun: "1 forum", "3 forums".
std::string Counted(int64_t count, const char* one, const char* many);
// Numbers from `first` to `last` and their noun: "forum 3", "forums 3 to 7".
std::string NumberRange(const char* one, const char* many, int64_t first, int64_t last);

}  // namespace quorbis
