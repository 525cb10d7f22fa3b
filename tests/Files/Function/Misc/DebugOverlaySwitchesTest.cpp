// The overlay switches: the flag words they set and clear, and the clamping
// of the frame scale and background alpha.
#include <limits>

#include "Files/Function/Misc/MiscFunctions.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"

namespace {

// The overlay's flag words, scale and alpha are static members of GraphicsPerf, so they outlive a
// test. SetUp resets them once the built-ins are registered, and TearDown resets them again before
// the base fixture goes, so no test starts from another's overlay.
class DebugOverlaySwitches : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    InitMiscFunctions();
    ResetOverlay();
  }
  void TearDown() override {
    ResetOverlay();
    BuiltinTest::TearDown();
  }
  static void ResetOverlay() {
    GraphicsPerf::ms_DisplayFlags = GraphicsPerf::ms_MinimisedFlags = 0;
    GraphicsPerf::ms_frameScale = GraphicsPerf::ms_debugAlpha = 1.0f;
  }
  // Asks the built-in rather than reading the flag word, so the tests compare both views of the
  // same state. A wrong result kind is recorded as a failure, but the value is still returned.
  bool Open() {
    const RValue& open = Call("is_debug_overlay_open");
    EXPECT_EQ(open.Kind(), VALUE_BOOL);
    return open.val != 0;
  }
};

TEST_F(DebugOverlaySwitches, OverlayOpensWithTheFpsWindowCollapsedAndTheLogSwitchClosesIt) {
  GraphicsPerf::ms_DisplayFlags = 0x10;  // another window stays as it was
  Call("show_debug_overlay", {BoolValue(1)});
  // 0x40000012 is the 0x10 set beforehand plus the two bits that opening adds, 0x40000000 and 0x2.
  // The same two bits appear in the minimised word.
  EXPECT_EQ(GraphicsPerf::ms_DisplayFlags, 0x40000012u);
  EXPECT_EQ(GraphicsPerf::ms_MinimisedFlags, 0x40000002u);
  EXPECT_TRUE(Open());

  Call("show_debug_overlay", {BoolValue(0), BoolValue(0)});
  // Closing takes 0x40000000 out of the display word and leaves 0x12. The second argument, false,
  // clears 0x2 in the minimised word, where 0x40000000 stays.
  EXPECT_EQ(GraphicsPerf::ms_DisplayFlags, 0x12u);
  EXPECT_EQ(GraphicsPerf::ms_MinimisedFlags, 0x40000000u);
  EXPECT_FALSE(Open());

  Call("show_debug_log", {BoolValue(1)});
  // The log switch adds 0x4 and also 0x40000000, so it opens the overlay by itself: 0x12 becomes
  // 0x40000016. Switching it off removes both bits again.
  EXPECT_EQ(GraphicsPerf::ms_DisplayFlags, 0x40000016u);
  EXPECT_TRUE(Open());
  Call("show_debug_log", {BoolValue(0)});
  EXPECT_EQ(GraphicsPerf::ms_DisplayFlags, 0x12u);
  EXPECT_FALSE(Open());
}

TEST_F(DebugOverlaySwitches, ScaleAndAlphaAreClampedAndUndefinedLeavesThemAlone) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    // One number is passed as both scale and alpha. Scale is held to 0.5 to 4 and alpha to 0 to 1,
    // so 0.2 gives 0.5 and 0.2, and NaN ends at the lower bound of each.
    double given, scale, alpha;
  } cases[] = {{10, 4, 1},      {4, 4, 1},   {2.5, 2.5, 1}, {0.75, 0.75, 0.75}, {0.5, 0.5, 0.5},
               {0.2, 0.5, 0.2}, {0, 0.5, 0}, {-1, 0.5, 0},  {1.5, 1.5, 1},      {nan, 0.5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    Call("show_debug_overlay", {BoolValue(1), Raw(VALUE_UNDEFINED), Number(c.given), Number(c.given)});
    EXPECT_FLOAT_EQ(GraphicsPerf::ms_frameScale, float(c.scale));
    EXPECT_FLOAT_EQ(GraphicsPerf::ms_debugAlpha, float(c.alpha));
    EXPECT_EQ(GraphicsPerf::ms_MinimisedFlags, 0x40000002u);  // undefined: as the first argument set it
  }
  // The NaN case ran last and left 0.5 and 0. Both differ from the reset value 1, so finding them
  // unchanged shows that undefined neither writes nor resets.
  Call("show_debug_overlay",
       {BoolValue(1), Raw(VALUE_UNDEFINED), Raw(VALUE_UNDEFINED), Raw(VALUE_UNDEFINED)});
  EXPECT_FLOAT_EQ(GraphicsPerf::ms_frameScale, 0.5f);
  EXPECT_FLOAT_EQ(GraphicsPerf::ms_debugAlpha, 0.0f);
}

TEST_F(DebugOverlaySwitches, NoArgumentChangesNothing) {
  Call("show_debug_overlay");
  EXPECT_EQ(GraphicsPerf::ms_DisplayFlags, 0u);
  EXPECT_EQ(GraphicsPerf::ms_MinimisedFlags, 0u);
}

}  // namespace
