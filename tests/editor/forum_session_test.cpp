#include "editor/forum_session.h"

#include <stdexcept>
#include <vector>

#include "common/session_fixture.h"

namespace quorbis::testing {
namespace {

using ForumSessionTest = SessionTest;

// The marks are read and set by the forum's number, 1 to the count; the
// unused element 0 is never a forum's mark.
TEST_F(ForumSessionTest, MarksGoByForumNumber) {
  MakeBoard(3);
  session().SelectionMarks[0] = 1;  // a stray value where no forum's mark lies
  session().Mark(1);
  session().Mark(3);
  EXPECT_EQ(session().SelectionMarks, (std::vector<int16_t>{1, 1, 0, 1}));

  const struct {
    int32_t forum;
    bool marked;
  } cases[] = {{-1, false}, {0, false}, {1, true}, {2, false}, {3, true}, {4, false}};
  for (const auto& c : cases) EXPECT_EQ(session().IsMarked(c.forum), c.marked) << c.forum;

  for (const int32_t outside : {-1, 0, 4}) {
    EXPECT_THROW(session().Mark(outside), std::out_of_range) << outside;
  }
  EXPECT_EQ(session().SelectionMarks, (std::vector<int16_t>{1, 1, 0, 1}));

  session().ClearMarks();
  EXPECT_EQ(session().SelectionMarks, std::vector<int16_t>(4, 0));
}

}  // namespace
}  // namespace quorbis::testing
