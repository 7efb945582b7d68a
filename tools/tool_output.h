// Where a command's text goes: standard output and standard error for the
// program, a string for the tests.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace quorbis {

class TextSink {
 public:
  virtual ~TextSink() = default;
  // False once the text could not be written (the errno then says why).
  virtual bool Write(std::string_view text) = 0;
  // Everything written reaches its destination; false when it could not.
  virtual bool Flush() { return true; }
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

class StreamSink : public TextSink {
 public:
  explicit StreamSink(std::FILE* stream) : stream_(stream) {}
  bool Write(std::string_view text) override {
    return std::fwrite(text.data(), 1, text.size(), stream_) == text.size();
  }
  bool Flush() override { return std::fflush(stream_) == 0 && !std::ferror(stream_); }

 private:
  std::FILE* stream_;
};

}  // namespace quorbis
