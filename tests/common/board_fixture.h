// Test fixtures: temporary directories, records built field by field, and
// configuration files.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "record/config_file.h"
#include "record/forum_record.h"

namespace quorbis::testing {

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

// One 213-byte record. A new record has the name "Forum n", blank paths and
// texts, every flag N, every integer 0 and the reserved bytes 0xA5 (so a stray
// write there shows).
class RecordBuilder {
 public:
  explicit RecordBuilder(int forumNumber = 1);

  // Text fields: the value blank-padded to the field's width, then NUL.
  RecordBuilder& Text(std::string_view field, std::string_view value);
  RecordBuilder& Flag(std::string_view field, char value);
  RecordBuilder& Integer(std::string_view field, int value);
  RecordBuilder& Raw(int offset, std::string_view bytes);

  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// The umask `mask` while the object lives, the one before it after, even
// when a test ends by an exception.
class UmaskScope {
 public:
  explicit UmaskScope(mode_t mask) : before_(::umask(mask)) {}
  ~UmaskScope() { ::umask(before_); }
  UmaskScope(const UmaskScope&) = delete;
  UmaskScope& operator=(const UmaskScope&) = delete;

 private:
  mode_t before_;
};

// A VIVEDI.CNF with the three fields set and every other byte a recognisable
// filler, cut to its first `size` bytes (less than 615: too short to hold
// the forum count).
std::string MakeConfig(std::string_view directory, std::string_view name, uint16_t forumCount,
                       size_t size = 1024);

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, std::string_view bytes);

// `count` default records, forum n named "Forum n".
std::string MakeForumData(int count);

}  // namespace quorbis::testing
