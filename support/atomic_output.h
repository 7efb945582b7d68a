// A file written whole or not at all. The text goes to a new file made
// exclusively beside the target, which is flushed and renamed over the
// target only once all of it is written: a reader of the target sees its old
// content or the complete new one, and a failure leaves the target as it was.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include "support/posix_files.h"

namespace quorbis {

class AtomicOutput {
 public:
  // Makes the new file beside the host path `target`. A target that exists
  // must be a regular file or a symbolic link (which is replaced, never
  // followed); the new file takes a regular target's permission bits, else
  // those of any new file. Nothing, with `error` set, when it cannot be made.
  static std::optional<AtomicOutput> Create(const std::string& target, int& error);

  AtomicOutput(AtomicOutput&& other) noexcept = default;
  AtomicOutput& operator=(AtomicOutput&& other) = delete;
  AtomicOutput(const AtomicOutput&) = delete;
  AtomicOutput& operator=(const AtomicOutput&) = delete;
  // A file never committed is removed.
  ~AtomicOutput();

  // The target's status when Create found it (a symbolic link's own); false
  // when there was none.
  bool targetExisted() const { return existed_; }
  const struct stat& targetInfo() const { return targetInfo_; }

  // Appends to the new file; 0 or the errno of the failure.
  int Write(std::string_view bytes);
  // Flushes the new file and renames it over the target; 0 or the errno of
  // the failure, after which the new file is gone and the target unchanged.
  int Commit();

 private:
  AtomicOutput() = default;
  void Discard();

  FileDescriptor directory_;
  FileDescriptor file_;
  std::string name_;       // the target's name in its directory
  std::string temporary_;  // the new file's
  bool existed_ = false;
  struct stat targetInfo_ {};
  bool done_ = false;
};

}  // namespace quorbis
