/*
 * Builds the short pieces of text that messages use for counts, number ranges and file times.
 */
#include "tools/formats/message_text.h"

#include <cstdint>

namespace quorbis {

std::string Counted(int64_t count, const char* one, const char* many) {
  // Only 1 takes the singular, so 0 gives "0 forums".
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string NumberRange(const char* one, const char* many, int64_t first, int64_t last) {
  if (first == last) return std::string(one) + " " + std::to_string(first);
  return std::string(many) + " " + std::to_string(first) + " to " + std::to_string(last);
}

std::string LocalTime(const struct timespec& time) {
  struct tm local {};
  // Stays empty, and is returned so, when localtime_r cannot convert the time.
  char text[32] = "";
  if (::localtime_r(&time.tv_sec, &local) != nullptr) {
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  }
  return text;
}

}  // namespace quorbis
