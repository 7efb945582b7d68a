// Where a command's text goes: standard output and standard error for the
// program, a string for the tests.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "support/result.h"

namespace quorbis {

class TextSink {
 public:
  virtual ~TextSink() = default;
  // False once the text could not be written (Flush then says why).
  virtual bool Write(std::string_view text) = 0;
  // Everything written reaches its destination, or the Error (its errno)
  // of the first write that failed.
  virtual Result<void> Flush() { return {}; }
};

class StringSink : public TextSink {
 public:
  bool Write(std::string_view text) override {
    text_ += text;
    return true;
  }
  const std::string& text() const { return text_; }
  void Clear() { text_.clear(); }

 private:
  std::string text_;
};

// A stream of the process. The first failure (a full disk, a pipe nobody
// reads, a closed descriptor) is kept: Flush fails with its errno even when
// the stream's buffer was emptied since.
class StreamSink : public TextSink {
 public:
  explicit StreamSink(std::FILE* stream) : stream_(stream) {}
  bool Write(std::string_view text) override {
    if (std::fwrite(text.data(), 1, text.size(), stream_) == text.size()) return true;
    Fail();
    return false;
  }
  Result<void> Flush() override {
    if (std::fflush(stream_) != 0 || std::ferror(stream_)) Fail();
    return status_;
  }

 private:
  void Fail() {
    if (status_) status_ = Error::FromErrno();
  }

  std::FILE* stream_;
  Result<void> status_;  // the first failure
};

// Exit statuses of the commands.
enum ToolExit : int {
  ToolSuccess = 0,  // done; check: no errors; diff: the files are equal
  ToolRefused = 1,  // nothing written; check: errors found; diff: the files differ
  // The board or a file could not be read, the output could not be written,
  // or the command line is wrong.
  ToolCannotRead = 2,
};

}  // namespace quorbis
