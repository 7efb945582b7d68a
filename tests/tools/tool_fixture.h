// A small board for the commands' tests: drive C: at <root>/C holding the
// board directory ORV with VIVEDI.CNF and a lower-case forum.dat, and one
// command run against it with its output kept.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/board_fixture.h"
#include "record/forum_record.h"
#include "tools/board/tool_context.h"
#include "tools/commands/run_tool.h"
#include "tools/commands/tool_arguments.h"

namespace quorbis::testing {

// The record layer's field of that name.
inline const ForumField& Field(std::string_view name) {
  const ForumField* field = FindFieldNamed(name);
  if (field == nullptr) throw std::invalid_argument("no field " + std::string(name));
  return *field;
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
    WriteBoard(MakeForumData(3));
  }

  // The forum data file with `data`, the configuration counting `count`
  // forums (the records of `data` when negative).
  void WriteBoard(const std::string& data, int count = -1) {
    WriteWholeFile(boardDir_ + "/VIVEDI.CNF",
                   MakeConfig("C:\\ORV", "FORUM",
                              static_cast<uint16_t>(count < 0 ? data.size() / RecordSize : count)));
    WriteWholeFile(forumData_, data);
  }
  std::string ForumData() const { return ReadWholeFile(forumData_); }

  // One command, `arguments` after the program's name, with --board given
  // unless `board` is false; `input` is what it reads as standard input.
  ToolRun Run(std::vector<std::string> arguments, bool board = true, std::string_view input = "") {
    if (board) {
      arguments.push_back("--board");
      arguments.push_back(boardDir_);
    }
    const std::string inputPath = root_ / "stdin";
    WriteWholeFile(inputPath, input);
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

  TempDir root_;
  std::string boardDir_ = root_ / "C/ORV";
  std::string forumData_ = boardDir_ + "/forum.dat";
  std::string programDir_ = root_ / "prog";
  DriveMap drives_;
};

}  // namespace quorbis::testing
