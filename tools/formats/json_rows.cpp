#include "tools/formats/json_rows.h"

#include <simdjson.h>

#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "support/file_info.h"
#include "support/file_reading.h"
#include "support/memory_advice.h"
#include "tools/formats/json_faults.h"

namespace quorbis {

namespace ondemand = simdjson::ondemand;

JsonText::~JsonText() {
  if (data_ != nullptr) munmap(data_, mapped_);
}

void JsonText::Reserve(size_t size) {
  if (data_ != nullptr && size <= capacity_) return;
  const size_t mapped = size + simdjson::SIMDJSON_PADDING;
  void* room = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (room == MAP_FAILED) throw std::bad_alloc();
  AdviseHugePages(room, mapped);
  if (data_ != nullptr) {
    std::memcpy(room, data_, size_);
    munmap(data_, mapped_);
  }
  data_ = static_cast<char*>(room);
  capacity_ = size;
  mapped_ = mapped;
}

size_t JsonText::paddedSize() const { return capacity_ + simdjson::SIMDJSON_PADDING; }

namespace {

Error TooLarge(const std::string& size) {
  return Error::Because(size + " of JSON; a JSON file is read whole, up to 256 MiB (" +
                        std::to_string(MaxJsonBytes) + " bytes)");
}

}  // namespace

namespace {

// The input read whole into `text`: `held`, then what `next(room)` reads
// (the bytes read into the room, 0 at the end).
template <typename Next>
Result<void> ReadWhole(int fd, std::string_view held, bool ended, JsonText& text, Next&& next) {
  const Result<struct stat> info = StatusOfOpen(fd);
  const uint64_t size = info && S_ISREG(info->st_mode) ? static_cast<uint64_t>(info->st_size) : 0;
  if (size > MaxJsonBytes) return TooLarge(std::to_string(size) + " bytes");
  text.Reserve(std::max<size_t>(held.size(), static_cast<size_t>(size)) + 1);
  std::copy(held.begin(), held.end(), text.data());
  size_t used = held.size();
  while (!ended) {
    if (used == text.capacity()) {
      if (used > MaxJsonBytes)
        return TooLarge("more than " + std::to_string(MaxJsonBytes) + " bytes");
      // The room grows with the text so far kept.
      text.SetSize(used);
      text.Reserve(std::min<size_t>(used * 2, MaxJsonBytes + 1));
    }
    const Result<size_t> got = next(std::span<char>(text.data() + used, text.capacity() - used));
    if (!got) return got.error();
    ended = *got == 0;
    used += *got;
  }
  if (used > MaxJsonBytes) return TooLarge(std::to_string(used) + " bytes");
  text.SetSize(used);
  return {};
}

}  // namespace

Result<void> ReadJsonText(int fd, std::string_view held, bool ended, JsonText& text) {
  return ReadWhole(fd, held, ended, text,
                   [fd](std::span<char> room) { return ReadSome(fd, room); });
}

Result<void> ReadJsonFile(int fd, JsonText& text) {
  int64_t offset = 0;
  return ReadWhole(fd, {}, false, text, [fd, &offset](std::span<char> room) {
    Result<size_t> got = ReadAt(fd, offset, room);
    if (got) offset += static_cast<int64_t>(*got);
    return got;
  });
}

namespace {

// -?(0|[1-9][0-9]*): an integer as JSON writes one.
bool IsJsonInteger(std::string_view token) {
  if (token.starts_with('-')) token.remove_prefix(1);
  if (token.empty() || (token[0] == '0' && token.size() > 1)) return false;
  return std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// One pass over the array. The parser says only that something is wrong,
// not where: any fault ends the pass with false, and FindJsonFault then
// names it.
class RowReader {
 public:
  RowReader(const JsonText& input, const JsonRowHandler& onRow) : input_(input), onRow_(onRow) {}

  bool Read() {
    const size_t start =
        input_.text().starts_with(Utf8ByteOrderMark) ? Utf8ByteOrderMark.size() : 0;
    const simdjson::padded_string_view padded(input_.padded() + start, input_.size() - start,
                                              input_.paddedSize() - start);
    ondemand::document document;
    ondemand::array array;
    if (parser_.iterate(padded).get(document) || document.get_array().get(array)) return false;
    for (auto element : array) {
      ++row_.number;
      ondemand::object object;
      if (element.get_object().get(object)) return false;
      row_.offset = Offset(element.value_unsafe().raw_json_token());
      row_.members.clear();
      for (auto field : object) {
        ondemand::value value;
        if (field.error()) return false;
        // Made in its place: one made aside and copied whole would be read
        // wide right after its narrower writes, a stall a member.
        JsonMember& member = row_.members.emplace_back();
        // The raw key (just past its quote) is there only until it is unescaped.
        const char* key = field.value_unsafe().key().raw();
        member.nameOffset = Offset(key) - 1;
        member.name = UnescapedKey(key);
        if (member.name.data() == nullptr && field.unescaped_key().get(member.name)) return false;
        if (field.value().get(value)) return false;
        if (!ReadValue(value, member)) return false;
      }
      onRow_(row_);
    }
    // The parser stands on what follows the array, if anything does.
    const char* trailing = nullptr;
    return document.current_location().get(trailing) != simdjson::SUCCESS;
  }

 private:
  // The text of a string up to `end` (its closing quote, or the first quote
  // after its start: then an escaped one when a backslash is before it),
  // where it holds no escape (by far the most): the file's own bytes, as
  // they need no unescaping. Their UTF-8 and the absence of bare control
  // characters were checked with the whole text. Else nothing (a null view).
  static std::string_view Unescaped(const char* text, const char* end) {
    if (end == nullptr) return {};
    const auto size = static_cast<size_t>(end - text);
    if (std::memchr(text, '\\', size) != nullptr) return {};
    return {text, size};
  }

  // A key's text, from just past its opening quote (the parser has seen the
  // closing one).
  std::string_view UnescapedKey(const char* text) const {
    const auto rest = static_cast<size_t>(input_.padded() + input_.size() - text);
    return Unescaped(text, static_cast<const char*>(std::memchr(text, '"', rest)));
  }

  size_t Offset(std::string_view token) const { return Offset(token.data()); }
  size_t Offset(const char* at) const { return static_cast<size_t>(at - input_.padded()); }

  bool ReadValue(ondemand::value& value, JsonMember& member) {
    std::string_view token = value.raw_json_token();
    member.offset = Offset(token);
    ondemand::json_type type;
    if (value.type().get(type)) return false;
    if (type == ondemand::json_type::string) {
      // The token runs from the opening quote to the closing one, and the
      // blanks after it.
      const size_t close = token.find_last_not_of(" \t\r\n");
      member.value = Unescaped(token.data() + 1, token.data() + close);
      return member.value.data() != nullptr || !value.get_string().get(member.value);
    }
    if (type != ondemand::json_type::number) return false;
    token = token.substr(0, token.find_last_not_of(" \t\r\n") + 1);
    member.value = token;
    member.isNumber = true;
    return IsJsonInteger(token);
  }

  const JsonText& input_;
  const JsonRowHandler& onRow_;
  ondemand::parser parser_;
  JsonRow row_;
};

}  // namespace

Result<void> ReadJsonRows(const JsonText& text, const JsonRowHandler& onRow) {
  RowReader reader(text, onRow);
  if (reader.Read()) return {};
  if (Result<void> shape = CheckJsonShape(text.text()); !shape) return shape;
  // The parser refused what the scan takes: said at the start, in its words.
  return Error::Because(
      InputError{TextPositions(text.text()).At(0), "the file is not JSON of the export's shape"}
          .Describe());
}

}  // namespace quorbis
