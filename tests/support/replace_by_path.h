// The safe save driven by host paths, as the editor and the tools drive it:
// the target resolved when the save begins and the file that replaces it
// held open.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/safe_replace.h"

namespace quorbis::testing {

// The target of a save, which the test expects to resolve.
inline ReplaceTarget Resolved(const std::string& path) {
  Result<ReplaceTarget> resolved = ReplaceTarget::Resolve(path);
  EXPECT_TRUE(resolved) << path << ": " << std::strerror(resolved.code());
  return std::move(*resolved);
}

// Replaces `target` by the file `source`, keeping `backups` backups.
inline Result<Replaced> ReplaceByPath(const std::string& source, const std::string& target,
                                      int backups = 0) {
  const FileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  EXPECT_TRUE(in.ok()) << source << ": " << std::strerror(errno);
  return ReplaceFromDescriptor(in.get(), Resolved(target), {}, backups);
}

// What a replace came to, for the tests' tables of cases.
enum class ReplaceOutcome { Replaced, TargetRefused, CopyFailed, Stopped };
inline ReplaceOutcome OutcomeOf(const Result<Replaced>& result) {
  if (result) return ReplaceOutcome::Replaced;
  switch (ReplaceFailureOf(result.error())) {
    case ReplaceFailure::TargetRefused: return ReplaceOutcome::TargetRefused;
    case ReplaceFailure::CopyFailed: return ReplaceOutcome::CopyFailed;
    case ReplaceFailure::Stopped: return ReplaceOutcome::Stopped;
  }
  return ReplaceOutcome::CopyFailed;
}

}  // namespace quorbis::testing
