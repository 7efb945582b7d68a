/*
 * Each argument is split, its name looked up without regard to case, and the field's index in the
 * caller's list kept with the value. ParseAssignments goes on past a refused argument, so one call
 * gathers every fault.
 */
#include "tools/commands/field_assignment.h"

#include "support/ascii_case.h"
#include "support/text.h"
#include "support/utf8.h"
#include "tools/commands/name_suggestions.h"
#include "tools/formats/message_text.h"

namespace quorbis {

Result<FieldAssignment> ParseAssignment(std::string_view argument,
                                        std::span<const std::string_view> fieldNames) {
  // The first '=' splits, so "A=b=c" is the name A with the value "b=c".
  const size_t equals = argument.find('=');
  if (equals == std::string_view::npos) {
    return Error::Because(Quoted(argument) + " is not an assignment; write FIELD=VALUE");
  }
  // Blanks around the name and the value are none of them, as for import.
  const std::string_view name = TrimBlanks(argument.substr(0, equals));
  if (name.empty()) return Error::Because(Quoted(argument) + " names no field; write FIELD=VALUE");
  for (size_t field = 0; field < fieldNames.size(); ++field) {
    if (!EqualsIgnoringCase(name, fieldNames[field])) continue;
    const std::string_view value = TrimBlanks(argument.substr(equals + 1));
    // The offset found counts from 0 within the trimmed value; the message counts from 1.
    if (const auto bad = FindInvalidUtf8(value)) {
      return Error::Because("the value given for " + std::string(fieldNames[field]) +
                            " is not UTF-8 text (at its byte " + std::to_string(*bad + 1) + ")");
    }
    return FieldAssignment{field, std::string(value)};
  }
  return Error::Because("there is no field named " + Quoted(name) +
                        DidYouMean(NearestNames(name, fieldNames)));
}

Assignments ParseAssignments(std::span<const std::string_view> arguments,
                             std::span<const std::string_view> fieldNames) {
  Assignments result;
  // Indexed as FieldAssignment::field is, so two spellings of one name, differing in case, meet at
  // the same flag.
  std::vector<bool> assigned(fieldNames.size(), false);
  for (const std::string_view argument : arguments) {
    auto parsed = ParseAssignment(argument, fieldNames);
    if (!parsed) {
      result.errors.push_back(parsed.error().what);
    } else if (assigned[parsed->field]) {
      // The first assignment stays in the result, so a caller must look at the errors before
      // applying anything.
      result.errors.push_back(std::string(fieldNames[parsed->field]) + " is given more than once");
    } else {
      assigned[parsed->field] = true;
      result.assignments.push_back(std::move(*parsed));
    }
  }
  return result;
}

}  // namespace quorbis
