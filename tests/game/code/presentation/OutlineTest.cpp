// Outlined drawing as the calls it makes (the world has no display: the
// drawing built-ins are recorders), and the legacy draw-state scripts read
// back through the GPU-state getters.
#include <string>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "tests/game/code/GameWorld.h"

namespace {

using game_world::Call;
using game_world::Show;
using Calls = std::vector<std::string>;

// The drawing built-ins are recorded with their arguments instead of drawing, and the getters
// answer with fixed numbers, so each expected coordinate can be worked out by hand.
class Outline : public game_world::GameCodeTest {
 protected:
  void SetUp() override {
    GameCodeTest::SetUp();
    game_world::RecordBuiltins({"sprite_get_width",
                                "sprite_get_height",
                                "sprite_get_xoffset",
                                "sprite_get_yoffset",
                                "surface_create",
                                "surface_set_target",
                                "surface_reset_target",
                                "surface_free",
                                "draw_clear_alpha",
                                "gpu_set_blendmode_ext",
                                "gpu_set_colorwriteenable",
                                "draw_sprite_ext",
                                "draw_rectangle",
                                "draw_surface_ext",
                                "draw_get_colour",
                                "string_width",
                                "string_height",
                                "string_width_ext",
                                "string_height_ext",
                                "draw_text_transformed",
                                "draw_text_ext_transformed"});
    // Width and height differ, and so do the two offsets, so swapped axes would show in the
    // expected numbers.
    game_world::SetAnswer("sprite_get_width", 20);
    game_world::SetAnswer("sprite_get_height", 10);
    game_world::SetAnswer("sprite_get_xoffset", 4);
    game_world::SetAnswer("sprite_get_yoffset", 2);
    // The surface id to look for in the later target, draw and free calls.
    game_world::SetAnswer("surface_create", 3);
    // The draw colour in force before a script runs, which the text scripts have to put back after
    // drawing their copies.
    game_world::SetAnswer("draw_get_colour", 65280);
  }

