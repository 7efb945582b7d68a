// The safe save with its backups under a fault at each of its steps: every
// hard link, every rename (the final one and each of the shift), every
// flush, made to fail or killed outright. Whatever happens, the forum data
// file is the old or the new content, and once the sweep of the next run
// under the lock has passed, the backups are exactly as before the save or
// exactly shifted by one; no save that fails or is killed before its final
// rename changes any backup.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "common/board_fixture.h"
#include "common/fault_injection.h"
#include "support/backups.h"
#include "support/replace_by_path.h"
#include "support/safe_replace.h"

namespace quorbis {
namespace {

namespace fs = std::filesystem;
using testing::FaultAction;
using testing::FaultyCall;
using testing::InjectedFault;
using testing::ReadWholeFile;
using testing::ReplaceByPath;
using testing::TempDir;
using testing::WriteWholeFile;

std::string Version(int n) { return "version " + std::to_string(n) + std::string(3000, 'v'); }

constexpr int Old = 100;  // the data file before the save; B0n holds Old - n
constexpr int New = 200;  // what the save writes

const char* NameOf(FaultyCall call) {
  switch (call) {
    case FaultyCall::Linkat: return "link";
    case FaultyCall::Renameat: return "rename";
    case FaultyCall::Fsync: return "flush";
    case FaultyCall::Futimens: return "time stamp";
  }
  return "?";
}

class SaveFaultsTest : public ::testing::Test {
 protected:
  std::string data() const { return work / "data"; }
  std::string target() const { return data() + "/forum.dat"; }
  std::string source() const { return work / "TMPFORUM.DAT"; }

  // The board before the save: forum.dat and `count` backups, all present.
  void Prepare(int count) {
    fs::remove_all(data());
    fs::create_directory(data());
    WriteWholeFile(target(), Version(Old));
    for (int n = 1; n <= count; ++n) {
      WriteWholeFile(data() + "/" + BackupName("forum.dat", n), Version(Old - n));
    }
    WriteWholeFile(source(), Version(New));
  }

  // Every name beside forum.dat with its content.
  std::map<std::string, std::string> Others() const {
    std::map<std::string, std::string> others;
    for (const auto& entry : fs::directory_iterator(data())) {
      const std::string name = entry.path().filename().string();
      if (name != "forum.dat") others[name] = ReadWholeFile(entry.path().string());
    }
    return others;
  }

  // The backups before the save, or shifted by one with the old data file
  // as B01.
  static std::map<std::string, std::string> Backups(int count, bool shifted) {
    std::map<std::string, std::string> backups;
    for (int n = 1; n <= count; ++n) {
      backups[BackupName("forum.dat", n)] = Version(Old - n + (shifted ? 1 : 0));
    }
    return backups;
  }

  void Sweep(int count) const {
    const Result<ReplaceTarget> resolved = ReplaceTarget::Resolve(target());
    ASSERT_TRUE(resolved) << std::strerror(resolved.code());
    resolved->RemoveLeftovers(count);
  }

