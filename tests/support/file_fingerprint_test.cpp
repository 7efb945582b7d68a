/*
 * Exercises change detection for a file: a running checksum over its bytes, and the comparison of
 * a path with a fingerprint taken earlier. Each comparison case takes a fingerprint from the
 * file's status plus a checksum, lets something happen to the file or to the fingerprint, then
 * compares. A checksum made wrong on purpose works as a probe: the answer Same then proves the
 * content was not read, and Changed proves it was.
 */
#include "support/file_fingerprint.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "common/board_fixture.h"
#include "support/file_status.h"

namespace quorbis {
namespace {

using testing::StatusOf;

// Adds all bytes in one call, as the reference that the piecewise sums are held against.
uint64_t ChecksumOf(const std::string& bytes) {
  ContentChecksum checksum;
  checksum.Add(bytes.data(), bytes.size());
  return checksum.value();
}

TEST(ContentChecksum, DoesNotDependOnHowTheBytesArriveButOnEveryByte) {
  std::string bytes;
  // 37 bytes are four words of eight and a tail of five, so both whole words and a remainder are
  // summed. The step 53 is odd, so the values stay distinct modulo 256 and a swap of words really
  // alters the data.
  for (int i = 0; i < 37; ++i) bytes += static_cast<char>(i * 53 + 7);
  const uint64_t whole = ChecksumOf(bytes);

  // Every split into three pieces, as short reads would deliver them.
  for (size_t first = 0; first <= bytes.size(); ++first) {
    // Starting at first lets pieces be empty: first = second = 0 adds nothing twice and then all
    // 37 bytes. Together the loops try 741 splits.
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
  // Exchanges bytes 0-7 with bytes 8-15. A plain sum of words would come out the same, so this
  // demands that order counts.
  std::string swapped = bytes.substr(8, 8) + bytes.substr(0, 8) + bytes.substr(16);
  EXPECT_NE(ChecksumOf(swapped), whole);
  EXPECT_EQ(ChecksumOf(""), ContentChecksum().value());
}

// An unchanged status settles the matter without reading; once the status differs, size and bytes
// decide. A name that is gone, or has become a link, counts as Missing even where the link leads
// to the same bytes.
TEST(CompareWithFingerprint, ATimeStampAloneIsNoChangeAndAnUnchangedFileIsNotRead) {
  testing::TempDir dir;
  const std::string path = dir / "forum.dat";
  const std::string content(5000, 'f');
  struct Case {
    const char* what;
    std::function<void()> meanwhile;
    bool rightChecksum;  // the fingerprint's checksum is that of the content
    FileComparison expected;
  };
  const Case cases[] = {
      // A wrong checksum shows that nothing was read.
      {"untouched", [] {}, false, FileComparison::Same},
      {"touched", [&] { ::utimensat(AT_FDCWD, path.c_str(), nullptr, 0); }, true,
       FileComparison::Same},
      {"touched, and the bytes read", [&] { ::utimensat(AT_FDCWD, path.c_str(), nullptr, 0); },
       false, FileComparison::Changed},
      {"mode changed (ctime only)", [&] { ::chmod(path.c_str(), 0600); }, true,
       FileComparison::Same},
      {"rewritten with the same bytes", [&] { testing::WriteWholeFile(path, content); }, true,
       FileComparison::Same},
      {"one byte other, same size",
       [&] { testing::WriteWholeFile(path, std::string(4999, 'f') + "g"); }, true,
       FileComparison::Changed},
      {"longer", [&] { testing::WriteWholeFile(path, content + "x"); }, true,
       FileComparison::Changed},
      // Another identity alone is no change: only the bytes tell.
      {"replaced by a file of the same bytes",
       [&] {
         // Written under a second name while the old file still exists, the new one is sure to
         // have another inode when the rename puts it in place.
         testing::WriteWholeFile(dir / "new", content);
         std::filesystem::rename(dir / "new", path);
       },
       true, FileComparison::Same},
      {"replaced by a file of other bytes, same size",
       [&] {
         testing::WriteWholeFile(dir / "new", std::string(5000, 'g'));
         std::filesystem::rename(dir / "new", path);
       },
       true, FileComparison::Changed},
      {"replaced by a link to a copy",
       [&] {
         testing::WriteWholeFile(dir / "copy", content);
         std::filesystem::remove(path);
         std::filesystem::create_symlink(dir / "copy", path);
       },
       true, FileComparison::Missing},
      {"removed", [&] { std::filesystem::remove(path); }, true, FileComparison::Missing},
  };
  ContentChecksum right;
  right.Add(content.data(), content.size());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the previous case left. After the link case, writing to the path would otherwise
    // go through the link into the copy.
    std::filesystem::remove_all(path);
    testing::WriteWholeFile(path, content);
    // A stamp far in the past makes a touch or rewrite certain to move it; with a fresh stamp, a
    // change within one clock tick might go unseen. It has to be set before the fingerprint is
    // taken.
    const struct timespec old[2] = {{800'000'000, 0}, {800'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
    const FileFingerprint taken =
        FingerprintOf(StatusOf(path), c.rightChecksum ? right.value() : right.value() + 1);
    c.meanwhile();
    EXPECT_EQ(CompareWithFingerprint(path, taken), c.expected);
  }
}

// A FUSE file system may hand out a new inode number (or device) for the
// same file at any look: that is no change unless the bytes differ, and the
// bytes are read to tell.
TEST(CompareWithFingerprint, ANewInodeNumberFromTheFileSystemIsNoChangeByItself) {
  testing::TempDir dir;
  const std::string path = dir / "forum.dat";
  const std::string content(3000, 'f');
  testing::WriteWholeFile(path, content);
  ContentChecksum right;
  right.Add(content.data(), content.size());
  struct Case {
    const char* what;
    // Added to the recorded device and inode. The file itself stays as it is, which looks to the
    // comparison just like a file system handing out new numbers.
    uint64_t deviceOffset;
    uint64_t inodeOffset;
    bool rightChecksum;
    FileComparison expected;
  };
  const Case cases[] = {
      {"new inode number, same bytes", 0, 1, true, FileComparison::Same},
      {"new device, same bytes", 1, 0, true, FileComparison::Same},
      {"new inode number, other bytes", 0, 1, false, FileComparison::Changed},
      {"new device and inode, other bytes", 1, 1, false, FileComparison::Changed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Adding 1 to the checksum stands in for other bytes: size and time stamps still agree, so the
    // difference can be found by reading alone.
    FileFingerprint taken =
        FingerprintOf(StatusOf(path), c.rightChecksum ? right.value() : right.value() + 1);
    taken.device += c.deviceOffset;
    taken.inode += c.inodeOffset;
    EXPECT_EQ(CompareWithFingerprint(path, taken), c.expected);
  }
}

}  // namespace
}  // namespace quorbis
