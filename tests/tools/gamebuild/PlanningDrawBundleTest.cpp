// The planning screen's drawing in the started bundle: from the battle's
// seeded hand (CA021, CA003, CA054, CA056) in the planning room at turn 0
// with 60 blessing points, in the slotting sub-step, on the test clock. The
// slots and the counters on the application surface; CA003 dragged by the
// mouse into the day slot and drawn there on its halo; the hand's selection
// moved on to CA056, confirmed into the two-step popup, gliding to its small
// place, and confirmed again into the night slot through the proxy; the play
// paid by a click, and the counter's points redrawn.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Files/Code/ScriptRef.h"
#include "Files/Graphics/DesktopWindow.h"
#include "Files/IO/InputSource.h"
#include "Files/IO/InputState.h"
#include "Files/IO/SDLInputSource.h"
#include "Files/Instance/Instance.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Object/ObjectTable.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"
#include "tests/common/ConsoleCapture.h"
#include "tests/tools/gamebuild/StartedBundle.h"

namespace {

using namespace game_bundle_test;

constexpr int kDrawBattleRoom = 3, kDrawPlanningRoom = 6;
constexpr double kDrawCardObject = 51;
// The planning room's placed camera: the view's top-left corner is the
// camera's centre less half the 2560 x 1440 view.
constexpr double kDrawCamX = 1280, kDrawCamY = 1280;
constexpr double kDrawViewLeft = kDrawCamX - 1280, kDrawViewTop = kDrawCamY - 720;
constexpr double kDrawCream = 13626879;

QJRValue DrawObject(const char* name) { return QJRValue(double(Object_Find(name))); }
QJRValue DrawGet(const QJRValue& target, const char* name) {
  QJMemberName member(name);
  return game_code::TargetVariable(target, member);
}
void DrawSet(const QJRValue& target, const char* name, const QJRValue& value) {
  QJMemberName member(name);
  game_code::SetTargetVariable(target, member, value);
}
void DrawSetGlobal(const char* name, const QJRValue& value) {
  QJMemberSet(g_pGlobal, QJMemberName(name).Id(), value);
}

// Card ids as "CA003", by carta_id.
std::string DrawIds(const QJRValue& cards) {
  std::string ids;
  for (int i = 0; i < game_code::Length(cards); ++i) {
    char id[16];
    std::snprintf(id, sizeof id, "CA%03d", DrawGet(QJRValue(cards[i]), "carta_id").asInt32());
    ids += (i > 0 ? " " : "") + std::string(id);
  }
  return ids;
}

// A rectangle of a surface's pixels (0xAABBGGRR), rows top down.
std::vector<uint32_t> DrawRegion(int surface, int left, int top, int width, int height) {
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

// The pixels of the colour (red in the low byte) within `tolerance` per
// channel: a mask.
std::vector<bool> DrawInk(const std::vector<uint32_t>& pixels, double colour, int tolerance) {
  const int c = int(colour), r = c & 0xff, g = (c >> 8) & 0xff, b = (c >> 16) & 0xff;
  std::vector<bool> ink(pixels.size());
  for (size_t i = 0; i < pixels.size(); ++i) {
    const uint32_t p = pixels[i];
    ink[i] = std::abs(int(p & 0xff) - r) <= tolerance && std::abs(int((p >> 8) & 0xff) - g) <= tolerance &&
             std::abs(int((p >> 16) & 0xff) - b) <= tolerance;
  }
  return ink;
}

// Clears the application surface: nothing in the room clears it between
// frames, so text drawn every frame would pile its edges' blending up into
// a bolder glyph. The next frame is then drawn alone (and drawn: it is read).
void DrawClearFrame() {
  StartedBundle::DrawFrames();
  Builtin("surface_set_target", {double(g_ApplicationSurface)});
  Builtin("draw_clear", {0.0});
  Builtin("surface_reset_target");
}

// A room point's pixel of the application surface, which shows the view.
::testing::AssertionResult DrawPixelIs(double roomX, double roomY, double colour, int tolerance = 3) {
  const int x = int(roomX - kDrawViewLeft), y = int(roomY - kDrawViewTop);
  const std::vector<bool> ink = DrawInk(DrawRegion(g_ApplicationSurface, x, y, 1, 1), colour, tolerance);
  if (!ink.empty() && ink[0]) return ::testing::AssertionSuccess();
  const uint32_t p = SurfacePixel(x, y);
  return ::testing::AssertionFailure() << "(" << roomX << ", " << roomY << ") is (" << (p & 0xff) << ", "
                                       << ((p >> 8) & 0xff) << ", " << ((p >> 16) & 0xff) << ")";
}

// The cream ink in a box around a room point: its centre, and how many
// pixels it has.
struct DrawInkCentre {
  double x = 0, y = 0;
  int pixels = 0;
};
DrawInkCentre DrawCreamAround(double roomX, double roomY, int halfWidth, int halfHeight) {
  const int left = int(roomX - kDrawViewLeft) - halfWidth, top = int(roomY - kDrawViewTop) - halfHeight;
  const int w = 2 * halfWidth, h = 2 * halfHeight;
  const std::vector<bool> ink = DrawInk(DrawRegion(g_ApplicationSurface, left, top, w, h), kDrawCream, 16);
  DrawInkCentre centre;
  for (int i = 0; i < int(ink.size()); ++i) {
    if (!ink[i]) continue;
    ++centre.pixels;
    centre.x += i % w + 0.5;
    centre.y += i / w + 0.5;
  }
  if (centre.pixels > 0) {
    centre.x = centre.x / centre.pixels + left + kDrawViewLeft;
    centre.y = centre.y / centre.pixels + top + kDrawViewTop;
  }
  return centre;
}

// How well the cream ink around a room point matches the test's own
// drawing there of `text`, centred, in font 3 at scale 0.5: both masks'
// intersection over their union.
double DrawTextIoU(double roomX, double roomY, const char* text) {
  constexpr int kHalfWidth = 60, kHalfHeight = 30;
  const int left = int(roomX - kDrawViewLeft) - kHalfWidth, top = int(roomY - kDrawViewTop) - kHalfHeight;
  const std::vector<uint32_t> seen =
      DrawRegion(g_ApplicationSurface, left, top, 2 * kHalfWidth, 2 * kHalfHeight);
  // The test's own text on the same surface, the frame's region blanked
  // first to its background (the next frame draws over it).
  const uint32_t behind = seen.empty() ? 0 : seen[0];
  Builtin("surface_set_target", {double(g_ApplicationSurface)});
  Builtin("gpu_set_blendmode", {0.0});
  Builtin("draw_set_alpha", {1.0});
  Builtin("draw_set_colour", {double(behind & 0xffffff)});
  Builtin("draw_rectangle",
          {double(left), double(top), left + 2.0 * kHalfWidth, top + 2.0 * kHalfHeight, false});
  Builtin("draw_set_font", {3.0});
  Builtin("draw_set_halign", {1.0});
  Builtin("draw_set_valign", {1.0});
  Builtin("draw_set_colour", {kDrawCream});
  Builtin("draw_text_transformed", {roomX - kDrawViewLeft, roomY - kDrawViewTop, text, 0.5, 0.5, 0.0});
  Builtin("surface_reset_target");
  const std::vector<uint32_t> own =
      DrawRegion(g_ApplicationSurface, left, top, 2 * kHalfWidth, 2 * kHalfHeight);
  Builtin("draw_set_halign", {0.0});
  Builtin("draw_set_valign", {0.0});
  Builtin("draw_set_colour", {16777215.0});
  const std::vector<bool> a = DrawInk(seen, kDrawCream, 16), b = DrawInk(own, kDrawCream, 16);
  int drawn = 0;
  for (const bool ink : b) drawn += ink;
  EXPECT_GT(drawn, 30) << text;
  int both = 0, either = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    both += a[i] && b[i];
    either += a[i] || b[i];
  }
  return either > 0 ? double(both) / either : 0;
}

// The window's pointer and left button through the desktop input source,
// placed by room point (the view over the 1920 x 1080 window: a room unit
// is 3/4 of a window pixel).
class DrawPointer {
 public:
  DrawPointer() : width_(g_ClientWidth), height_(g_ClientHeight) {
    g_ClientWidth = 1920;
    g_ClientHeight = 1080;
    SDLInputSource_Install();
  }
  ~DrawPointer() {
    SDLInputSource_Main().Discard();
    InputSource_Set(nullptr);
    InputState_Reset();
    g_ClientWidth = width_;
    g_ClientHeight = height_;
  }
  DrawPointer(const DrawPointer&) = delete;
  DrawPointer& operator=(const DrawPointer&) = delete;
  void At(double roomX, double roomY) {
    x_ = int(std::lround((roomX - kDrawViewLeft) * 0.75));
    y_ = int(std::lround((roomY - kDrawViewTop) * 0.75));
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x_;
    event.motion.y = y_;
    SDLInputSource_Main().Take(event);
  }
  void Button(bool down) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = x_;
    event.button.y = y_;
    SDLInputSource_Main().Take(event);
  }

