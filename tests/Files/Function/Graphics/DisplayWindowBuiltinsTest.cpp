// The display and window built-ins called by name over a recording window:
// what they store, what they read back, and which requests reach the window.
#include <cstdint>
#include <string>
#include <vector>

#include "Files/Code/RefArray.h"
#include "Files/Function/Graphics/GraphicFunctions.h"
#include "Files/Function/Graphics/WindowBuiltins.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Graphics/VectorAntiAlias.h"
#include "Files/Graphics/WindowFunctions.h"
#include "Files/Graphics/WindowSettings.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/Step/Step.h"
#include "Platform/Timing.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"
#include "tests/common/graphics/RecordingWindow.h"

namespace {

// Registers the graphics group afresh for each test and puts the settings back to their defaults
// on both sides, because the built-ins write process-wide state that outlives a test. The sleep
// margin, timing method and g_IDE_Version have no reset here, so they are saved in SetUp and
// written back in TearDown.
class DisplayWindowBuiltins : public ::testing::Test {
 protected:
  void SetUp() override {
    FINALIZE_Code_Function();
    InitGraphicFunctions();
    WindowSettings_Reset();
    VectorAntiAlias_Reset();
    m_savedMargin = Timing_GetSleepMargin();
    m_savedMethod = g_FrameTimingMethod;
    m_savedIde = g_IDE_Version;
  }
  void TearDown() override {
    for (RValue& value : m_kept) FREE_RValue(&value);
    Timing_SetSleepMargin(m_savedMargin);
    g_FrameTimingMethod = m_savedMethod;
    g_IDE_Version = m_savedIde;
    Draw_Automatic = true;
    WindowSettings_Reset();
    VectorAntiAlias_Reset();
    FINALIZE_Code_Function();
  }
  // The reference returned points into m_kept, and a later Call can make that vector grow and move
  // its elements. Read the result, or copy it, before calling again.
  const RValue& Call(const char* name, std::vector<double> numbers = {}) {
    std::vector<RValue> args;
    for (double n : numbers) args.push_back(Number(n));
    m_kept.push_back(CallRegistered(name, args));
    return m_kept.back();
  }
  // Reads val without looking at the kind, so it suits numeric and bool results; tests that care
  // about the kind use Call.
  double Real(const char* name, std::vector<double> numbers = {}) {
    return Call(name, std::move(numbers)).val;
  }

  ScopedRecordingWindow m_window;
  std::vector<RValue> m_kept;
  int32_t m_savedMargin = 0;
  int32_t m_savedMethod = 0;
  int32_t m_savedIde = 0;
};

TEST_F(DisplayWindowBuiltins, TimingSleepMarginAndAntiAliasLevelsStoreWhatTheyAccept) {
  Call("display_set_timing_method", {2});
  EXPECT_EQ(Real("display_get_timing_method"), 2);
  // 3 and -1 are both refused without an error, so the 2 stored before them is still what reads
  // back.
  Call("display_set_timing_method", {3});
  Call("display_set_timing_method", {-1});
  EXPECT_EQ(Real("display_get_timing_method"), 2);

  // The margin is read back as an unsigned 32-bit number: -1 has all bits set, which gives 2^32 -
  // 1.
  Call("display_set_sleep_margin", {-1});
  EXPECT_EQ(Real("display_get_sleep_margin"), 4294967295.0);

  struct Case {
    const char* set;
    const char* get;
    double level, stored;
  };
  // Levels are limited to 0..1, so 2 is stored as 1 and -1 as 0. The fractions 0.5 and 0.25 are
  // exact in binary, which lets the loop compare with EXPECT_EQ.
  const Case cases[] = {
      {"draw_set_swf_aa_level", "draw_get_swf_aa_level", 2, 1},
      {"draw_set_svg_aa_level", "draw_get_svg_aa_level", -1, 0},
      {"draw_set_swf_aa_level", "draw_get_swf_aa_level", 0.5, 0.5},
      {"draw_set_svg_aa_level", "draw_get_svg_aa_level", 0.25, 0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.set) + " " + std::to_string(c.level));
    Call(c.set, {c.level});
    EXPECT_EQ(Real(c.get), c.stored);
  }
  // Opposite values for the two switches show that each built-in writes its own flag.
  Call("draw_enable_swf_aa", {1});
  Call("draw_enable_svg_aa", {0});
  EXPECT_TRUE(g_SWF_AA);
  EXPECT_FALSE(g_SVG_AA);
  Call("draw_enable_drawevent", {0});
  EXPECT_FALSE(Draw_Automatic);
  EXPECT_EQ(Real("display_set_ui_visibility", {1}), 0);
}

TEST_F(DisplayWindowBuiltins, ResetAndFullScreenOnlyRequestTheNextFramesReset) {
  Call("window_set_fullscreen", {1});
  EXPECT_EQ(g_DoReset, 1);
  EXPECT_EQ(Real("window_get_fullscreen"), 1);
  EXPECT_TRUE(m_window->log.empty());
  // Cleared by hand, so that the next expectation can be met by display_reset alone and not by the
  // full-screen request before it.
  g_DoReset = 0;
  Call("display_reset", {0x104, 1});
  EXPECT_EQ(g_DoReset, 1);
  Call("window_enable_borderless_fullscreen", {1});
  EXPECT_EQ(Real("window_get_borderless_fullscreen"), 1);
}

