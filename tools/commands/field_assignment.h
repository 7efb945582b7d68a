// The FIELD=VALUE arguments of `quorbis set`: the field named without regard
// to case out of a list the caller gives (the record's field names), the
// value everything after the first '=', as it stands.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"

namespace quorbis {

struct FieldAssignment {
  size_t field = 0;   // index into the list of names
  std::string value;  // may be empty, may hold '=' and blanks
};

// One argument. Refused: no '=', no name before it, a name not in the list, a
// value that is not UTF-8.
Result<FieldAssignment> ParseAssignment(std::string_view argument,
                                        std::span<const std::string_view> fieldNames);

struct Assignments {
  std::vector<FieldAssignment> assignments;  // in the order given
  std::vector<std::string> errors;           // every fault, one sentence each
};

// All of them, every fault listed; a field assigned twice is one.
Assignments ParseAssignments(std::span<const std::string_view> arguments,
                             std::span<const std::string_view> fieldNames);

}  // namespace quorbis
