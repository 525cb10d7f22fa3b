// The text field on screen in the started bundle: its Draw GUI event read
// back on Mesa. The harness's real window is a small OpenGL window, so a
// field's GUI drawing is captured on a surface of the game window's size
// with the GUI made the window's size: a pixel of the capture is the pixel
// of the window a player would see.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Graphics/Bitmap.h"
#include "Files/Surface/Surface.h"
#include "game/code/textfield/TextField.h"
#include "tests/tools/gamebuild/TextFieldHarness.h"

namespace {

using game_bundle_test::StartedBundle;
using namespace text_field_test;

constexpr double kDrawEvent = 8;
constexpr double kDrawGuiSubtype = 64;
constexpr int kWindowWidth = 1920;
constexpr int kWindowHeight = 1080;

struct Capture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  int Red(int x, int y) const { return int(At(x, y) & 0xFF); }
  int Green(int x, int y) const { return int((At(x, y) >> 8) & 0xFF); }
  int Blue(int x, int y) const { return int((At(x, y) >> 16) & 0xFF); }
  int Brightest(int x0, int y0, int x1, int y1) const {
    int most = 0;
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(width, x1); ++x)
        most = std::max({most, Red(x, y), Green(x, y), Blue(x, y)});
    return most;
  }
};

Capture ReadSurface(int surface, int width, int height) {
  Capture capture;
  IBitmap* bitmap = GR_Surface_Screenshot_Part(surface, 0, 0, width, height);
  if (bitmap == nullptr) {
    ADD_FAILURE() << "surface " << surface << " could not be read";
    return capture;
  }
  capture.width = width;
  capture.height = height;
  int stride = 0;
  const auto* rows = static_cast<const uint8_t*>(bitmap->LockBits(0, nullptr, &stride));
  capture.pixels.resize(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y)
    std::memcpy(&capture.pixels[size_t(y) * size_t(width)], rows + size_t(y) * size_t(stride),
                size_t(width) * 4);
  bitmap->UnlockBits();
  delete bitmap;
  return capture;
}

void PerformDrawGui(const QJRValue& id) {
  int index = -1;
  ASSERT_TRUE(Code_Function_Find("event_perform", &index));
  QJRValue type(kDrawEvent), number(kDrawGuiSubtype), result;
  RValue* args[] = {&type, &number};
  QJKZL_CallLegacyFunction(FieldOf(id), FieldOf(id), result, 2, index, args);
}

// The field's Draw GUI over a black window, read back.
Capture Drawn(const QJRValue& id) {
  static int window = -1;
  if (!Builtin("surface_exists", {double(window)}).asBool())
    window = Builtin("surface_create", {double(kWindowWidth), double(kWindowHeight)}).asInt32();
  Builtin("surface_set_target", {double(window)});
  Builtin("draw_clear_alpha", {0.0, 1.0});
  PerformDrawGui(id);
  Builtin("surface_reset_target");
  return ReadSurface(window, kWindowWidth, kWindowHeight);
}

// Pixels that differ between two captures in a box (its right and bottom
// edges excluded).
int Differing(const Capture& a, const Capture& b, int x0, int y0, int x1, int y1) {
  int differing = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) differing += a.At(x, y) != b.At(x, y);
  return differing;
}

// The field drawn with its cursor's timer above 0, then below it.
struct Blink {
  Capture on, off;
};
Blink DrawnBlinking(const QJRValue& id) {
  Blink blink;
  SetMember(FieldOf(id), "cursor_timer", 1.0);
  blink.on = Drawn(id);
  SetMember(FieldOf(id), "cursor_timer", -1.0);
  blink.off = Drawn(id);
  return blink;
}

bool IsRed(const Capture& c, int x, int y) {
  return c.Red(x, y) > 200 && c.Green(x, y) < 60 && c.Blue(x, y) < 60;
}

// The share of red pixels in a box.
double RedShare(const Capture& c, int x0, int y0, int x1, int y1) {
  int red = 0, all = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      red += IsRed(c, x, y);
      ++all;
    }
  return all == 0 ? 0 : double(red) / all;
}

