// A small board for the commands' tests: drive C: at <root>/C holding the
// board directory ORV with VIVEDI.CNF and a lower-case forum.dat, records
// built through the record layer, and one command run against it with its
// output kept.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "record/config_file.h"
#include "record/forum_record.h"
#include "tools/run_tool.h"
#include "tools/tool_arguments.h"
#include "tools/tool_context.h"

namespace quorbis::testing {

class ToolTempDir {
 public:
  ToolTempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quorbis-tools-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ToolTempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ToolTempDir(const ToolTempDir&) = delete;
  ToolTempDir& operator=(const ToolTempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

inline void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

inline const ForumField& Field(std::string_view name) {
  const ForumField* field = FindFieldNamed(name);
  if (field == nullptr) throw std::invalid_argument("no field " + std::string(name));
  return *field;
}

// A record: the name "Forum n", texts and paths blank, flags N, numbers 0,
// the reserved bytes 0xA5 (so that a stray write there shows).
class Record {
 public:
  explicit Record(int forum = 1) : bytes_(RecordSize, '\0') {
    for (const ForumField& field : ForumFields) {
      if (IsTextKind(field.kind)) StoreText(bytes_, field, "");
      if (field.kind == FieldKind::Flag) StoreFlag(bytes_, field, 'N');
      if (field.kind == FieldKind::Integer) StoreInteger(bytes_, field, 0);
    }
    StoreText(bytes_, Field("ForumName"), "Forum " + std::to_string(forum));
    bytes_.replace(ReservedOffset, ReservedSize, std::string(ReservedSize, '\xA5'));
  }
  Record& Text(std::string_view name, std::string_view value) {
    StoreText(bytes_, Field(name), value);
    return *this;
  }
  Record& Flag(std::string_view name, char value) {
    StoreFlag(bytes_, Field(name), value);
    return *this;
  }
  Record& Integer(std::string_view name, int value) {
    StoreInteger(bytes_, Field(name), static_cast<uint16_t>(value));
    return *this;
  }
  // Bytes as they stand at `offset` of the record.
  Record& Raw(int offset, std::string_view bytes) {
    bytes_.replace(static_cast<size_t>(offset), bytes.size(), bytes);
    return *this;
  }
  const std::string& bytes() const { return bytes_; }
  operator const std::string&() const { return bytes_; }

 private:
  std::string bytes_;
};

inline std::string Records(int count) {
  std::string data;
  for (int n = 1; n <= count; ++n) data += Record(n).bytes();
  return data;
}

inline std::string Config(std::string_view directory, std::string_view name, uint16_t count) {
  std::string bytes(1024, 'x');
  const auto put = [&](int offset, int width, std::string_view value) {
    std::string padded(value.substr(0, static_cast<size_t>(width)));
    padded.resize(static_cast<size_t>(width), ' ');
    bytes.replace(static_cast<size_t>(offset), static_cast<size_t>(width), padded);
  };
  put(ConfigNameOffset, ConfigNameSize, name);
  put(ConfigDirOffset, ConfigDirSize, directory);
  bytes[ConfigCountOffset] = static_cast<char>(count & 0xFF);
  bytes[ConfigCountOffset + 1] = static_cast<char>(count >> 8);
  return bytes;
}

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(boardDir_);
    std::filesystem::create_directories(root_ / "C/ORV/MSGS/GENERAL");
    std::filesystem::create_directories(programDir_);
    WriteBoard(Records(3));
  }

  // The forum data file with `data`, the configuration counting `count`
  // forums (the records of `data` when negative).
  void WriteBoard(const std::string& data, int count = -1) {
    WriteFile(boardDir_ + "/VIVEDI.CNF",
              Config("C:\\ORV", "FORUM",
                     static_cast<uint16_t>(count < 0 ? data.size() / RecordSize : count)));
    WriteFile(forumData_, data);
  }
  std::string ForumData() const { return ReadFile(forumData_); }

  // One command, `arguments` after the program's name, with --board given
  // unless `board` is false; `input` is what it reads as standard input.
  ToolRun Run(std::vector<std::string> arguments, bool board = true, std::string_view input = "") {
    if (board) {
      arguments.push_back("--board");
      arguments.push_back(boardDir_);
    }
    const std::string inputPath = root_ / "stdin";
    WriteFile(inputPath, input);
    FILE* in = std::fopen(inputPath.c_str(), "rb");
    StringSink out;
    StringSink err;
    ToolContext context{programDir_, drives_, out, err, ::fileno(in)};
    std::vector<std::string_view> views(arguments.begin(), arguments.end());
    ToolRun run;
    const std::optional<ToolCommand> command = FindToolCommand(views);
    if (!command) throw std::invalid_argument("no command " + arguments.at(0));
    run.status = RunTool(*command, std::span(views).subspan(1), context);
    std::fclose(in);
    run.out = out.text();
    run.err = err.text();
    return run;
  }

  ToolTempDir root_;
  std::string boardDir_ = root_ / "C/ORV";
  std::string forumData_ = boardDir_ + "/forum.dat";
  std::string programDir_ = root_ / "prog";
  DriveMap drives_;
};

}  // namespace quorbis::testing
