/*
 * Checks how CursorFor turns an Input's lock mode, visibility and two override flags into the
 * window's cursor state. Either flag frees the cursor and shows it; without them the request
 * passes through unchanged.
 */
#include <gtest/gtest.h>

#include "platform/app/runner.h"
#include "platform/input/input.h"

namespace {

TEST(WindowCursor, FreeWhileTheMouseIsAFingerOrTheInspectorIsOpen) {
  struct Case {
    CursorLockMode asked;
    bool visible, mouseAsTouch, inspector;
    bool locked, confined, shown;
  };
  // Rows two and three ask for a locked, hidden cursor, and a single flag overrides both wishes.
  // The last row guards the opposite mistake: None with visible false stays hidden.
  const Case cases[] = {
      {CursorLockMode::Locked, false, false, false, true, false, false},
      {CursorLockMode::Locked, false, true, false, false, false, true},
      {CursorLockMode::Locked, false, false, true, false, false, true},
      {CursorLockMode::Confined, true, false, false, false, true, true},
      {CursorLockMode::Confined, false, true, false, false, false, true},
      {CursorLockMode::None, false, false, true, false, false, true},
      {CursorLockMode::None, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    Input in;
    in.cursorLockState = c.asked;
    in.cursorVisible = c.visible;
    in.mouseAsTouch = c.mouseAsTouch;
    in.overlayOwnsCursor = c.inspector;
    CursorState s = CursorFor(in);
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.asked) << " touch " << c.mouseAsTouch << " inspector "
                                    << c.inspector);
    EXPECT_EQ(s.locked, c.locked);
    EXPECT_EQ(s.confined, c.confined);
    EXPECT_EQ(s.shown, c.shown);
  }
}

}  // namespace
