// carta_draw as the calls it makes (the drawing built-ins record, the text
// and outline scripts are logging doubles): the face rendered into the
// card's surface in its order and scales, the class rows and body text on
// the mouth, the placeholders, the mask, the price tag along the card's top
// edge, the overlays, the pose kept in the card, a lost surface made again,
// and the mouth's easing by frame time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Files/Step/Step.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"
#include "tests/game/code/cards/HandWorld.h"

namespace card_draw_test {
namespace {

using game_world::Show;
using hand_world::HandTest;
using hand_world::LoggedGlobals;
using hand_world::Only;
using Calls = std::vector<std::string>;

// Answers for txt. CA001_TEXTO holds the five placeholders, so one drawn line shows each
// replacement: {#} and {#A} give 5, {#B} gives 7, {#C} gives 0 and {#T} gives 30. A key not listed
// comes back in angle brackets, which makes it visible in the log, as in <TXT_CLASSE_Raro>.
QJRValue TxtAnswer(int argc, RValue** args) {
  const std::string key = game_code::Text(nullptr, nullptr, QJArgument(argc, args, 0));
  if (key == "CA001_TEXTO") return QJRValue("{#} {#A} {#B} {#C} {#T}");
  if (key == "CA001_TITULO") return QJRValue("Titulo");
  return game_code::StringValue("<" + key + ">");
}

// The numbers of a logged call, strings skipped.
std::vector<double> Numbers(const std::string& call) {
  // A skipped text leaves no gap, so an index into the result counts numbers and not argument
  // positions.
  std::vector<double> numbers;
  const char* p = call.c_str() + call.find('(') + 1;
  while (*p != '\0' && *p != ')') {
    // Goes on just after the closing quote, so the digits of a text such as the price are not
    // taken for an argument.
    if (*p == '"') {
      p = std::strchr(p + 1, '"') + 1;
    } else {
      char* end = nullptr;
      const double value = std::strtod(p, &end);
      // strtod leaves end at p when it reads nothing. After a number p stands on the comma, where
      // the next pass reads nothing and the separator loop below moves on.
      if (end != p) {
        numbers.push_back(value);
        p = end;
        continue;
      }
    }
    while (*p == ',' || *p == ' ') ++p;
  }
  return numbers;
}

// A card with fixed sprites, texts and mouth position, so the tests can name exact coordinates.
// The doubles are members, so they are in place before SetUp makes the card and stay until the
// test is over.
class CardDraw : public HandTest {
 protected:
  void SetUp() override {
    HandTest::SetUp();
    card = AddCard(0);
    // A known handle, so the surface calls can be matched by the number 42.
    Set("carta_surface", 42.0);
    // Each field gets its own pair n, n + 1, so a logged sprite number tells both the field and
    // the texture size: 14 is the small upper jaw and 15 the large one. spr_moldura isn't listed
    // and keeps the [272, 273] it got at creation.
    const char* pairs[][2] = {{"spr_background", "10"}, {"spr_ilustracao", "12"}, {"spr_boca_cima", "14"},
                              {"spr_boca_baixo", "16"}, {"spr_bandeira_raridade", "18"},
                              {"spr_icon_bandeira", "20"}};
    for (const auto& pair : pairs) {
      const double first = std::atof(pair[1]);
      Set(pair[0], game_world::Array({first, first + 1}));
    }
    Set("y_boca_min", 90.0);
    Set("y_boca_max", 560.0);
    Set("y_boca_atual", 300.0);
    Set("c_titulo", 111.0);
    Set("c_texto", 222.0);
    Set("class_raridade", "Raro");
    Set("class", game_world::Array({"Ferro"}));
    // The third value is not set, so {#C} shows the 0 from creation.
    Set("txt_valor_numerico_a", "5");
    Set("txt_valor_numerico_b", "7");
    Set("txt_tempo_efeitos_temp", "30");
    // With a measured width of 100, a class label at scale 0.35 is 35 wide. Adding 20 on both
    // sides gives the 75 of its box, and a gap of 10 gives the 85 from one label to the next.
    game_world::SetAnswer("string_width", 100);
    // No time passes: the mouth stays where the test put it.
    g_KZL_DeltaTime = 0;
    // Drops what making the card logged, so a test sees just its own calls.
    game_world::TakeCalls();
  }
  void Set(const char* name, const QJRValue& value) {
    QJMemberName member(name);
    game_code::SetTargetVariable(card, member, value);
  }
  QJRValue Get(const char* name) { return Field(card, name); }