// The form's way of making a field: multi-line at GUI (200, 200) in font 1
// with white text and a red highlight drawn by the selection shader.
QJRValue FormField() {
  const QJRValue field = CallGlobal(
      "input_text_create_multiline_ext",
      {200.0, 200.0, 1200.0, 400.0, 1.0, kWhite, 1.0, 1200.0, -1.0, -1.0, -1.0, 0.0, 0.0, true, 0.0});
  CallGlobal("input_text_set_misc", {field, true, 405.0, 0.0, 32.0, 255.0, 1.0, kWhite, 1.0, true});
  return field;
}

constexpr int kLeft = 200, kTop = 200;

TEST_F(StartedBundle, TextFieldShowsItsSelectionTextAndCursorAsTheKeysChangeThem) {
  DrawFrames();  // the field's surfaces, drawn when it changes, are read back
  GuiOfTheWindow gui;
  Made made;
  Frames frames;
  const QJRValue field = made(FormField());
  CallGlobal("input_text_set_enabled", {field, true});
  for (const char* c : {"a", "b", "c", " ", "d", "e", "f"}) {
    frames.Type(c);
    frames.Step();
  }
  ASSERT_EQ(TextMember(field, "text"), "abc def");
  const std::initializer_list<SDL_Scancode> control = {SDL_SCANCODE_LCTRL}, shift = {SDL_SCANCODE_LSHIFT};
  for (int i = 0; i < 3; ++i) frames.Chord(shift, SDL_SCANCODE_LEFT);
  EXPECT_EQ(Number(field, "selection_start"), 8);
  EXPECT_EQ(Number(field, "selection_end"), 5);

  const int line = int(Number(field, "line_separation"));
  const int abc = kLeft + int(WidthIn(1, "abc")), space = kLeft + int(WidthIn(1, "abc "));
  const int all = kLeft + int(WidthIn(1, "abc def"));
  SetMember(FieldOf(field), "cursor_timer", Number(field, "cursor_time"));
  Capture shown = Drawn(field);
  ASSERT_FALSE(shown.pixels.empty());
  EXPECT_GT(RedShare(shown, space, kTop, all, kTop + line), 0.5) << "\"def\" is highlighted";
  EXPECT_EQ(RedShare(shown, kLeft, kTop, abc, kTop + line), 0) << "\"abc\" is not";
  EXPECT_GT(shown.Brightest(kLeft, kTop, abc, kTop + line), 200) << "\"abc\" is drawn in white";
  // The selected letters are drawn in the selection's text colour over the red.
  int whiteInSelection = 0;
  for (int y = kTop; y < kTop + line; ++y)
    for (int x = space; x < all; ++x) whiteInSelection += shown.Green(x, y) > 200;
  EXPECT_GT(whiteInSelection, 0);
  // No cursor at the selection's end, between the space and "def".
  EXPECT_LT(shown.Brightest(space - 3, kTop, space, kTop + line), 40);
  // Without the shader the highlight is the rectangles tinted red, under
  // the text as it is.
  SetMember(FieldOf(field), "shaders", false);
  shown = Drawn(field);
  EXPECT_GT(RedShare(shown, space, kTop, all, kTop + line), 0.5);
  EXPECT_EQ(RedShare(shown, kLeft, kTop, abc, kTop + line), 0);
  SetMember(FieldOf(field), "shaders", true);

  frames.Chord(control, SDL_SCANCODE_Z);
  EXPECT_EQ(TextMember(field, "text"), "abc def");
  EXPECT_EQ(Number(field, "cursor_position"), 8);
  EXPECT_EQ(Number(field, "selection_start"), 0);
  EXPECT_EQ(RedShare(Drawn(field), kLeft, kTop, all, kTop + line), 0) << "no highlight without a selection";
  frames.Chord(control, SDL_SCANCODE_Z);
  EXPECT_EQ(TextMember(field, "text"), "");
  EXPECT_EQ(Number(field, "cursor_position"), 1);
  EXPECT_LT(Drawn(field).Brightest(kLeft + 10, kTop, all, kTop + line), 40) << "the empty text draws nothing";
  frames.Chord(control, SDL_SCANCODE_Y);
  EXPECT_EQ(TextMember(field, "text"), "abc def");

  // The cursor at the end, one line high: drawn while the timer is above 0.
  frames.Chord(control, SDL_SCANCODE_END);
  ASSERT_EQ(Number(field, "cursor_position"), 8);
  const Blink blink = DrawnBlinking(field);
  EXPECT_GT(Differing(blink.on, blink.off, all - 3, kTop, all + 4, kTop + line), line)
      << "a column one line high";
  EXPECT_EQ(Differing(blink.on, blink.off, all - 3, kTop + line + 2, all + 4, kTop + 3 * line), 0)
      << "the cursor is one line high";
  const int above = Differing(blink.on, blink.off, all - 3, kTop - line, all + 4, kTop - 1);
  EXPECT_EQ(above, 0) << "the cursor starts at the line's top";
}

