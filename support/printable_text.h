// Texts from outside (files, arguments, the environment, the system's error
// texts) inside the messages the program writes to a terminal or to
// standard error. Nothing read from outside reaches the terminal as it
// stands: a control character there could move the cursor, retitle the
// window or worse.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorbis {

// The text with every control character (C0, DEL, C1) written as \u001B and
// every byte that is not UTF-8 as \xFF; all else as it stands. Cut after
// `maxCharacters` characters (an escaped one counts as one), with "..."
// after what is kept.
std::string Printable(std::string_view text, size_t maxCharacters = std::string_view::npos);

// Printable(text) in double quotes, a double quote inside written \" so that
// the closing one is the only bare one; cut after `maxCharacters` characters
// with "..." after the closing quote.
std::string Quoted(std::string_view text, size_t maxCharacters = 40);

}  // namespace quorbis