 private:
  int width_, height_;
  int x_ = 0, y_ = 0;
};

// One command (4 confirm, 1 right) pressed in the steps it is set for;
// every other command as the game reads it.
class DrawCommand {
 public:
  DrawCommand() : original_(QJMemberGet(g_pGlobal, QJMemberName("comando_check").Id())) {
    Original() = original_;
    QJRValue method;
    QJSetScriptRef(&method, Check, nullptr);
    DrawSetGlobal("comando_check", method);
  }
  ~DrawCommand() {
    DrawSetGlobal("comando_check", original_);
    Pressed() = -1;
  }
  DrawCommand(const DrawCommand&) = delete;
  DrawCommand& operator=(const DrawCommand&) = delete;
  // The command pressed, -1 for none.
  static int& Pressed() {
    static int pressed = -1;
    return pressed;
  }

 private:
  static QJRValue& Original() {
    static QJRValue original;
    return original;
  }
  static RValue& Check(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    if (Pressed() >= 0 && QJRValue(QJArgument(argc, args, 0)).asReal() == 0 &&
        QJRValue(QJArgument(argc, args, 1)).asReal() == Pressed() &&
        QJRValue(QJArgument(argc, args, 2)).asReal() == 1)
      return game_code::Return(result, QJRValue(true));
    QJRValue original = Original();
    return QJKZL_CallMethod(self, other, result, argc, &original, args);
  }
  QJRValue original_;
};

