// The write rule of a field: a value turned into exactly the bytes the field
// stores (the field's `size` bytes, to be written at its offset), or refused
// with an Error of the input whose `what` is one plain sentence in UTF-8
// ("X" is not Y or N). Pure: no screen and no file; whether a directory
// exists is asked of the caller.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "record/forum_record.h"
#include "support/result.h"

namespace quorbis {

// Whether the directory a DOS name names exists, by the file operations'
// rules for a typed path. It is asked last, once every other rule has let the
// value pass, so that a caller that tells a missing directory apart (the
// dialog's own message) knows it from its answer.
using DirExistsCheck = std::function<bool(std::string_view dosName)>;

// The rule for a value as the edit dialog delivers it (blanks around it
// removed, letters upper-cased, only characters its value field lets a sysop
// type): a flag must be Y or N; an integer, read as a number with blanks
// between digits ignored and rounded half to even, must lie from 0 to the
// field's bound; a date must be a valid mm/dd/yy date; a path's directory, the
// value exactly as given, must exist (`dirExists`, asked only for paths, must
// then be set).
// A text is padded with blanks (or cut) to the field's width and ends in NUL.
Result<std::string> EncodeValue(const ForumField& field, std::string_view value,
                                const DirExistsCheck& dirExists);

// The rule for a text as a sysop would type it, in PC bytes (a tool's input):
// the blanks around it are removed and its letters upper-cased, as the dialog
// does; it is refused when it is longer than the value field or holds a
// character the field's class mask does not let a sysop type (blanks inside
// it are allowed: the value field starts full of them); then EncodeValue.
Result<std::string> EncodeTypedText(const ForumField& field, std::string_view text,
                                    const DirExistsCheck& dirExists);

// mm/dd/yy: the first slash the third character, the next one the sixth, and
// a day that exists (two-digit years are 1900 to 1999).
bool IsValidDate(std::string_view value);

// True when writing `accepted` over the field's `stored` bytes changes them.
// Only the significant bytes count: a text's or a flag's NUL is not compared.
bool ChangesStored(const ForumField& field, std::string_view accepted, std::string_view stored);

}  // namespace quorbis
