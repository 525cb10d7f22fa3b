// The hand on the planning screen in the started bundle: the seeded offer of
// the battle room taken into player 0's hand (CA021, CA003, CA054, CA056
// once ordered), the planning room entered, and two seconds of steps on the
// test clock. The row's poses, the cards' faces and prices on the
// application surface, the titles in the cards' own surfaces, and the right
// command selecting the first card in the slotting sub-step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "Files/Code/ScriptRef.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunGlobals.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"
#include "tests/common/ConsoleCapture.h"
#include "tests/tools/gamebuild/StartedBundle.h"

namespace {

using namespace game_bundle_test;

constexpr int kHandBattleRoom = 3;
constexpr int kHandPlanningRoom = 6;
constexpr double kHandCardObject = 51;
// The room's camera at (1280, 1280) shows 2560 x 1440 from y 560.
constexpr double kHandViewTop = 560;

QJRValue HandObject(const char* name) { return QJRValue(double(Object_Find(name))); }

QJRValue HandGet(const QJRValue& target, const char* name) {
  QJMemberName member(name);
  return game_code::TargetVariable(target, member);
}
void HandSet(const QJRValue& target, const char* name, const QJRValue& value) {
  QJMemberName member(name);
  game_code::SetTargetVariable(target, member, value);
}

// The right command pressed in the steps it is on; every other command as
// the game reads it.
class RightPressed {
 public:
  RightPressed() : original_(QJMemberGet(g_pGlobal, QJMemberName("comando_check").Id())) {
    Original() = original_;
    QJRValue method;
    QJSetScriptRef(&method, Check, nullptr);
    QJMemberSet(g_pGlobal, QJMemberName("comando_check").Id(), method);
  }
  ~RightPressed() { QJMemberSet(g_pGlobal, QJMemberName("comando_check").Id(), original_); }
  RightPressed(const RightPressed&) = delete;
  RightPressed& operator=(const RightPressed&) = delete;
  static bool& On() {
    static bool on = false;
    return on;
  }