  TempDir work;
};

TEST_F(SaveFaultsTest, AFailureOrAKillAtAnyStepLosesNoBackup) {
  const FaultyCall calls[] = {FaultyCall::Linkat, FaultyCall::Renameat, FaultyCall::Fsync};
  int cases = 0;
  for (const int count : {1, 9}) {
    // Also where the file system cannot link: the kept file is then a copy.
    for (const bool canLink : {true, false}) {
      // The steps of a save without faults, counted per call.
      std::map<FaultyCall, int> steps;
      {
        Prepare(count);
        std::optional<InjectedFault> noLinks;
        if (!canLink) noLinks.emplace(FaultyCall::Linkat, EPERM);
        const InjectedFault renames(FaultyCall::Renameat, 0, 0);
        const InjectedFault flushes(FaultyCall::Fsync, 0, 0);
        const Result<Replaced> clean = ReplaceByPath(source(), target(), count);
        ASSERT_TRUE(clean) << ReplaceCause(clean.error());
        ASSERT_TRUE(clean->backup.made());
        ASSERT_EQ(Others(), Backups(count, true));
        steps[FaultyCall::Renameat] = renames.calls();
        steps[FaultyCall::Fsync] = flushes.calls();
        steps[FaultyCall::Linkat] = canLink ? 2 : 0;  // naming the copy, keeping the old file
      }
      // The final rename and every rename of the shift, each flush.
      ASSERT_EQ(steps[FaultyCall::Renameat], count + 1 + (canLink ? 0 : 1));
      ASSERT_GE(steps[FaultyCall::Fsync], canLink ? 3 : 4);

      for (const FaultyCall call : calls) {
        for (int when = 1; when <= steps[call]; ++when) {
          for (const FaultAction action : {FaultAction::Fail, FaultAction::Kill}) {
            const bool kill = action == FaultAction::Kill;
            SCOPED_TRACE("count " + std::to_string(count) + (canLink ? "" : ", no links") + ", " +
                         (kill ? "kill at " : "failure of ") + NameOf(call) + " " +
                         std::to_string(when));
            Prepare(count);
            ++cases;
            std::optional<Result<Replaced>> result;
            if (kill) {
              const pid_t child = ::fork();
              ASSERT_GE(child, 0);
              if (child == 0) {
                std::optional<InjectedFault> noLinks;
                if (!canLink) noLinks.emplace(FaultyCall::Linkat, EPERM);
                const InjectedFault fault(call, 0, when, FaultAction::Kill);
                static_cast<void>(ReplaceByPath(source(), target(), count));  // killed on its way
                _exit(0);
              }
              int status = 0;
              ASSERT_EQ(::waitpid(child, &status, 0), child);
              ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
            } else {
              std::optional<InjectedFault> noLinks;
              if (!canLink && call != FaultyCall::Linkat) {
                noLinks.emplace(FaultyCall::Linkat, EPERM);
              }
              const InjectedFault fault(call, EIO, when);
              result = ReplaceByPath(source(), target(), count);
              ASSERT_EQ(fault.failures(), 1);
            }

            const std::string content = ReadWholeFile(target());
            ASSERT_TRUE(content == Version(Old) || content == Version(New));
            const bool saved = content == Version(New);
            if (!saved) {
              // Before the final rename: every backup as it was, whatever
              // temporary names the kill left.
              for (const auto& [name, bytes] : Backups(count, false)) {
                EXPECT_EQ(ReadWholeFile(data() + "/" + name), bytes) << name;
              }
            }
            if (result) {
              // A failure is reported: a save that says it failed did not
              // replace the file, and left nothing behind.
              EXPECT_EQ(result->ok(), saved);
              if (!saved) {
                EXPECT_EQ(Others(), Backups(count, false));
              }
              if (saved && (*result)->backup.made() && (*result)->flushError == 0) {
                EXPECT_EQ(Others(), Backups(count, true));
              }
              if (call == FaultyCall::Fsync && saved && (*result)->backup.made()) {
                // Only the directory's flushes come after the rename.
                EXPECT_EQ((*result)->flushError, EIO);
              }
            }

            bool keptLeft = false;
            for (const auto& [name, bytes] : Others())
              keptLeft |= name.starts_with(".forum.dat.old-");
            Sweep(count);
            EXPECT_EQ(ReadWholeFile(target()), content);
            const std::map<std::string, std::string> after = Others();
            if (!saved) {
              EXPECT_EQ(after, Backups(count, false));
            } else if (result && !(*result)->backup.made() && !keptLeft) {
              // The replaced file could not be kept (a link that failed):
              // said as a warning, and the backups stay as they were.
              EXPECT_EQ((*result)->backup.outcome, BackupResult::Outcome::Failed);
              EXPECT_EQ(after, Backups(count, false));
            } else {
              EXPECT_EQ(after, Backups(count, true));
            }
          }
        }
      }
    }
  }
  std::printf("%d faults injected\n", cases);
}

}  // namespace
}  // namespace quorbis
