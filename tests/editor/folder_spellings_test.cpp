// A tree copied from DOS disks may hold one folder under two spellings, the
// rest of a path under only one of them: a typed path is found under either.
#include <filesystem>

#include "editor/field_rules.h"
#include "editor_fixture.h"

namespace quorbis::testing {
namespace {

TEST_F(EditorTest, APathUnderEitherSpellingOfAFolderExists) {
  // The fixture's drive holds orv/msgs; here also orv/MSGS, and LOWER only
  // under the first.
  std::filesystem::create_directories(dir_ / "orv/MSGS");
  std::filesystem::create_directories(dir_ / "orv/msgs/LOWER");
  const struct {
    std::string value;
    bool exists;
  } cases[] = {
      {"C:\\ORV\\MSGS\\LOWER", true},
      {"C:\\ORV\\Msgs\\lower", true},
      {"C:\\ORV\\MSGS\\UPPER", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    MakeBoard(1);
    session().FieldDisplay = 3;
    terminal_.Type("x");

    ApplyFieldChange(session(), 'A', c.value, 1);

    if (c.exists) {
      EXPECT_EQ(Row(21), "");
      EXPECT_EQ(Bytes(), OriginalWith(1, FindField(3, 'A')->offset, TextFieldBytes(c.value, 30)));
    } else {
      EXPECT_EQ(Row(21), "Subdirectory Does Not Exist.");
      EXPECT_EQ(Bytes(), original());
    }
  }
}

}  // namespace
}  // namespace quorbis::testing