 private:
  static QJRValue& Original() {
    static QJRValue original;
    return original;
  }
  static RValue& Check(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    if (On() && QJRValue(QJArgument(argc, args, 1)).asReal() == 1 &&
        QJRValue(QJArgument(argc, args, 2)).asReal() == 1)
      return game_code::Return(result, QJRValue(true));
    QJRValue original = Original();
    return QJKZL_CallMethod(self, other, result, argc, &original, args);
  }
  QJRValue original_;
};

// A rectangle of a surface's pixels (0xAABBGGRR), rows top down.
std::vector<uint32_t> HandRegion(int surface, int left, int top, int width, int height) {
  std::vector<uint32_t> pixels;
  std::unique_ptr<IBitmap> bitmap(GR_Surface_Screenshot_Part(surface, left, top, width, height));
  if (bitmap == nullptr) return pixels;
  int stride = 0;
  const auto* bits = static_cast<const uint8_t*>(bitmap->LockBits(0, nullptr, &stride));
  pixels.resize(size_t(width) * size_t(height));
  for (int row = 0; row < height; ++row)
    std::memcpy(&pixels[size_t(row) * size_t(width)], bits + size_t(row) * size_t(stride), size_t(width) * 4);
  bitmap->UnlockBits();
  return pixels;
}

// The pixels of a colour within `tolerance` per channel: a mask.
std::vector<bool> HandInk(const std::vector<uint32_t>& pixels, int r, int g, int b, int tolerance) {
  std::vector<bool> ink(pixels.size());
  for (size_t i = 0; i < pixels.size(); ++i) {
    const uint32_t p = pixels[i];
    ink[i] = std::abs(int(p & 0xff) - r) <= tolerance && std::abs(int((p >> 8) & 0xff) - g) <= tolerance &&
             std::abs(int((p >> 16) & 0xff) - b) <= tolerance;
  }
  return ink;
}

// What a test draws into a scratch surface of `width` x `height` cleared to
// the opaque `background`, read back.
template <typename Draw>
std::vector<uint32_t> HandScratch(int width, int height, double background, Draw draw) {
  const QJRValue surface = Builtin("surface_create", {double(width), double(height)});
  Builtin("surface_set_target", {surface});
  Builtin("gpu_set_blendmode", {0.0});
  Builtin("draw_set_alpha", {1.0});
  Builtin("draw_clear", {background});
  draw();
  Builtin("surface_reset_target");
  std::vector<uint32_t> pixels = HandRegion(int(surface.asReal()), 0, 0, width, height);
  Builtin("surface_free", {surface});
  return pixels;
}

// A colour of the application surface within `tolerance` per channel.
::testing::AssertionResult PixelNear(int x, int y, int r, int g, int b, int tolerance) {
  const uint32_t pixel = SurfacePixel(x, y);
  const int pr = int(pixel & 0xff), pg = int((pixel >> 8) & 0xff), pb = int((pixel >> 16) & 0xff);
  if (std::abs(pr - r) <= tolerance && std::abs(pg - g) <= tolerance && std::abs(pb - b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is (" << pr << ", " << pg << ", " << pb
                                       << "), not (" << r << ", " << g << ", " << b << ")";
}

// No card, hand, offer or reroll count, and none of the planning screen's
// persistent objects: an earlier visit to the planning screen leaves its
// offer behind, and the draw below adds to it.
void HandClearPlanning() {
  Builtin("instance_destroy", {kHandCardObject});
  for (const char* object : {"obj_planejamento_controller", "obj_planejamento_ativar_carta",
                             "obj_planejamento_gerir_cartas_selecionadas"})
    Builtin("instance_destroy", {HandObject(object)});
  for (const char* list : {"cartas_em_maos", "cartas_ofertadas_no_planejamento"})
    QJMemberSet(g_pGlobal, QJMemberName(list).Id(),
                Builtin("array_create", {4.0, Builtin("array_create", {0.0})}));
  CallGlobal("rerolls_reset");
}

TEST_F(StartedBundle, ThePlanningHandLaysOutItsCardsAndTheRightCommandSelectsTheFirst) {
  runner_test::ConsoleCapture console;
  OnStepClock onClock;
  const int startRoom = Current_Room;
  HandClearPlanning();
  // The first turn's draw: one card more than asked.
  const QJRValue turn = Global("linha_do_tempo_turno_atual");
  QJMemberSet(g_pGlobal, QJMemberName("linha_do_tempo_turno_atual").Id(), QJRValue(0.0));
  Builtin("room_goto", {double(kHandBattleRoom)});
  Step();
  ASSERT_EQ(Current_Room, kHandBattleRoom) << console.Text();
  CInstance* caller =
      AsInstance(game_code::LiveInstance(QJRValue(QJRValue(Global("instance_players")[0])[0])));
  ASSERT_NE(caller, nullptr);
  Builtin("random_set_seed", {1.0});
  CallGlobal("cartas_ofertadas_no_planejamento_sortear", {0.0, false, 3.0}, caller);
  const QJRValue offer(Global("cartas_ofertadas_no_planejamento")[0]);
  ASSERT_EQ(game_code::Length(offer), 4);
  for (int i = 0; i < 4; ++i) {
    const QJRValue card(offer[i]);
    HandSet(card, "onde_esta_essa_carta", 1.0);
    CallGlobal("cartas_em_maos_add_inst", {card, 0.0, false}, caller);
  }
  CallGlobal("cartas_em_maos_ordenar", {0.0}, caller);
  CallGlobal("cartas_ofertadas_no_planejamento_limpar", {0.0}, caller);
  const QJRValue hand(Global("cartas_em_maos")[0]);
  const double ids[] = {21, 3, 54, 56};
  for (int i = 0; i < 4; ++i) ASSERT_EQ(HandGet(QJRValue(hand[i]), "carta_id").asReal(), ids[i]) << i;

  Builtin("room_goto", {double(kHandPlanningRoom)});
  Step();
  DismissPlanningTutorial();
  // The popup blur stays off: no popup opens here, and its filter is the
  // slowest part of a frame on the software renderer.
  Builtin("layer_enable_fx", {"Blur_UI", false});
  for (int i = 1; i < 119; ++i) Step();
  DrawFrames();  // the frame read below
  Step();
  ASSERT_EQ(Current_Room, kHandPlanningRoom) << console.Text();
  const QJRValue holder = HandObject("obj_planejamento_mao_cartas");
  const QJRValue cache(HandGet(holder, "cartas_em_maos_draw_position")[0]);
  ASSERT_EQ(game_code::Length(cache), 4) << console.Text();
  // The band: X 310, Y 1510, L 800 for the view (0, 560, 2560, 1440).
  const double xs[] = {410.525, 599.083, 787.642, 976.2};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const QJRValue entry(cache[i]);
    EXPECT_NEAR(QJRValue(entry[1]).asReal(), xs[i], 0.01);
    EXPECT_NEAR(QJRValue(entry[2]).asReal(), 1560, 0.01);
    EXPECT_NEAR(QJRValue(entry[3]).asReal(), 0.55, 1e-6);
    EXPECT_NEAR(QJRValue(entry[4]).asReal(), 3, 1e-6);
  }
  // Each card's rarity banner (Raro, Lendário, Épico, Comum) and background,
  // on the application surface, whose top row is the view's top (room y
  // 560).
  const int banners[][3] = {{0x3a, 0x7b, 0xd5}, {0xe0, 0xa0, 0x20}, {0x8e, 0x5b, 0xd0}, {0x9a, 0xa0, 0xa6}};
  const int bannerX[] = {422, 611, 799, 988};
  const int backgroundX[] = {440, 629, 817, 1006};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(PixelNear(bannerX[i], 1010, banners[i][0], banners[i][1], banners[i][2], 2));
    if (i == 1)
      EXPECT_TRUE(PixelNear(backgroundX[i], 1246, 222, 179, 69, 3));
    else
      EXPECT_TRUE(PixelNear(backgroundX[i], 1246, 220, 200, 167, 3));
  }

  // Above each card, its price in blue ink (a curse's with its minus sign),
  // set 10 along the card's top edge and 20 above it, against the test's own
  // drawing of the same text there.
  // The price is a block of one line 100 apart, so its bottom alignment
  // lifts it by the separation rather than by the font's line height; the
  // ink around it is the dark outline.
  const char* const prices[] = {"10 ", "25 ", "-35 ", "-10 "};
  constexpr double kPriceInk = 12690494, kOutlineDark = 987415;
  const double up = 3 * std::numbers::pi / 180;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const double x = QJRValue(QJRValue(cache[i])[1]).asReal(), y = QJRValue(QJRValue(cache[i])[2]).asReal();
    const double tx = x + 10 * std::cos(up) + 20 * std::cos(up + std::numbers::pi / 2);
    const double ty = y - 10 * std::sin(up) - 20 * std::sin(up + std::numbers::pi / 2) - kHandViewTop;
    const int left = int(std::floor(tx)) - 12, top = int(std::floor(ty)) - 56, w = 90, h = 66;
    const std::vector<uint32_t> frame = HandRegion(g_ApplicationSurface, left, top, w, h);
    const std::vector<uint32_t> own = HandScratch(w, h, kOutlineDark, [&] {
      Builtin("draw_set_font", {3.0});
      Builtin("draw_set_halign", {0.0});
      Builtin("draw_set_valign", {2.0});
      Builtin("draw_set_colour", {kPriceInk});
      Builtin("draw_text_ext_transformed", {tx - left, ty - top, prices[i], 100.0, 10000.0, 0.33, 0.33, 3.0});
    });
    const std::vector<bool> seen = HandInk(frame, 62, 164, 193, 16), drawn = HandInk(own, 62, 164, 193, 16);
    int both = 0, either = 0, expected = 0;
    for (size_t k = 0; k < seen.size(); ++k) {
      both += seen[k] && drawn[k];
      either += seen[k] || drawn[k];
      expected += drawn[k];
    }
    ASSERT_GT(expected, 50) << prices[i];
    EXPECT_GE(double(both) / either, 0.9) << both << " of " << either;
  }

  // In each card's surface, the title in c_titulo, shrunk evenly into its
  // 435 x 70 box around (350, 57). The face's art has ink of both title
  // colours of its own, so the title's pixels are the ones a second face
  // drawn with a green title turns green.
  const char* const titles[] = {"Carta 21", "Carta 3", "Carta 54", "Carta 56"};
  const int inks[][3] = {{255, 237, 207}, {255, 237, 207}, {23, 17, 15}, {23, 17, 15}};
  constexpr int kBoxLeft = 132, kBoxTop = 22, kBoxWidth = 437, kBoxHeight = 71;
  constexpr double kGreen = 65280;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(titles[i]);
    const QJRValue card(hand[i]), entry(cache[i]);
    const int surface = int(HandGet(card, "carta_surface").asReal());
    const std::vector<uint32_t> face = HandRegion(surface, kBoxLeft, kBoxTop, kBoxWidth, kBoxHeight);
    const QJRValue colour = HandGet(card, "c_titulo");
    HandSet(card, "c_titulo", QJRValue(kGreen));
    HandScratch(4, 4, 0, [&] {
      CallGlobal("carta_draw",
                 {card, QJRValue(entry[1]), QJRValue(entry[2]), QJRValue(entry[3]), QJRValue(entry[4])});
    });
    HandSet(card, "c_titulo", colour);
    const std::vector<uint32_t> green = HandRegion(surface, kBoxLeft, kBoxTop, kBoxWidth, kBoxHeight);
    Builtin("draw_set_font", {4.0});
    const double width = Builtin("string_width", {titles[i]}).asReal();
    const double scale = std::min({435 / width, 70 / Builtin("string_height", {titles[i]}).asReal(), 1.0});
    const std::vector<uint32_t> own = HandScratch(kBoxWidth, kBoxHeight, 0, [&] {
      Builtin("draw_set_font", {4.0});
      Builtin("draw_set_halign", {1.0});
      Builtin("draw_set_valign", {1.0});
      Builtin("draw_set_colour", {kGreen});
      Builtin("draw_text_transformed", {350.0 - kBoxLeft, 57.0 - kBoxTop, titles[i], scale, scale, 0.0});
    });
    const std::vector<bool> title = HandInk(green, 0, 255, 0, 16), drawn = HandInk(own, 0, 255, 0, 16);
    const std::vector<bool> titleInk = HandInk(face, inks[i][0], inks[i][1], inks[i][2], 16);
    int pixels = 0, inked = 0, first = kBoxWidth, last = -1, ownFirst = kBoxWidth, ownLast = -1;
    for (int k = 0; k < int(title.size()); ++k) {
      if (title[k]) {
        ++pixels;
        inked += titleInk[k];
        first = std::min(first, k % kBoxWidth);
        last = std::max(last, k % kBoxWidth);
      }
      if (drawn[k]) {
        ownFirst = std::min(ownFirst, k % kBoxWidth);
        ownLast = std::max(ownLast, k % kBoxWidth);
      }
    }
    // Without a title of its own colour the rest has nothing to measure.
    EXPECT_GT(pixels, 1000);
    if (pixels <= 1000) continue;
    EXPECT_GE(inked, pixels * 99 / 100) << inked << " of " << pixels;
    // Where the test's own title lies; the glyphs' side bearings keep the
    // ink inside the text's advance.
    EXPECT_NEAR(first, ownFirst, 2);
    EXPECT_NEAR(last, ownLast, 2);
    EXPECT_GE(kBoxLeft + first, 350 - width * scale / 2 - 2);
    EXPECT_LE(kBoxLeft + last + 1, 350 + width * scale / 2 + 2);
  }

