#include "support/fatal_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace quorbis {
namespace {

// Whatever the host reports, the trap has a name for the number it shows:
// every errno maps onto a run-time error with a name of its own.
TEST(RuntimeErrorNameTest, EveryErrorTheProgramCanRaiseHasAName) {
  for (int err = 0; err < 4096; ++err) {
    EXPECT_NE(RuntimeErrorName(RuntimeErrorFromErrno(err)), "Unprintable error") << err;
  }
  // Raised without an errno: a program path without a directory, memory
  // exhausted, a write that stores nothing.
  for (const RuntimeError error :
       {RuntimeError::IllegalFunctionCall, RuntimeError::OutOfMemory, RuntimeError::DiskFull}) {
    EXPECT_NE(RuntimeErrorName(error), "Unprintable error") << static_cast<int>(error);
  }
}

TEST(RuntimeErrorFromErrnoTest, MapsTheHostsFailuresOntoRunTimeNumbers) {
  const struct {
    int err;
    int number;  // the run-time error's number
  } cases[] = {
      {EIO, 57},    {ENOSPC, 61}, {EDQUOT, 61}, {EFBIG, 61},        {EMFILE, 67},
      {ENFILE, 67}, {EACCES, 70}, {EPERM, 70},  {EROFS, 70},        {EWOULDBLOCK, 70},
      {EBUSY, 70},  {ENXIO, 71},  {ENODEV, 71}, {ENOENT, 76},       {ENOTDIR, 76},
      {EISDIR, 75}, {EEXIST, 75}, {ELOOP, 75},  {ENAMETOOLONG, 75}, {ENOMEM, 7},
      {EBADF, 57},  {EPIPE, 57},  {0, 57},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<int>(RuntimeErrorFromErrno(c.err)), c.number) << c.err;
  }
}

TEST(FatalErrorTest, CarriesItsNumber) {
  try {
    throw FatalError(RuntimeError::DiskFull);
  } catch (const std::runtime_error& error) {
    const auto* fatal = dynamic_cast<const FatalError*>(&error);
    ASSERT_NE(fatal, nullptr);
    EXPECT_EQ(fatal->error(), RuntimeError::DiskFull);
    EXPECT_EQ(static_cast<int>(fatal->error()), 61);
    EXPECT_NE(std::string(error.what()).find("run-time error 61"), std::string::npos);
    EXPECT_NE(std::string(error.what()).find("Disk full"), std::string::npos);
  }
}

}  // namespace
}  // namespace quorbis
