// The one way support/, record/ and tools/ report a failure: a function that
// can fail returns a Result, which holds either the value or the Error that
// says why there is none.
#pragma once

#include <cerrno>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace quorbis {

// Why something failed. `code` is the operating system's error number (or
// the one that names a refusal of ours, as EPERM for a rule that does not
// permit it), or 0 when the input is at fault (a value a user gave, a file
// whose content is wrong). `what` says what was being done ("open C:\ORV\FORUM.DAT")
// or, where the failure is the input's, the whole sentence for the user; it
// may be empty where the caller words the failure itself.
struct Error {
  int code = 0;
  std::string what;

  // The current errno (EIO if a call failed without setting it).
  static Error FromErrno(std::string what = {}) {
    return {errno != 0 ? errno : EIO, std::move(what)};
  }
  // A failure of the input, not of the system.
  static Error Because(std::string sentence) { return {0, std::move(sentence)}; }
};

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // The value; only when ok().
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  // Why there is no value; only when !ok().
  const Error& error() const { return std::get<1>(state_); }
  // The errno of the failure; 0 when there is a value or the failure is the input's.
  int code() const { return ok() ? 0 : error().code; }

 private:
  std::variant<T, Error> state_;
};

// A step that gives no value: done, or the Error.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)) {}

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Error& error() const { return *error_; }
  int code() const { return ok() ? 0 : error_->code; }

 private:
  std::optional<Error> error_;
};

}  // namespace quorbis