  // Slotting: the right command puts the hand's focus on its first card,
  // which rises, grows and opens its mouth over two seconds. No pixel is
  // read from here on.
  DropFrames();
  const QJRValue controller = HandObject("obj_planejamento_controller");
  HandSet(controller, "planejamento_subetapa", 1.0);
  {
    RightPressed right;
    RightPressed::On() = true;
    Step();
    RightPressed::On() = false;
    EXPECT_EQ(QJRValue(Global("cartas_em_maos_selecionada")[0]).asReal(), 0);
    EXPECT_EQ(HandGet(controller, "botao_selecionado").asReal(), 13);
    for (int i = 0; i < 120; ++i) Step();
  }
  const QJRValue after(HandGet(holder, "cartas_em_maos_draw_position")[0]);
  EXPECT_NEAR(QJRValue(QJRValue(after[0])[2]).asReal(), 1260, 0.01);
  EXPECT_NEAR(QJRValue(QJRValue(after[0])[3]).asReal(), 0.7, 1e-4);
  EXPECT_NEAR(HandGet(QJRValue(hand[0]), "y_boca_atual").asReal(), 90, 0.5);
  for (int i = 1; i < 4; ++i) EXPECT_NEAR(QJRValue(QJRValue(after[i])[2]).asReal(), 1560, 0.01) << i;

  HandClearPlanning();
  QJMemberSet(g_pGlobal, QJMemberName("linha_do_tempo_turno_atual").Id(), turn);
  Builtin("room_goto", {double(startRoom)});
  Step();
}

}  // namespace
