// One-line descriptions of the operating system's (DOS extended) error codes.
#pragma once

#include <string_view>

namespace quorbis {

// Only the low 8 bits of the code count; a code without an entry of its own
// (255 included) gives "Unknown error".
std::string_view ErrorText(int code);

}  // namespace quorbis
