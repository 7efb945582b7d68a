#include "common/board_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quorbis::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quorbis-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

namespace {
const FieldInfo& FieldOrThrow(std::string_view name) {
  const FieldInfo* field = FindFieldNamed(name);
  if (field == nullptr) throw std::invalid_argument("no field " + std::string(name));
  return *field;
}
}  // namespace

RecordBuilder::RecordBuilder(int forumNumber) : bytes_(RecordSize, '\0') {
  for (const FieldInfo& field : ForumFields) {
    switch (field.kind) {
      case FieldKind::Text:
      case FieldKind::Path: Text(field.name, ""); break;
      case FieldKind::Flag: Flag(field.name, 'N'); break;
      case FieldKind::Integer: Integer(field.name, 0); break;
    }
  }
  Text("ForumName", "Forum " + std::to_string(forumNumber));
  bytes_.replace(ReservedOffset, ReservedSize, std::string(ReservedSize, '\xA5'));
}

RecordBuilder& RecordBuilder::Text(std::string_view name, std::string_view value) {
  const FieldInfo& field = FieldOrThrow(name);
  std::string padded(value.substr(0, field.width));
  padded.resize(field.width, ' ');
  padded += '\0';
  return Raw(field.offset, padded);
}

RecordBuilder& RecordBuilder::Flag(std::string_view name, char value) {
  return Raw(FieldOrThrow(name).offset, std::string{value, '\0'});
}

RecordBuilder& RecordBuilder::Integer(std::string_view name, int value) {
  const auto v = static_cast<uint16_t>(value);
  return Raw(FieldOrThrow(name).offset,
             std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)});
}

RecordBuilder& RecordBuilder::Raw(int offset, std::string_view bytes) {
  bytes_.replace(static_cast<size_t>(offset), bytes.size(), bytes);
  return *this;
}

std::string MakeConfig(std::string_view directory, std::string_view name, uint16_t forumCount,
                       size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 26);
  auto put = [&](int offset, int width, std::string_view value) {
    std::string padded(value.substr(0, width));
    padded.resize(width, ' ');
    bytes.replace(offset, width, padded);
  };
  put(ConfigNameOffset, ConfigNameSize, name);
  put(ConfigDirOffset, ConfigDirSize, directory);
  bytes[ConfigCountOffset] = static_cast<char>(forumCount & 0xFF);
  bytes[ConfigCountOffset + 1] = static_cast<char>(forumCount >> 8);
  return bytes;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string MakeForumData(int count) {
  std::string data;
  for (int n = 1; n <= count; ++n) data += RecordBuilder(n).bytes();
  return data;
}

}  // namespace quorbis::testing