// The cursor's alpha by style and timer, as the field computes it and as the
// window shows it: white cursor on black, its brightest pixel the alpha.
TEST_F(StartedBundle, TextFieldCursorBlinksFadesOrPulsesByStyle) {
  DrawFrames();  // the field's surfaces, drawn when it changes, are read back
  GuiOfTheWindow gui;
  Made made;
  const QJRValue field = made(FormField());
  CallGlobal("input_text_set_enabled", {field, true});
  const double time = Number(field, "cursor_time");
  ASSERT_EQ(time, 700000);
  const int line = int(Number(field, "line_separation"));
  const struct {
    double style, timer, alpha;
  } cases[] = {
      {0, 1, 1},         {0, 0, 0},       {0, -350000, 0},   {2, 0, 0},
      {2, 700000, 1},    {2, -700000, 1}, {2, 350000, 0.25}, {1, 0, 0.25},
      {1, 700000, 2.25}, {1, -350000, 0}, {1, -700000, 0},   {1, -175000, 0.0625},
      {7, 1, 1},         {7, 0, 0},       {-1, 5, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << " timer " << c.timer);
    EXPECT_DOUBLE_EQ(text_field::CursorAlpha(c.style, c.timer, time), c.alpha);
    SetMember(FieldOf(field), "cursor_style", c.style);
    SetMember(FieldOf(field), "cursor_timer", c.timer);
    const Capture seen = Drawn(field);
    const int brightest = seen.Brightest(kLeft - 4, kTop, kLeft + 4, kTop + line);
    EXPECT_NEAR(brightest, 255 * std::min(1.0, c.alpha), 3);
  }

  // Neither a field with a selection nor one without the focus shows it.
  SetMember(FieldOf(field), "cursor_style", 0.0);
  CallGlobal("input_text_set_text", {field, "ab"});
  const int end = kLeft + int(WidthIn(1, "ab"));
  const auto cursorShown = [&] {
    const Blink blink = DrawnBlinking(field);
    return Differing(blink.on, blink.off, end - 4, kTop, end + 5, kTop + line) > 0;
  };
  EXPECT_TRUE(cursorShown());
  SetMember(FieldOf(field), "selection_start", 1.0);
  SetMember(FieldOf(field), "selection_start_ordered", 1.0);
  SetMember(FieldOf(field), "selection_end_ordered", 3.0);
  SetMember(FieldOf(field), "update_surfaces", true);
  EXPECT_FALSE(cursorShown()) << "with a selection";
  SetMember(FieldOf(field), "selection_start", 0.0);
  CallGlobal("input_text_set_enabled", {field, false});
  EXPECT_FALSE(cursorShown()) << "without the focus";
  EXPECT_GT(Drawn(field).Brightest(kLeft, kTop, end, kTop + line), 200) << "its text is still drawn";
}

// The selection's rectangles on the field's highlight surface, white where
// selected: (x, line) of the field's text space.
bool Highlighted(const QJRValue& field, double x, double line) {
  const double y = Number(field, "line_separation") * line + 2;
  return Builtin("surface_getpixel", {Get(field, "sf_selection"), x, y}).asReal() == kWhite;
}

