// The tools' JSON input: one array of objects, one object per row, each
// value a string or an integer:
//
//   [ {"Number": 3, "ForumName": "New Users"}, {"Number": "4"} ]
//
// The text is held whole (at most MaxJsonBytes) and parsed by simdjson. A
// value of another kind (null, true, false, a fraction, an array, an
// object) is refused as such, with where it stands; so is any byte that is
// not UTF-8 and any fault of the grammar. A UTF-8 byte order mark at the
// start is dropped. Places are kept as byte offsets while reading, and made
// into a line and column (TextPositions) only for a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"
#include "tools/formats/text_input.h"

namespace quorbis {

// The most a JSON input may hold: the export of the largest board is
// about 73 MB.
inline constexpr uint64_t MaxJsonBytes = uint64_t{256} << 20;

struct JsonMember {
  std::string_view name;    // the key, its escapes undone
  std::string_view value;   // the string's text, or the integer as written (-12)
  bool isNumber = false;    // the value was a JSON number, not a string
  uint64_t nameOffset = 0;  // of the key's opening quote
  uint64_t offset = 0;      // of the value's first character
};

struct JsonRow {
  std::vector<JsonMember> members;
  uint64_t offset = 0;  // of its '{'
  int64_t number = 0;   // 1 for the array's first element
};

// A JSON text held whole, with the room after it that the parser reads into.
// The room is mapped memory of its own (in huge pages where the system
// gives them), neither zeroed nor copied beforehand: tens of megabytes are
// read into it once.
class JsonText {
 public:
  JsonText() = default;
  JsonText(const JsonText&) = delete;
  JsonText& operator=(const JsonText&) = delete;
  ~JsonText();

  // Room for `size` bytes of text at data(), the text so far kept.
  void Reserve(size_t size);
  char* data() { return data_; }
  // The text is the first `size` bytes.
  void SetSize(size_t size) { size_ = size; }
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }  // the text's room, not counting the padding
  std::string_view text() const { return {data_, size_}; }
  const char* padded() const { return data_; }
  size_t paddedSize() const;

 private:
  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
  size_t mapped_ = 0;
};

// Reads the open input `fd` whole into `text`: `held`, its first bytes read
// already, then the rest (none when `ended`); a regular file into room for
// all of it at once. Fails with the errno of a failed read, or (code 0) for
// an input above MaxJsonBytes, with what then says after the input's name
// ("300000000 bytes of JSON; a JSON file is read whole, ...").
Result<void> ReadJsonText(int fd, std::string_view held, bool ended, JsonText& text);
// The same for the open regular file `fd`, read whole by position from its
// start (its offset is not used).
Result<void> ReadJsonFile(int fd, JsonText& text);

// Reads the whole text; each object goes to `onRow` in order, its names and
// values valid during the call. Fails with the first fault, said with its
// line and column.
using JsonRowHandler = std::function<void(const JsonRow&)>;
Result<void> ReadJsonRows(const JsonText& text, const JsonRowHandler& onRow);

}  // namespace quorbis
