/*
 * Checks the wording of errors from two sides: a numeric code looked up in the text table, and a
 * host errno turned into the same wording. The first two tests pin single entries, then the shape
 * and size of the whole table; the last covers the errno route, which falls back on the host's own
 * message.
 */
#include "support/error_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace quorbis {
namespace {

// Higher bytes are dropped: 258 is 256 + 2 and reads as 2, while -1 has the low byte 255, which
// has no entry.
TEST(ErrorText, LooksUpTheLowByteAndFallsBackToUnknown) {
  const std::pair<int, std::string_view> cases[] = {
      {0, "No error"},
      {2, "File not found"},
      {5, "Access denied (file access conflict or 'read only')"},
      {31, "General failure"},
      {60, "Incompatible remote adapt"},
      {70, "Temporary pause..."},
      {88, "Net write fault"},
      {14, "Unknown error"},
      {40, "Unknown error"},
      {75, "Unknown error"},
      {200, "Unknown error"},
      {255, "Unknown error"},
      {258, "File not found"},
      {-1, "Unknown error"},
  };
  for (auto [code, text] : cases) EXPECT_EQ(ErrorText(code), text) << code;
}

TEST(ErrorText, EveryCodeHasATextOfAtMostFiftyOneCharacters) {
  int withEntry = 0;
  for (int code = 0; code < 256; ++code) {
    const std::string_view text = ErrorText(code);
    EXPECT_FALSE(text.empty());
    // The text of code 5 is exactly 51 characters long, so the limit leaves no slack.
    EXPECT_LE(text.size(), 51u);
    EXPECT_EQ(text.find("  "), std::string_view::npos);
    if (text != "Unknown error") ++withEntry;
  }
  // The other 189 codes give the fallback, so a lost or added entry shows here.
  EXPECT_EQ(withEntry, 67);
}

// A host error with a DOS code of the same meaning is worded by the table; one
// without keeps the host's words rather than a code that would say otherwise.
TEST(SystemErrorText, WordsAHostErrorByTheTableWhereADosCodeMeansTheSame) {
  const std::pair<int, std::string_view> byTable[] = {
      {ENOENT, "File not found"},
      {ENOTDIR, "Path not found"},
      {EMFILE, "No handle available (too many files open)"},
      {EACCES, "Access denied (file access conflict or 'read only')"},
      {EPERM, "Access denied (file access conflict or 'read only')"},
      {EBADF, "Invalid handle"},
      {EXDEV, "Device not the same"},
      {EROFS, "Disk is write-protected"},
      {EIO, "General failure"},
      {EEXIST, "File already exists"},
  };
  for (auto [error, text] : byTable) EXPECT_EQ(SystemErrorText(error), text) << error;

  for (const int error : {ENOSPC, EISDIR, ELOOP, ENAMETOOLONG, ENXIO, EAGAIN, 4000}) {
    EXPECT_EQ(SystemErrorText(error), std::string(std::strerror(error))) << error;
  }
}

}  // namespace
}  // namespace quorbis
