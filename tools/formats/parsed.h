// The result of reading something a user or a file gave: the value, or the
// sentence that says why there is none.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace quorbis {

template <typename T>
struct Parsed {
  std::optional<T> value;
  std::string error;  // empty when value holds

  static Parsed Ok(T v) { return {std::move(v), {}}; }
  static Parsed Fail(std::string message) { return {std::nullopt, std::move(message)}; }
  explicit operator bool() const { return value.has_value(); }
};

}  // namespace quorbis
