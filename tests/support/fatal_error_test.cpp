#include "support/fatal_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace quorbis {
namespace {

TEST(RuntimeErrorNameTest, NamesEveryFailureOfTheTable) {
  const struct {
    int number;
    const char* name;
  } cases[] = {
      {5, "Illegal function call"},
      {6, "Overflow"},
      {7, "Out of memory"},
      {14, "Out of string space"},
      {57, "Device I/O error"},
      {61, "Disk full"},
      {67, "Too many files"},
      {70, "Permission denied"},
      {71, "Disk not ready"},
      {72, "Disk-media error"},
      {73, "Advanced feature unavailable"},
      {75, "Path/File access error"},
      {76, "Path not found"},
  };
  for (const auto& c : cases) EXPECT_EQ(RuntimeErrorName(c.number), c.name) << c.number;
  for (const int unknown : {0, 1, 2, 53, 58, 77, 255, 1000, -61}) {
    EXPECT_EQ(RuntimeErrorName(unknown), "Unprintable error") << unknown;
  }
}

TEST(RuntimeErrorFromErrnoTest, MapsTheHostsFailuresOntoRunTimeNumbers) {
  const struct {
    int err;
    int number;
  } cases[] = {
      {EIO, 57},    {ENOSPC, 61}, {EDQUOT, 61},  {EFBIG, 61},        {EMFILE, 67},
      {ENFILE, 67}, {EACCES, 70}, {EPERM, 70},   {EROFS, 70},        {EWOULDBLOCK, 70},
      {EBUSY, 70},  {ENXIO, 71},  {ENODEV, 71},  {ENOENT, 76},       {ENOTDIR, 76},
      {EISDIR, 75}, {EEXIST, 75}, {ELOOP, 75},   {ENAMETOOLONG, 75}, {ENOMEM, 7},
      {EBADF, 57},  {EPIPE, 57},  {0, 57},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RuntimeErrorFromErrno(c.err), c.number) << c.err;
    // Every number the mapping gives has a name of its own.
    EXPECT_NE(RuntimeErrorName(RuntimeErrorFromErrno(c.err)), "Unprintable error") << c.err;
  }
}

TEST(FatalErrorTest, CarriesItsNumber) {
  try {
    throw FatalError(61);
  } catch (const std::runtime_error& error) {
    const auto* fatal = dynamic_cast<const FatalError*>(&error);
    ASSERT_NE(fatal, nullptr);
    EXPECT_EQ(fatal->number(), 61);
    EXPECT_NE(std::string(error.what()).find("run-time error 61"), std::string::npos);
    EXPECT_NE(std::string(error.what()).find("Disk full"), std::string::npos);
  }
}

}  // namespace
}  // namespace quorbis
