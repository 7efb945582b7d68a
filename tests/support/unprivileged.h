// Root ignores permission bits, so a test of a permission failure runs its
// check in a child process that has given root up.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>

namespace quorbis::testing {

// The result of `check` run as an unprivileged user (as ourselves when we are
// not root); nothing when the privileges could not be dropped. The child ends
// with _exit, so no test state of the parent is torn down twice.
inline std::optional<bool> RunUnprivileged(const std::function<bool()>& check) {
  constexpr int CouldNotDrop = 2;
  const pid_t child = fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    if (geteuid() == 0) {
      constexpr id_t Nobody = 65534;
      if (setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0) {
        _exit(CouldNotDrop);
      }
      if (geteuid() == 0) _exit(CouldNotDrop);
    }
    _exit(check() ? 0 : 1);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return std::nullopt;
  if (WEXITSTATUS(status) == CouldNotDrop) return std::nullopt;
  return WEXITSTATUS(status) == 0;
}

}  // namespace quorbis::testing