TEST_F(DisplayWindowBuiltins, ConstantAnswersIgnoreWhatWasSet) {
  // Each setter is given the opposite of the answer expected below, so a getter that read the
  // stored value would fail.
  Call("window_set_showborder", {0});
  Call("window_set_sizeable", {1});
  Call("window_set_stayontop", {1});
  EXPECT_EQ(Real("window_get_showborder"), 1);
  EXPECT_EQ(Real("window_get_sizeable"), 0);
  EXPECT_EQ(Real("window_get_stayontop"), 0);
  EXPECT_EQ(Real("window_get_showicons"), 0);
}

TEST_F(DisplayWindowBuiltins, SizeRectangleAndColourReachTheWindow) {
  // One bad dimension drops the whole call: a width of 0 or a height of -1 sends nothing, though
  // the other number is usable.
  Call("window_set_size", {0, 600});
  Call("window_set_size", {800, -1});
  EXPECT_TRUE(m_window->log.empty());
  Call("window_set_rectangle", {10, 20, 640, 480});
  // The order matters in this comparison: the position is requested before the size.
  EXPECT_EQ(m_window->log, (std::vector<std::string>{"SetPosition(10, 20)", "SetSize(640, 480)"}));
  EXPECT_TRUE(g_DontMoveWindow);
  EXPECT_EQ(Real("window_get_x"), 10);
  EXPECT_EQ(Real("window_get_width"), 640);

  // Only the low 24 bits survive: -1 comes back as 0xFFFFFF, which is 16777215, while 0x123456
  // fits and is unchanged.
  Call("window_set_colour", {-1});
  EXPECT_EQ(Real("window_get_colour"), 16777215);
  Call("window_set_color", {0x123456});
  EXPECT_EQ(Real("window_get_color"), 0x123456);

  Call("window_set_min_width", {320});
  Call("window_set_max_height", {900});
  EXPECT_EQ(g_WindowMinWidth, 320);
  EXPECT_EQ(g_WindowMaxHeight, 900);
}

TEST_F(DisplayWindowBuiltins, CursorAndMouseLockShowAndHideThePointer) {
  Call("window_set_cursor", {-1});
  Call("window_set_cursor", {0});
  EXPECT_EQ(m_window->log, (std::vector<std::string>{"HideCursor()", "ShowCursor()"}));
  m_window->log.clear();

  Call("window_mouse_set_locked", {1});
  // The first lock asks for one mouse delta to be skipped. The flag is then cleared by hand to
  // show that locking again does not raise it.
  EXPECT_EQ(g_MouseDeltaSkip, 1);
  g_MouseDeltaSkip = 0;
  Call("window_mouse_set_locked", {1});
  EXPECT_EQ(g_MouseDeltaSkip, 0) << "a second lock changes nothing";
  const RValue& locked = Call("window_mouse_get_locked");
  EXPECT_EQ(locked.Kind(), VALUE_BOOL);
  EXPECT_EQ(locked.val, 1);
  Call("window_set_cursor", {3});
  EXPECT_EQ(Real("window_get_cursor"), 3);
  // Two hides and no ShowCursor: cursor 3 is stored and reads back, but the pointer stays hidden
  // while the mouse is locked.
  EXPECT_EQ(m_window->log, (std::vector<std::string>{"HideCursor()", "HideCursor()"}));
}

TEST_F(DisplayWindowBuiltins, VisibleRectsGiveEightValuesPerDisplay) {
  // Two displays of eight numbers each: four for the visible part, then four for the display
  // itself. The first display ends at x = 0, left of the window at 10, so its visible part is all
  // zeros.
  m_window->displays = {0, 0, 0, 0, -1920, 0, 0, 1080, 10, 10, 100, 100, 0, 0, 1920, 1080};
  const RValue& rects = Call("window_get_visible_rects", {10, 10, 100, 100});
  ASSERT_EQ(rects.Kind(), VALUE_ARRAY);
  ASSERT_EQ(rects.pRefArray->m_length, 16);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(rects.pRefArray->m_Array[i].val, m_window->displays[size_t(i)]) << i;
  EXPECT_EQ(m_window->log.back(), "VisibleRects(10, 10, 100, 100)");
}

TEST_F(DisplayWindowBuiltins, CaptionChangesOnlyForTheVersionsThatAllowIt) {
  g_IDE_Version = 4;
  // Under version 4 the caption is dropped and the stored pointer stays null, yet the built-in
  // must still answer with a string.
  QJKZL_window_set_caption("Ignored");
  EXPECT_STREQ(GR_Window_Get_Caption(), nullptr);
  EXPECT_EQ(Call("window_get_caption").Kind(), VALUE_STRING);
  g_IDE_Version = 2;
  std::vector<RValue> args{Text("My Game")};
  // The text argument joins the kept values so that TearDown releases it with the results.
  m_kept.push_back(args[0]);
  m_kept.push_back(CallRegistered("window_set_caption", args));
  EXPECT_EQ(m_window->log, (std::vector<std::string>{"SetCaption(My Game)"}));
  EXPECT_STREQ(RValue_StringText(&Call("window_get_caption")), "My Game");
}

}  // namespace
