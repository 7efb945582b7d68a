#include "support/file_fingerprint.h"

#include <gtest/gtest.h>

#include <string>

namespace quorbis {
namespace {

uint64_t ChecksumOf(const std::string& bytes) {
  ContentChecksum checksum;
  checksum.Add(bytes.data(), bytes.size());
  return checksum.value();
}

TEST(ContentChecksum, DoesNotDependOnHowTheBytesArriveButOnEveryByte) {
  std::string bytes;
  for (int i = 0; i < 37; ++i) bytes += static_cast<char>(i * 53 + 7);
  const uint64_t whole = ChecksumOf(bytes);

  // Every split into three pieces, as short reads would deliver them.
  for (size_t first = 0; first <= bytes.size(); ++first) {
    for (size_t second = first; second <= bytes.size(); ++second) {
      ContentChecksum pieces;
      pieces.Add(bytes.data(), first);
      pieces.Add(bytes.data() + first, second - first);
      pieces.Add(bytes.data() + second, bytes.size() - second);
      ASSERT_EQ(pieces.value(), whole) << first << " " << second;
    }
  }
  // One bit changed anywhere, or two words swapped, changes it.
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::string changed = bytes;
    changed[i] ^= 0x10;
    EXPECT_NE(ChecksumOf(changed), whole) << "byte " << i;
  }
  std::string swapped = bytes.substr(8, 8) + bytes.substr(0, 8) + bytes.substr(16);
  EXPECT_NE(ChecksumOf(swapped), whole);
  EXPECT_EQ(ChecksumOf(""), ContentChecksum().value());
}

}  // namespace
}  // namespace quorbis