  // Keeps the calls of one built-in in their order. The bracket belongs to the comparison: without
  // it "draw_text" would also match "draw_text_transformed(".
  static Calls Only(const Calls& calls, const std::string& name) {
    Calls kept;
    for (const std::string& call : calls)
      if (call.compare(0, name.size() + 1, name + "(") == 0) kept.push_back(call);
    return kept;
  }
};

// The surface is the sprite plus both margins, 20 + 88 by 10 + 88, and is drawn at 100 - 48 = 52
// and 50 - 46 = 4, so the sprite's origin lands on the given point. The second copy, at 60
// degrees, is at 48 + 1.6 across and 46 - 2.77 down.
TEST_F(Outline, ASpriteIsASilhouetteOfShiftedCopiesRecolouredUnderTheSprite) {
  Call("draw_sprite_ext_with_outline", {7.0, 1.0, 100.0, 50.0, 1.0, 1.0, 0.0, 65280.0, 0.5, 255.0, 3.2, 6.0});
  // Margin ceil(3.2) + 40 = 44 on each side; the origin (4, 2) at (48, 46).
  const Calls expected = {
      "sprite_get_width(7)", "sprite_get_height(7)", "sprite_get_xoffset(7)", "sprite_get_yoffset(7)",
      "surface_create(108, 98)", "surface_set_target(3)", "draw_clear_alpha(0, 0)", "draw_set_alpha(0.5)",
      "draw_set_colour(16777215)", "gpu_set_blendmode_ext(2, 2)",
      // Copies at 0, 60, ... 300 degrees, counterclockwise on a y-down screen.
      "draw_sprite_ext(7, 1, 51.2, 46, 1, 1, 0, 16777215, 0.5)",
      "draw_sprite_ext(7, 1, 49.6, 43.22871871, 1, 1, 0, 16777215, 0.5)",
      "draw_sprite_ext(7, 1, 46.4, 43.22871871, 1, 1, 0, 16777215, 0.5)",
      "draw_sprite_ext(7, 1, 44.8, 46, 1, 1, 0, 16777215, 0.5)",
      "draw_sprite_ext(7, 1, 46.4, 48.77128129, 1, 1, 0, 16777215, 0.5)",
      "draw_sprite_ext(7, 1, 49.6, 48.77128129, 1, 1, 0, 16777215, 0.5)", "gpu_set_blendmode(0)",
      "gpu_set_colorwriteenable(1, 1, 1, 0)", "draw_set_colour(255)", "draw_rectangle(0, 0, 108, 98, 0)",
      "gpu_set_colorwriteenable(1, 1, 1, 1)", "draw_set_colour(65280)",
      "draw_sprite_ext(7, 1, 48, 46, 1, 1, 0, 65280, 0.5)", "surface_reset_target()",
      "draw_surface_ext(3, 52, 4, 1, 1, 0, 16777215, 1)", "surface_free(3)"};
  // The whole list is compared because the order carries the effect: the rectangle may only
  // recolour while alpha writing is off, which keeps the silhouette's shape, and the sprite goes
  // on top once it is on again.
  EXPECT_EQ(game_world::TakeCalls(), expected);
}

// The copies stand 360 / precision degrees apart, as long as the angle is below 360. A precision
// of 2.5 gives steps of 144 and so three copies, at 0, 144 and 288 degrees. Zero or a negative
// precision gives no copies, and the sprite alone is drawn.
TEST_F(Outline, PrecisionCountsTheCopiesAndNegativeScalesMirrorTheSurface) {
  const struct {
    double precision;
    Calls copies;
  } cases[] = {
      {2.5,
       {"draw_sprite_ext(7, 0, 64, 52, 1, 1, 0, 16777215, 1)",
        "draw_sprite_ext(7, 0, 45.90983006, 46.12214748, 1, 1, 0, 16777215, 1)",
        "draw_sprite_ext(7, 0, 57.09016994, 61.51056516, 1, 1, 0, 16777215, 1)"}},
      {0, {}},
      {-3, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.precision);
    Call("draw_sprite_with_outline", {7.0, 0.0, 100.0, 50.0, 255.0, 10.0, c.precision});
    Calls sprites = Only(game_world::TakeCalls(), "draw_sprite_ext");
    // Stops the test here, since taking the last element of an empty list is undefined.
    ASSERT_FALSE(sprites.empty());
    EXPECT_EQ(sprites.back(), "draw_sprite_ext(7, 0, 54, 52, 1, 1, 0, 16777215, 1)");
    // The last call is the sprite itself; what remains are the outline copies.
    sprites.pop_back();
    EXPECT_EQ(sprites, c.copies);
  }
  // xscale -2: the copies are drawn at |scale| and the surface mirrored,
  // its right edge margin + 2 x origin right of x, so the origin lands on x.
  Call("draw_sprite_ext_with_outline",
       {7.0, 0.0, 100.0, 50.0, -2.0, 1.0, 0.0, 16777215.0, 1.0, 255.0, 10.0, 0.0});
  const Calls calls = game_world::TakeCalls();
  // The margin is 10 + 40 = 50, so the width is 20 x 2 + 100 = 140 and the height 10 + 100 = 110.
  EXPECT_EQ(Only(calls, "surface_create"), Calls{"surface_create(140, 110)"});
  EXPECT_EQ(Only(calls, "draw_sprite_ext"), Calls{"draw_sprite_ext(7, 0, 58, 52, 2, 1, 0, 16777215, 1)"});
  // Inside the surface the origin is at 50 + 4 x 2 = 58. Drawn from 158 with scale -1 it lands on
  // 158 - 58 = 100, the x asked for.
  EXPECT_EQ(Only(calls, "draw_surface_ext"), Calls{"draw_surface_ext(3, 158, -2, -1, 1, 0, 16777215, 1)"});
}

// The outline colour is set only after the current one has been read, and the old colour returns
// before the text itself is drawn, so the text keeps the caller's colour. With width 2 and
// precision 2 the copies stand at 0 and 180 degrees, that is at x 12 and 8.
TEST_F(Outline, TextsPutTheDrawColourBackExceptAfterTheDebugFrame) {
  game_world::SetAnswer("string_width", 200);
  game_world::SetAnswer("string_height", 10);
  Call("draw_text_stretched_with_outline", {10.0, 20.0, "oi", 100.0, 50.0, 255.0, 2.0, 2.0, true});
  EXPECT_EQ(game_world::TakeCalls(),
            (Calls{"string_width(\"oi\")", "string_height(\"oi\")", "draw_get_colour()",
                   "draw_set_colour(255)", "draw_text_transformed(12, 20, \"oi\", 0.5, 0.5, 0)",
                   "draw_text_transformed(8, 20, \"oi\", 0.5, 0.5, 0)", "draw_set_colour(65280)",
                   "draw_text_transformed(10, 20, \"oi\", 0.5, 0.5, 0)"}));
  // A text narrower than its box is drawn at scale 1, not enlarged.
  game_world::SetAnswer("string_width", 20);
  Call("draw_text_stretched_with_outline", {10.0, 20.0, "oi", 100.0, 50.0, 255.0, 2.0, 0.0});
  // Precision 0 leaves only the text itself. The box would allow five times the size, 100 / 20 and
  // 50 / 10, but the scale stops at 1.
  EXPECT_EQ(Only(game_world::TakeCalls(), "draw_text_transformed"),
            Calls{"draw_text_transformed(10, 20, \"oi\", 1, 1, 0)"});

  game_world::SetAnswer("string_width_ext", 30);
  game_world::SetAnswer("string_height_ext", 12);
  // Precision 1 means a single copy, at 0 degrees. Its offset is the plain width, 10 + 5 = 15:
  // neither the scales 2 and 3 nor the 45 degree angle changes it.
  const Calls noFrame = {"draw_get_colour()", "draw_set_colour(255)",
                         "draw_text_ext_transformed(15, 20, \"oi\", 30, 400, 2, 3, 45)",
                         "draw_set_colour(65280)",
                         "draw_text_ext_transformed(10, 20, \"oi\", 30, 400, 2, 3, 45)"};
  Call("draw_text_ext_transformed_with_outline",
       {10.0, 20.0, "oi", 30.0, 400.0, 2.0, 3.0, 45.0, 255.0, 5.0, 1.0});
  EXPECT_EQ(game_world::TakeCalls(), noFrame);
  Call("draw_text_ext_transformed_with_outline",
       {10.0, 20.0, "oi", 30.0, 400.0, 2.0, 3.0, 45.0, 255.0, 5.0, 1.0, true});
  // The frame adds calls after the text and changes none before it. Its corner is 10 + 30 x 2 = 70
  // and 20 + 12 x 3 = 56, without the rotation, and no later call puts the draw colour back.
  Calls withFrame = noFrame;
  for (const char* call : {"string_width_ext(\"oi\", 30, 400)", "string_height_ext(\"oi\", 30, 400)",
                           "draw_set_colour(255)", "draw_rectangle(10, 20, 70, 56, 1)"})
    withFrame.push_back(call);
  EXPECT_EQ(game_world::TakeCalls(), withFrame);
  // Defaults: width 5, precision 15.
  Call("draw_text_ext_transformed_with_outline", {10.0, 20.0, "oi", 30.0, 400.0, 1.0, 1.0, 0.0, 255.0});
  // Fifteen copies and the text itself.
  EXPECT_EQ(Only(game_world::TakeCalls(), "draw_text_ext_transformed").size(), 16u);
}

TEST(LegacyDrawState, EachScriptSetsWhatItsGetterReadsBack) {
  // There is no fixture here, so the test has to start the world itself before any script can be
  // called.
  game_world::Start();
  const struct {
    const char* script;
    const char* getter;
    QJRValue value;
  } cases[] = {
      {"draw_enable_alphablend", "gpu_get_blendenable", false},
      {"draw_enable_alphablend", "gpu_get_blendenable", true},
      {"draw_set_alpha_test_ref_value", "gpu_get_alphatestref", 0.0},
      {"draw_set_alpha_test_ref_value", "gpu_get_alphatestref", 128.0},
      {"draw_set_alpha_test", "gpu_get_alphatestenable", true},
      {"draw_set_alpha_test", "gpu_get_alphatestenable", false},
  };
  // Each setting is tried with two values, so a script that did nothing would fail at least one of
  // its cases.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.script) + " " + Show(c.value));
    EXPECT_EQ(Call(c.script, {c.value}).Kind(), VALUE_UNDEFINED);
    QJRValue answer;
    // The getter is called as a built-in, so the state is read back without passing through
    // another of the scripts under test.
    QJBuiltin getter(c.getter);
    getter.Call(nullptr, nullptr, answer, {});
    // Compared as numbers, so a getter may answer a switch with either a boolean or 0 and 1.
    EXPECT_EQ(answer.asReal(), c.value.asReal());
  }
}

}  // namespace
