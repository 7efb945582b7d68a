// The texts of the tools' messages: texts from files and arguments shown
// escaped (Printable and Quoted, shared with the rest of the program), and
// the counts those messages give.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "support/printable_text.h"

namespace quorbis {

// A count and its noun: "1 forum", "3 forums".
std::string Counted(int64_t count, const char* one, const char* many);
// Numbers from `first` to `last` and their noun: "forum 3", "forums 3 to 7".
std::string NumberRange(const char* one, const char* many, int64_t first, int64_t last);
// A file's time as the messages give it: "2027-01-04 16:47:06", local time.
std::string LocalTime(const struct timespec& time);

}  // namespace quorbis