TEST_F(StartedBundle, TextFieldHighlightsSelectedLinesToTheirEnds) {
  DrawFrames();  // the field's surfaces, drawn when it changes, are read back
  Made made;
  const QJRValue field = made(FormField());
  auto select = [&](const char* text, double start, double end) {
    CallGlobal("input_text_set_text", {field, text});
    SetMember(FieldOf(field), "cursor_position", end);
    LayOutAgain(field);
    SetMember(FieldOf(field), "selection_start", start);
    SetMember(FieldOf(field), "selection_end", end);
    SetMember(FieldOf(field), "selection_start_ordered", std::min(start, end));
    SetMember(FieldOf(field), "selection_end_ordered", std::max(start, end));
    SetMember(FieldOf(field), "update_surfaces", true);
  };
  auto lines = [&](double first, double last) {
    SetMember(FieldOf(field), "selection_start_line_ordered", first);
    SetMember(FieldOf(field), "selection_end_line_ordered", last);
    Drawn(field);
  };

  // From "b" to "e": the middle line whole, with its line feed's 6 pixels.
  select("ab\ncd\nef", 2, 8);
  lines(0, 2);
  const double cd = WidthIn(1, "cd"), b = WidthIn(1, "a");
  EXPECT_TRUE(Highlighted(field, 1, 1));
  EXPECT_TRUE(Highlighted(field, cd + 5, 1));
  EXPECT_FALSE(Highlighted(field, cd + 7, 1));
  EXPECT_FALSE(Highlighted(field, b - 2, 0)) << "before the selection's start";
  EXPECT_TRUE(Highlighted(field, b + 1, 0));

  // A wrapped line ends without the extra width.
  const double word = WidthIn(1, "abcde");
  SetMember(FieldOf(field), "wrapping_width", word + 1);
  select("abcde fghij", 1, 12);
  ASSERT_EQ(Number(field, "lines"), 2);
  lines(0, 1);
  const double first = WidthIn(1, "abcde ");
  EXPECT_TRUE(Highlighted(field, first - 1, 0));
  EXPECT_FALSE(Highlighted(field, first + 1, 0));
  SetMember(FieldOf(field), "wrapping_width", 1200.0);

  // A selection that ends at a line's start draws nothing on that line.
  select("ab\ncd", 2, 4);
  lines(0, 1);
  EXPECT_TRUE(Highlighted(field, b + 1, 0));
  EXPECT_FALSE(Highlighted(field, 1, 1));
}

TEST_F(StartedBundle, TextFieldDrawingLeavesTheDrawStateAndRebuildsLostSurfaces) {
  DrawFrames();  // the field's surfaces, drawn when it changes, are read back
  GuiOfTheWindow gui;
  Made made;
  const QJRValue field = made(FormField());
  CallGlobal("input_text_set_text", {field, "abc"});
  const int line = int(Number(field, "line_separation"));
  for (const bool filter : {false, true}) {
    SCOPED_TRACE(filter);
    Builtin("gpu_set_texfilter", {filter});
    Drawn(field);
    EXPECT_EQ(Builtin("gpu_get_texfilter").asBool(), filter);
    const QJRValue world = Builtin("matrix_get", {2.0});
    ASSERT_EQ(world.Kind(), VALUE_ARRAY);
    for (int i = 0; i < 16; ++i)
      EXPECT_EQ(REAL_RValue_Ex(&world.pRefArray->m_Array[i]), i % 5 == 0 ? 1 : 0) << i;
  }
  Builtin("gpu_set_texfilter", {false});

  // Both surfaces lost: the next frame makes them again and shows the text.
  Builtin("surface_free", {Get(field, "sf_main")});
  Builtin("surface_free", {Get(field, "sf_selection")});
  SetMember(FieldOf(field), "update_surfaces", false);
  const Capture rebuilt = Drawn(field);
  EXPECT_TRUE(Builtin("surface_exists", {Get(field, "sf_main")}).asBool());
  EXPECT_TRUE(Builtin("surface_exists", {Get(field, "sf_selection")}).asBool());
  EXPECT_FALSE(Get(field, "update_surfaces").asBool());
  EXPECT_GT(rebuilt.Brightest(kLeft, kTop, kLeft + int(WidthIn(1, "abc")), kTop + line), 200);
}

}  // namespace