TEST_F(StartedBundle, PlanningSlotsPopupAndCountersAreDrawnThroughAPlay) {
  runner_test::ConsoleCapture console;
  OnStepClock onClock;
  const int startRoom = Current_Room;
  InputState_Reset();
  Builtin("room_goto", {double(kDrawBattleRoom)});
  Step();
  ASSERT_EQ(Current_Room, kDrawBattleRoom) << console.Text();
  ASSERT_EQ(Global("linha_do_tempo_turno_atual").asReal(), 0);
  CInstance* caller =
      AsInstance(game_code::LiveInstance(QJRValue(QJRValue(Global("instance_players")[0])[0])));
  ASSERT_NE(caller, nullptr);
  Builtin("random_set_seed", {1.0});
  CallGlobal("cartas_ofertadas_no_planejamento_sortear", {0.0, false, 3.0}, caller);
  const QJRValue offer(Global("cartas_ofertadas_no_planejamento")[0]);
  for (int i = 0; i < game_code::Length(offer); ++i) {
    const QJRValue card(offer[i]);
    DrawSet(card, "onde_esta_essa_carta", 1.0);
    CallGlobal("cartas_em_maos_add_inst", {card, 0.0, false}, caller);
  }
  CallGlobal("cartas_em_maos_ordenar", {0.0}, caller);
  CallGlobal("cartas_ofertadas_no_planejamento_limpar", {0.0}, caller);
  const QJRValue hand(Global("cartas_em_maos")[0]);
  ASSERT_EQ(DrawIds(hand), "CA021 CA003 CA054 CA056");
  const QJRValue ca003(hand[1]), ca056(hand[3]);

  DrawSetGlobal("in_planejamento", true);
  DrawSetGlobal("player_interacted", 0.0);
  Builtin("room_goto", {double(kDrawPlanningRoom)});
  Step();
  DismissPlanningTutorial();
  ASSERT_EQ(Current_Room, kDrawPlanningRoom) << console.Text();
  // The popup blur stays off: its filter is the slowest part of a frame
  // under the sanitizers, and it would soften the pixels read here.
  Builtin("layer_enable_fx", {"Blur_UI", false});
  const QJRValue controller = DrawObject("obj_planejamento_controller");
  const QJRValue holder = DrawObject("obj_planejamento_mao_cartas");
  const QJRValue popup = DrawObject("obj_planejamento_selecionar_carta_em_duas_etapas");
  DrawSet(controller, "planejamento_subetapa", 1.0);
  QJRValue points = Global("pontos_de_bencao");
  QJArraySet(points, 0, QJRValue(60.0));
  const QJRValue day = DrawGet(controller, "slot_carta_dia"), night = DrawGet(controller, "slot_carta_noite");
  EXPECT_EQ(Builtin("instance_number", {DrawObject("obj_planejamento_visores")}).asReal(), 1);
  ASSERT_EQ(Global("cam_x").asReal(), kDrawCamX);
  ASSERT_EQ(Global("cam_y").asReal(), kDrawCamY);

  DrawPointer pointer;
  for (int i = 1; i < 60; ++i) Step();
  DrawClearFrame();
  Step();
  // The slots below the offer's screen; their frames' brown border.
  EXPECT_NEAR(DrawGet(day, "x").asReal(), 120, 0.01);
  EXPECT_NEAR(DrawGet(day, "y").asReal(), kDrawCamY - 663, 0.01);
  EXPECT_NEAR(DrawGet(night, "x").asReal(), 785, 0.01);
  EXPECT_NEAR(DrawGet(night, "y").asReal(), kDrawCamY - 663, 0.01);
  EXPECT_TRUE(DrawPixelIs(128, kDrawCamY - 163, 0x2e344e));
  EXPECT_TRUE(DrawPixelIs(793, kDrawCamY - 163, 0x2e344e));
  // The counters' panel at bx 1250, by 380: the points at (bx + 394,
  // by + 110), the four counters 145 below by.
  const double by = std::max(380.0, kDrawCamY - 730);
  EXPECT_GE(DrawCreamAround(1644, by + 110, 60, 30).pixels, 30);
  EXPECT_GE(DrawTextIoU(1644, by + 110, "60 "), 0.9);
  for (const double x : {1840.0, 1985.0, 2135.0, 2280.0}) {
    SCOPED_TRACE(x);
    const DrawInkCentre centre = DrawCreamAround(x, by + 145, 45, 22);
    EXPECT_GE(centre.pixels, 20);
    EXPECT_NEAR(centre.x, x, 3);
    EXPECT_NEAR(centre.y, by + 145, 3);
  }
  DropFrames();

  // CA003 hovered, pressed, lifted 40 and dragged by its centre into the day
  // slot's circle.
  const double handY = std::min(1950.0, kDrawCamY + 230);
  pointer.At(650, handY + 150);
  Step();
  pointer.Button(true);
  Step();
  pointer.At(650, handY + 110);
  Step();
  ASSERT_EQ(DrawGet(holder, "carta_selecionada_is_dragging").asReal(), 2) << console.Text();
  ASSERT_EQ(DrawGet(holder, "carta_in_dragging").asReal(), ca003.asReal());
  const QJRValue cache(DrawGet(holder, "cartas_em_maos_draw_position")[0]);
  const double scale = QJRValue(QJRValue(cache[1])[3]).asReal();
  const double toX = 530 + DrawGet(holder, "carta_selecionada_drag_offset_x").asReal() - 605 * scale / 2;
  const double toY = DrawGet(day, "y").asReal() + 490 +
                     DrawGet(holder, "carta_selecionada_drag_offset_y").asReal() - 858 * scale / 2;
  for (int i = 1; i <= 10; ++i) {
    pointer.At(650 + (toX - 650) * i / 10, handY + 110 + (toY - handY - 110) * i / 10);
    Step();
  }
  pointer.Button(false);
  Step();
  EXPECT_EQ(DrawGet(day, "carta_encaixada").asReal(), ca003.asReal());
  EXPECT_EQ(DrawIds(QJRValue(DrawGet(holder, "cartas_encaixadas")[0])), "CA003");
  for (int i = 0; i < 59; ++i) Step();
  DrawFrames();  // the frame read below
  Step();
  // The card at (340, y + 255): its legendary banner inside its corner, the
  // halo's cream just left of its frame.
  EXPECT_TRUE(DrawPixelIs(353, kDrawCamY - 395, 0x20a0e0));
  EXPECT_TRUE(DrawPixelIs(342, kDrawCamY - 129, kDrawCream));
  DropFrames();

  // The hand went on to CA054, the first card that may join a good day card;
  // right moves it on to CA056, and confirm opens the popup on that card
  // with the night proxy focused.
  EXPECT_EQ(QJRValue(Global("cartas_em_maos_selecionada")[0]).asReal(), 1);
  EXPECT_EQ(DrawGet(controller, "botao_selecionado").asReal(), 13);
  DrawCommand command;
  DrawCommand::Pressed() = 1;
  Step();
  DrawCommand::Pressed() = -1;
  Step();
  EXPECT_EQ(QJRValue(Global("cartas_em_maos_selecionada")[0]).asReal(), 2);
  DrawCommand::Pressed() = 4;
  Step();
  DrawCommand::Pressed() = -1;
  EXPECT_EQ(DrawGet(popup, "carta_pre_selecionada").asReal(), ca056.asReal());
  EXPECT_EQ(DrawGet(controller, "em_popup_de").asReal(), DrawGet(popup, "id").asReal());
  EXPECT_EQ(DrawGet(controller, "botao_selecionado").asReal(), 26);
  // While the popup shows its card small the real slots are not drawn (they
  // keep a place set here) and the proxies stand where they stood.
  DrawSet(day, "x", -1.0);
  Step();
  EXPECT_EQ(DrawGet(day, "x").asReal(), -1);
  DrawSet(day, "x", 120.0);
  EXPECT_NEAR(DrawGet(DrawGet(popup, "slot_popup_carta_noite"), "x").asReal(), 785, 0.01);
  for (int i = 0; i < 120; ++i) Step();
  EXPECT_NEAR(DrawGet(ca056, "draw_x").asReal(), 705, 0.01);
  EXPECT_NEAR(DrawGet(ca056, "draw_y").asReal(), std::min(1950.0, kDrawCamY + 230) + 20, 0.01);
  EXPECT_NEAR(DrawGet(ca056, "draw_scale").asReal(), 0.55, 0.01);
  EXPECT_NEAR(DrawGet(ca056, "draw_rot").asReal(), 2, 0.01);

  // The second confirm, on the night proxy, puts CA056 into the night slot.
  DrawCommand::Pressed() = 4;
  Step();
  DrawCommand::Pressed() = -1;
  EXPECT_EQ(DrawGet(night, "carta_encaixada").asReal(), ca056.asReal());
  EXPECT_EQ(DrawGet(popup, "carta_pre_selecionada").asReal(), -4);
  EXPECT_EQ(DrawGet(controller, "botao_selecionado").asReal(), 0);
  // One step later the proxy gives the focus to the hand, whose first
  // selectable card it would pick: with a play slotted there is none, and
  // the hand passes the focus on to the activation button, shown since.
  Step();
  EXPECT_EQ(DrawGet(controller, "botao_selecionado").asReal(), 24);
  EXPECT_TRUE(DrawGet(DrawObject("obj_planejamento_botao_ativar_cartas"), "aparecer").asBool());

  // The button slides in; a click inside it, below the day slot's box, pays
  // the play's 25 - 10 points, and the counter then shows the 45 left.
  for (int i = 0; i < 180; ++i) Step();
  const double clickY = kDrawCamY + 340;
  EXPECT_GT(clickY, DrawGet(day, "bbox_bottom").asReal());
  pointer.At(280, clickY);
  Step();
  pointer.Button(true);
  Step();
  pointer.Button(false);
  Step();
  EXPECT_EQ(QJRValue(Global("pontos_de_bencao")[0]).asReal(), 45) << console.Text();
  DrawClearFrame();
  Step();
  EXPECT_GE(DrawTextIoU(1644, by + 110, "45 "), 0.9);

  Builtin("instance_destroy", {kDrawCardObject});
  Builtin("instance_destroy", {controller});
  CallGlobal("rerolls_reset");
  for (const char* list : {"cartas_em_maos", "cartas_ofertadas_no_planejamento"})
    DrawSetGlobal(list, Builtin("array_create", {4.0, Builtin("array_create", {0.0})}));
  DrawSetGlobal("in_planejamento", false);
  DrawSetGlobal("ui_clicou_nesse_step", false);
  Builtin("room_goto", {double(startRoom)});
  Step();
}

}  // namespace
