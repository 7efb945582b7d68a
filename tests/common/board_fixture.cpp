/*
 * Supplies the files and bytes the tests run on: a temporary directory, forum records,
 * configuration data and whole-file reads and writes. A record starts out complete with known
 * defaults, and each setter then overwrites part of the same buffer and returns the builder, so
 * calls can be chained. Set-up failures throw, so a test does not go on with missing data.
 */
#include "common/board_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "record/encoding.h"

namespace quorbis::testing {

TempDir::TempDir() {
  // mkdtemp replaces the X's in place, so it needs this writable buffer, which afterwards holds
  // the real name.
  std::string pattern = (std::filesystem::temp_directory_path() / "quorbis-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // A destructor must not throw, so errors are dropped. The owner's rights come back first because
  // entries cannot be removed from a directory a test has made read-only.
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

namespace {
const ForumField& FieldOrThrow(std::string_view name) {
  const ForumField* field = FindFieldNamed(name);
  if (field == nullptr) throw std::invalid_argument("no field " + std::string(name));
  return *field;
}
}  // namespace

RecordBuilder::RecordBuilder(int forumNumber) : bytes_(RecordSize, '\0') {
  for (const ForumField& field : ForumFields) {
    if (field.kind == FieldKind::Flag) {
      StoreFlag(bytes_, field, 'N');
    } else if (field.kind == FieldKind::Integer) {
      StoreInteger(bytes_, field, 0);
    } else {
      StoreText(bytes_, field, "");
    }
  }
  // Must follow the loop, which blanks every text field, the name included.
  Text("ForumName", "Forum " + std::to_string(forumNumber));
  bytes_.replace(ReservedOffset, ReservedSize, std::string(ReservedSize, '\xA5'));
}

RecordBuilder& RecordBuilder::Text(std::string_view name, std::string_view value) {
  StoreText(bytes_, FieldOrThrow(name), value);
  return *this;
}

RecordBuilder& RecordBuilder::Flag(std::string_view name, char value) {
  StoreFlag(bytes_, FieldOrThrow(name), value);
  return *this;
}

RecordBuilder& RecordBuilder::Integer(std::string_view name, int value) {
  // Values wrap to 16 bits: -1 is stored as 65535.
  StoreInteger(bytes_, FieldOrThrow(name), static_cast<uint16_t>(value));
  return *this;
}

RecordBuilder& RecordBuilder::Raw(int offset, std::string_view bytes) {
  // The record keeps its length only while offset plus size stays within it. A run past the end
  // would lengthen it, and an offset beyond the end throws.
  bytes_.replace(static_cast<size_t>(offset), bytes.size(), bytes);
  return *this;
}

std::string MakeConfig(std::string_view directory, std::string_view name, uint16_t forumCount,
                       size_t size) {
  // Built at full length even when a shorter size is asked for, so the three fields always have
  // room; the cut comes last.
  std::string bytes(std::max(size, static_cast<size_t>(ConfigMinimumSize)), '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 26);
  bytes.replace(ConfigNameOffset, ConfigNameSize, PaddedText(name, ConfigNameSize));
  bytes.replace(ConfigDirOffset, ConfigDirSize, PaddedText(directory, ConfigDirSize));
  bytes.replace(ConfigCountOffset, 2, Uint16Bytes(forumCount));
  bytes.resize(size);
  return bytes;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream content;
  // An empty file sets the fail bit on content, but str() still returns an empty string.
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