  // These scripts share one log with the drawing built-ins, which lets a test check the order
  // between the two. The entries with nullptr have no answer function; txt needs one, since the
  // drawn texts come from it.
  LoggedGlobals logged{{"draw_set_text", nullptr},
                       {"draw_text_stretched", nullptr},
                       {"draw_sprite_ext_with_outline", nullptr},
                       {"draw_text_ext_transformed_with_outline", nullptr},
                       {"txt", TxtAnswer}};
  QJRValue card;
};

// The calls compared when a whole face is checked. Queries such as string_width and sprite_exists
// are left out, so the expected lists hold what is drawn and not how it was decided.
const std::set<std::string> kDrawing = {"surface_set_target",
                                        "surface_reset_target",
                                        "draw_clear_alpha",
                                        "draw_sprite_ext",
                                        "draw_sprite_stretched",
                                        "gpu_set_blendmode_ext",
                                        "gpu_set_blendmode",
                                        "draw_text_transformed",
                                        "draw_text_ext_transformed",
                                        "draw_surface_ext",
                                        "draw_set_text",
                                        "draw_text_stretched",
                                        "draw_sprite_ext_with_outline",
                                        "draw_text_ext_transformed_with_outline"};

// The upper jaw (15) is drawn both before and after the lower jaw (17). The body text wraps at 450
// on the card, passed as 450 / 0.35 = 1285.714286 because the width is scaled along with the text.
// The mask is sprite 229 although spr_background holds 10 and 11 here, so it does not follow that
// field.
TEST_F(CardDraw, TheFaceIsRenderedInOrderThenTheSurfaceAndItsOverlays) {
  // After the card come x, y, scale, angle and whether the mouth closes. The price tag and the
  // selection follow, and are off when left out.
  Call("carta_draw", {card, 100.0, 200.0, 0.5, 0.0, false});
  // Mouth offset m = 300 - 90 = 210; the background rises (300 - 560) x 0.45.
  // Two labels of 85 share the bottom row at 735 + m; the text sits midway
  // between 300 + m and that row.
  const Calls expected = {
      "surface_set_target(42)", "draw_clear_alpha(16777215, 0)",
      "draw_sprite_ext(11, 0, 0, -117, 1, 1, 0, 16777215, 1)", "draw_sprite_ext(13, 0, 0, -117, 1, 1, 0, 16777215, 1)",
      "draw_sprite_ext(15, 0, 0, 0, 1, 1, 0, 16777215, 1)", "draw_sprite_ext(17, 0, 0, 300, 1, 1, 0, 16777215, 1)",
      "draw_sprite_ext(15, 0, 0, 0, 1, 1, 0, 16777215, 1)", "draw_set_text(4, 1, 1, 111)",
      "draw_text_stretched(350, 57, \"Titulo\", 435, 70)",
      // Counted, then measured and drawn one by one.
      "draw_set_text(3, 0, 1, 987415)", "draw_set_text(3, 0, 1, 987415)", "draw_set_text(3, 0, 1, 987415)",
      "draw_set_text(3, 0, 1, 987415)", "draw_sprite_stretched(205, 0, 50, 945, 75, 80)",
      "draw_text_transformed(70, 985, \"<TXT_CLASSE_Raro>\", 0.35, 0.35, 0)", "draw_set_text(3, 0, 1, 987415)",
      "draw_set_text(3, 0, 1, 987415)", "draw_sprite_stretched(205, 0, 135, 945, 75, 80)",
      "draw_text_transformed(155, 985, \"<TXT_CLASSE_Ferro>\", 0.35, 0.35, 0)", "draw_set_text(3, 1, 1, 222)",
      "draw_text_ext_transformed(302, 727.5, \"5 5 7 0 30\", 130, 1285.714286, 0.35, 0.35, 0)",
      "gpu_set_blendmode_ext(1, 5)", "draw_sprite_ext(229, 0, 0, 0, 1, 1, 0, 16777215, 1)", "gpu_set_blendmode(0)",
      "surface_reset_target()", "draw_surface_ext(42, 100, 200, 0.5, 0.5, 0, 16777215, 1)",
      "draw_sprite_ext(273, 0, 100, 200, 0.5, 0.5, 0, 16777215, 1)",
      "draw_sprite_ext(19, 0, 100, 200, 0.5, 0.5, 0, 16777215, 1)",
      "draw_sprite_ext(21, 0, 100, 200, 0.5, 0.5, 0, 16777215, 1)"};
  // The order counts as much as the values: the mask must come before the surface is released, and
  // the three overlays after the surface is on the screen.
  EXPECT_EQ(Only(game_world::TakeCalls(), kDrawing), expected);
  // The pose is kept without a price tag too.
  EXPECT_EQ(Show(game_world::Array({Get("draw_x"), Get("draw_y"), Get("draw_scale"), Get("draw_rot")})),
            "[100, 200, 0.5, 0]");
}

TEST_F(CardDraw, TheSmallTexturesDrawTheFaceAtTwiceTheirScaleAndTheOverlaysAtTwiceTheCardsScale) {
  // 0 picks the first sprite of each pair and doubles its scale: 2 on the face, and 0.5 x 2 = 1
  // for the overlays. Positions, the surface's own scale of 0.5 and the stretched label boxes of
  // 75 by 80 stay as they are.
  game_world::SetGlobal("ram_texture_size", 0.0);
  // The pair that kinds 5 and 8 get at creation.
  Set("spr_ilustracao", game_world::Array({-1.0, -2.0}));
  game_world::SetAnswer("sprite_exists", 0);
  // The angle of 10 reaches the surface and the overlays. The face is drawn at angle 0, since it
  // turns together with its surface.
  Call("carta_draw", {card, 100.0, 200.0, 0.5, 10.0, false});
  const Calls sprites = Only(game_world::TakeCalls(), {"draw_sprite_ext", "draw_sprite_stretched", "draw_surface_ext"});
  const Calls expected = {
      // No illustration: nothing between the background and the jaws.
      "draw_sprite_ext(10, 0, 0, -117, 2, 2, 0, 16777215, 1)", "draw_sprite_ext(14, 0, 0, 0, 2, 2, 0, 16777215, 1)",
      "draw_sprite_ext(16, 0, 0, 300, 2, 2, 0, 16777215, 1)", "draw_sprite_ext(14, 0, 0, 0, 2, 2, 0, 16777215, 1)",
      "draw_sprite_stretched(204, 0, 50, 945, 75, 80)", "draw_sprite_stretched(204, 0, 135, 945, 75, 80)",
      "draw_sprite_ext(228, 0, 0, 0, 2, 2, 0, 16777215, 1)", "draw_surface_ext(42, 100, 200, 0.5, 0.5, 10, 16777215, 1)",
      "draw_sprite_ext(272, 0, 100, 200, 1, 1, 10, 16777215, 1)",
      "draw_sprite_ext(18, 0, 100, 200, 1, 1, 10, 16777215, 1)",
      "draw_sprite_ext(20, 0, 100, 200, 1, 1, 10, 16777215, 1)"};
  EXPECT_EQ(sprites, expected);
}

// At angle 0 the text starts 10 to the right of the card's x, and its 30 of width puts the tag at
// 100 + 40 = 140. At 30 degrees those 40 give 100 + 40 cos 30 = 134.641 and 200 - 40 sin 30 = 180.
// The text's offset, 10 across and 20 up, turns about the same point and lands at 98.660, 177.679.
TEST_F(CardDraw, ThePriceTagSitsAtTheEndOfItsTextAlongTheTopEdgeBeforeTheSurface) {
  // Price 10 in font 3: 100 wide unscaled, 0.6 x 0.5 on screen, so 30.
  const struct {
    double angle;
    bool selected;
    double tag[2], text[2];
    // The outline colour, the tag's outline thickness and copies, and the text's outline
    // thickness. Selecting the card changes the colour, adds 10 to both thicknesses and doubles
    // the copies.
    double outline, tagWidth, tagCopies, textWidth;
  } cases[] = {
      {0, false, {140, 200}, {110, 180}, 987415, 8, 20, 10},
      {30, false, {134.641016, 180}, {98.660254, 177.679492}, 987415, 8, 20, 10},
      // The pulse at the controller's step (the curve answers 1): 10 thick.
      {30, true, {134.641016, 180}, {98.660254, 177.679492}, 4233445, 18, 40, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.angle << (c.selected ? " selected" : ""));
    Call("carta_draw", {card, 100.0, 200.0, 0.5, c.angle, false, true, c.selected});
    const Calls calls = Only(game_world::TakeCalls(), {"draw_sprite_ext_with_outline", "draw_set_text",
                                                       "draw_text_ext_transformed_with_outline", "draw_surface_ext"});
    // Must stop the test on failure: the indexes below count back from the end and, being
    // unsigned, would wrap round with fewer than four calls.
    ASSERT_GE(calls.size(), 4u);
    // The log ends with the tag, the text settings, the price text and the surface. Counting from
    // the end passes over the draw_set_text calls made while the face was rendered.
    const size_t last = calls.size() - 1;
    EXPECT_EQ(calls[last], "draw_surface_ext(42, 100, 200, 0.5, 0.5, " + game_world::Show(QJRValue(c.angle)) +
                               ", 16777215, 1)");
    const std::vector<double> tag = Numbers(calls[last - 3]);
    ASSERT_EQ(tag.size(), 12u) << calls[last - 3];
    EXPECT_EQ(tag[0], 275);
    EXPECT_NEAR(tag[2], c.tag[0], 1e-4);
    EXPECT_NEAR(tag[3], c.tag[1], 1e-4);
    EXPECT_EQ(tag[4], 0.5);
    EXPECT_EQ(tag[6], c.angle);
    EXPECT_EQ(tag[9], c.outline);
    EXPECT_NEAR(tag[10], c.tagWidth, 1e-9);
    EXPECT_EQ(tag[11], c.tagCopies);
    EXPECT_EQ(calls[last - 2], "draw_set_text(3, 0, 2, 12690494)");
    // Numbers drops the quoted price, which is why the raw line is searched for it below.
    const std::vector<double> text = Numbers(calls[last - 1]);
    EXPECT_NE(calls[last - 1].find("\"10 \""), std::string::npos) << calls[last - 1];
    ASSERT_GE(text.size(), 9u) << calls[last - 1];
    EXPECT_NEAR(text[0], c.text[0], 1e-4);
    EXPECT_NEAR(text[1], c.text[1], 1e-4);
    EXPECT_NEAR(text[4], 0.3, 1e-12);
    EXPECT_EQ(text[6], c.angle);
    EXPECT_EQ(text[7], c.outline);
    EXPECT_NEAR(text[8], c.textWidth, 1e-9);
    // The selected card's call passes one more number to the script than the plain one.
    EXPECT_EQ(text.size(), c.selected ? 10u : 9u);
  }
}

TEST_F(CardDraw, ALostSurfaceIsMadeAgainAndAnEndedCardDrawsNothing) {
  // Takes the path of a lost surface. The old handle is still freed, and the new surface is stored
  // in the card before the face is rendered, so rendering already targets 7.
  game_world::SetAnswer("surface_exists", 0);
  game_world::SetAnswer("surface_create", 7);
  Call("carta_draw", {card, 0.0, 0.0, 1.0, 0.0, false});
  const Calls surfaces =
      Only(game_world::TakeCalls(), {"surface_exists", "surface_free", "surface_create", "surface_set_target"});
  EXPECT_EQ(surfaces, (Calls{"surface_exists(42)", "surface_free(42)", "surface_create(605, 858)",
                             "surface_set_target(7)"}));
  EXPECT_EQ(Get("carta_surface").asReal(), 7);

  game_world::Builtin("instance_destroy", {card});
  // Removes the calls of the destruction itself. The comparison below can then go without a
  // filter: for an ended card not even a surface query may be logged, price tag and selection or
  // not.
  game_world::TakeCalls();
  Call("carta_draw", {card, 0.0, 0.0, 1.0, 0.0, true, true, true});
  EXPECT_EQ(game_world::TakeCalls(), Calls{});
}

// After t seconds about 0.001 to the power t of the way is left, however many frames those seconds
// were cut into.
TEST_F(CardDraw, TheMouthClosesByFrameTimeAndMovesOnEveryCall) {
  // One second of frames at each rate (each frame's time rounded up to the
  // microsecond) leaves at most 0.1 % of the way.
  for (const int fps : {30, 60, 144}) {
    SCOPED_TRACE(fps);
    Set("y_boca_atual", 560.0);
    // At 30 frames this is 33334 each, 1000020 in total. Rounded down, the frames would add up to
    // less than a second and leave slightly more than the 0.001 allowed below.
    g_KZL_DeltaTime = (1000000 + fps - 1) / fps;
    for (int frame = 0; frame < fps; ++frame) Call("carta_draw", {card, 0.0, 0.0, 1.0, 0.0, true});
    // The share of the way from 560 down to 90 still to go. It stays above 0 because the easing
    // nears the limit without reaching it.
    const double left = (Get("y_boca_atual").asReal() - 90) / 470;
    EXPECT_GT(left, 0);
    EXPECT_LE(left, 0.001);
    // The lower bound fails a mouth that closes faster than the elapsed time allows.
    EXPECT_GT(left, 0.00099);
    // Open again at the same rate.
    for (int frame = 0; frame < fps; ++frame) Call("carta_draw", {card, 0.0, 0.0, 1.0, 0.0, false});
    EXPECT_NEAR(Get("y_boca_atual").asReal(), 560, 0.001 * 470);
  }
  // Drawn twice in a frame, the mouth takes the frame's share twice.
  g_KZL_DeltaTime = 16667;
  Set("y_boca_atual", 560.0);
  Call("carta_draw", {card, 0.0, 0.0, 1.0, 0.0, true});
  const double once = Get("y_boca_atual").asReal() - 90;
  Set("y_boca_atual", 560.0);
  Call("carta_draw", {card, 0.0, 0.0, 1.0, 0.0, true});
  Call("carta_draw", {card, 0.0, 0.0, 1.0, 0.0, true});
  // A frame of 16667 leaves about 0.891 of the 470, so once is about 419. The second call leaves
  // 0.891 of that, about 373, which is 419 x 419 / 470.
  EXPECT_NEAR(Get("y_boca_atual").asReal() - 90, once * once / 470, 1e-9);
}

// The fourth argument asks for the width alone. Measuring still sets the font, on which
// string_width depends, and returns the same 85 as drawing, so a row can be laid out before it is
// drawn.
TEST_F(CardDraw, AClassLabelIsMeasuredWithoutDrawingAndTheListStartsWithTheRarity) {
  EXPECT_EQ(Call("carta_draw_class", {"Raro", 10.0, 20.0, true}).asReal(), 85);
  EXPECT_EQ(Only(game_world::TakeCalls(), kDrawing), Calls{"draw_set_text(3, 0, 1, 987415)"});
  // Drawn at (10, 20), the text starts 20 further in and at half the box's height: 20 + 80 / 2 =
  // 60.
  EXPECT_EQ(Call("carta_draw_class", {"Raro", 10.0, 20.0}).asReal(), 85);
  EXPECT_EQ(Only(game_world::TakeCalls(), kDrawing),
            (Calls{"draw_set_text(3, 0, 1, 987415)", "draw_sprite_stretched(205, 0, 10, 20, 75, 80)",
                   "draw_text_transformed(30, 60, \"<TXT_CLASSE_Raro>\", 0.35, 0.35, 0)"}));
  // An empty class list leaves the rarity alone.
  Set("class", game_world::Array({}));
  // The rarity label comes from class_raridade and not from the list, so one box remains, at the
  // start of the row and at 735 + 210 = 945.
  Call("carta_draw", {card, 0.0, 0.0, 1.0, 0.0, false});
  EXPECT_EQ(Only(game_world::TakeCalls(), {"draw_sprite_stretched"}),
            Calls{"draw_sprite_stretched(205, 0, 50, 945, 75, 80)"});
}

}  // namespace
}  // namespace card_draw_test
