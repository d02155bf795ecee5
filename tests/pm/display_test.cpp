// Without a display the anchor block fails cleanly instead of aborting the process.
#include <gtest/gtest.h>

#include <cstdlib>

#include <os2.h>

TEST(Anchor, NoDisplayGivesNullHandleNotAnAbort) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  EXPECT_EQ(WinInitialize(0), NULLHANDLE);
  // A display number nobody listens on.
  setenv("DISPLAY", ":4711", 1);
  EXPECT_EQ(WinInitialize(0), NULLHANDLE);
  // The offscreen platform always works.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  HAB hab = WinInitialize(0);
  EXPECT_NE(hab, NULLHANDLE);
  EXPECT_NE(WinCreateMsgQueue(hab, 0), NULLHANDLE);
}
