// A card slot's Draw as the calls it makes: which of the real slots and the
// popup's proxies show, where each stands, its graphic and markers with and
// without the focus, the slotted card on its halo (hidden while dragged
// from a real slot), and the halo against the card's own price tag.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "game/code/world/WorldInstances.h"
#include "tests/game/code/slots/SlotsWorld.h"

void kzl_Object_obj_planejamento_ativar_carta_Draw_0(CInstance* self, CInstance* other);

namespace slot_draw_test {
namespace {

using hand_world::LoggedGlobals;
using hand_world::Only;
using slots_world::SlotsTest;
using Calls = std::vector<std::string>;

QJRValue ShortAnswer(int, RValue**) { return QJRValue("25"); }

class SlotDraw : public SlotsTest {
 protected:
  void DrawSlot(const QJRValue& slot) {
    CInstance* instance = AsInstance(game_code::LiveInstance(slot));
    kzl_Object_obj_planejamento_ativar_carta_Draw_0(instance, instance);
  }
  // The drawing calls of one Draw.
  Calls Drawn(const QJRValue& slot) {
    game_world::TakeCalls();
    DrawSlot(slot);
    return Only(game_world::TakeCalls(),
                {"draw_self", "draw_self_selected", "draw_sprite_ext", "draw_sprite_ext_selected",
                 "draw_sprite_ext_with_outline", "draw_text_ext_transformed_with_outline", "carta_draw"});
  }
};

// The real slots show unless the popup is open with its card small; the
// proxies show only then. A hidden slot keeps its place.
TEST_F(SlotDraw, TheRealSlotsGiveWayToTheProxiesWhileThePopupShowsItsCardSmall) {
  LoggedGlobals logged{{"draw_self_selected", nullptr}, {"carta_draw", nullptr}};
  const struct {
    const char* what;
    bool open, enlarged;
    bool realShown, proxyShown;
  } cases[] = {
      {"closed", false, false, true, false},
      {"open, small", true, false, false, true},
      {"open, enlarged", true, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const double id : {21.0, 22.0, 23.0, 25.0, 26.0, 27.0}) {
      SCOPED_TRACE(id);
      const QJRValue slot = MakeSlot(id);
      Set(slot, "x", 7.0);
      Set(slot, "y", 9.0);
      SetPopup(c.open, c.enlarged);
      const bool shown = id < 25 ? c.realShown : c.proxyShown;
      EXPECT_EQ(!Drawn(slot).empty(), shown);
      EXPECT_EQ(Get(slot, "x").asReal() != 7, shown);
      EXPECT_EQ(Get(slot, "y").asReal() != 9, shown);
    }
  }
  // Another instance's popup open is not the two-step popup's.
  Set(controller, "em_popup_de", controller);
  EXPECT_FALSE(Drawn(MakeSlot(21)).empty());
  EXPECT_TRUE(Drawn(MakeSlot(25)).empty());
}

// Each slot stands by its role from the camera's centre and the screen
// stack, worked out anew at every Draw.
TEST_F(SlotDraw, EachSlotStandsByItsRoleFromTheCameraAndTheScreens) {
  LoggedGlobals logged{{"carta_draw", nullptr}};
  const struct {
    double id, dx, screen;
  } cases[] = {{21, -1160, 2560}, {22, -495, 2560}, {23, -825, 5120},
               {25, -1160, 2560}, {26, -495, 2560}, {27, -825, 5120}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    SetPopup(c.id >= 25, false);
    const QJRValue slot = MakeSlot(c.id);
    const struct { double camX, camY, yTelas; } frames[] = {{1280, 720, -2560}, {3000, 1500, -1000}};
    for (const auto& f : frames) {
      Camera(f.camX, f.camY);
      SetScreens(f.yTelas);
      DrawSlot(slot);
      EXPECT_EQ(Get(slot, "x").asReal(), f.camX + c.dx);
      EXPECT_EQ(Get(slot, "y").asReal(), f.camY - 663 + f.yTelas + c.screen);
    }
  }
}

// The focus outlines the slot and its character marker, never the period
// marker; the special slot has no markers. The 1k sprites are drawn at
// twice the scale.
TEST_F(SlotDraw, TheFocusOutlinesTheSlotAndTheCharacterMarkerOnly) {
  LoggedGlobals logged{{"draw_self_selected", nullptr}, {"draw_sprite_ext_selected", nullptr}};
  for (const double size : {1.0, 0.0}) {
    SCOPED_TRACE(size);
    SetTextureSize(size);
    const std::string s = size == 0 ? "2" : "1";
    for (const bool focused : {false, true}) {
      SCOPED_TRACE(focused);
      const QJRValue day = MakeSlot(21);
      Set(day, "spr_identifica_slot_personagem", game_world::Array({500.0, 501.0}));
      Set(day, "spr_identifica_turno", game_world::Array({680.0, 681.0}));
      SetFocus(focused ? 21 : 0);
      const Calls calls = Drawn(day);
      const std::string character = size == 0 ? "500" : "501", period = size == 0 ? "680" : "681";
      const Calls expected = {
          focused ? "draw_self_selected(4233445, 8, 13)" : "draw_self()",
          focused ? "draw_sprite_ext_selected(" + character + ", 0, 290, 32, " + s + ", " + s +
                        ", 0, 16777215, 1, 4233445, 8, 13, undefined)"
                  : "draw_sprite_ext(" + character + ", 0, 290, 32, " + s + ", " + s + ", 0, 16777215, 1)",
          "draw_sprite_ext(" + period + ", 0, 280, 447, " + s + ", " + s + ", 0, 16777215, 1)",
      };
      EXPECT_EQ(calls, expected);
      SetFocus(focused ? 23 : 0);
      EXPECT_EQ(Drawn(MakeSlot(23)), Calls{focused ? "draw_self_selected(4233445, 8, 13)" : "draw_self()"});
    }
  }
}

// The slotted card is drawn at the snap point, its mouth closed only while
// the slot has the focus. A real slot leaves its card to the hand while it
// is dragged; the proxy standing for that slot still shows it.
TEST_F(SlotDraw, TheSlottedCardShowsUnlessItsRealSlotsCardIsDragged) {
  LoggedGlobals logged{{"carta_draw", nullptr},
                       {"draw_self_selected", nullptr},
                       {"draw_sprite_ext_with_outline", nullptr},
                       {"draw_text_ext_transformed_with_outline", nullptr},
                       {"draw_set_text", nullptr},
                       {"numero_encurtado", ShortAnswer}};
  const QJRValue card = AddCard(0);
  const std::string id = game_world::Show(card);
  const QJRValue proxy = MakeSlot(25);
  const QJRValue real = MakeSlot(21);
  Set(real, "carta_encaixada", card);
  Set(proxy, "meu_slot_real", real);
  const auto cardDraws = [&](const QJRValue& slot) { return Only(Drawn(slot), {"carta_draw"}); };
  for (const bool focused : {false, true}) {
    SCOPED_TRACE(focused);
    SetFocus(focused ? 21 : 0);
    SetPopup(false, false);
    EXPECT_EQ(cardDraws(real), Calls{"carta_draw(" + id + ", 340, 312, 0.65, 1, " + (focused ? "1" : "0") +
                                     ", 1, undefined)"});
  }
  SetFocus(0);
  SetHolderField("carta_in_dragging", card);
  EXPECT_TRUE(Drawn(real).size() == 1) << "the slot's graphic alone";
  SetPopup(true, false);
  EXPECT_EQ(cardDraws(proxy), Calls{"carta_draw(" + id + ", 340, 312, 0.65, 1, 0, 1, undefined)"});
  // An empty proxy draws no card.
  Set(real, "carta_encaixada", -4.0);
  EXPECT_TRUE(cardDraws(proxy).empty());
  SetHolderField("carta_in_dragging", -4.0);
}

// The halo traces the card's own frame and price tag at the card's pose:
// the frame outlined 8 wide, the coin 16 and the price 18 wide, where the
// card's tag then draws the same coin and price outlined 8 and 10 wide. The
// 1k frame and coin are drawn at twice the scale.
TEST_F(SlotDraw, TheHaloIsTheCardsFrameAndTagOutlinedWider) {
  LoggedGlobals logged{{"draw_sprite_ext_with_outline", nullptr},
                       {"draw_text_ext_transformed_with_outline", nullptr},
                       {"draw_set_text", nullptr},
                       {"numero_encurtado", ShortAnswer}};
  game_world::SetAnswer("string_width", 100);
  for (const double size : {1.0, 0.0}) {
    SCOPED_TRACE(size);
    SetTextureSize(size);
    const QJRValue card = AddCard(0);
    const QJRValue slot = MakeSlot(22);
    Set(slot, "carta_encaixada", card);
    const std::string frame = game_world::Show(QJRValue(Get(card, "spr_moldura")[int(size)]));
    const Calls calls =
        Only(Drawn(slot), {"draw_sprite_ext_with_outline", "draw_text_ext_transformed_with_outline"});
    ASSERT_EQ(calls.size(), 5u);
    const double k = 0.65 * (size == 0 ? 2 : 1);
    // The halo: frame, coin, price.
    const std::vector<double> haloFrame = Numbers(calls[0]), haloCoin = Numbers(calls[1]),
                              haloPrice = Numbers(calls[2]);
    EXPECT_EQ(calls[0].substr(0, calls[0].find(',')), "draw_sprite_ext_with_outline(" + frame);
    EXPECT_EQ(haloFrame, (std::vector<double>{Numbers(calls[0])[0], 0, 1005, 312, k, k, 1, 16777215, 1,
                                              13626879, 8, 16}));
    EXPECT_EQ(haloCoin[0], 274 + size);
    EXPECT_EQ(haloCoin[4], k);
    EXPECT_EQ((std::vector<double>{haloCoin[9], haloCoin[10], haloCoin[11]}),
              (std::vector<double>{13626879, 16, 40}));
    EXPECT_NE(calls[2].find("\"25\", 100, 10000, 0.39, 0.39, 1, 13626879, 18, 20, undefined)"),
              std::string::npos)
        << calls[2];
    // The card's own tag: the same coin and price points, narrower dark outlines.
    const std::vector<double> tagCoin = Numbers(calls[3]), tagPrice = Numbers(calls[4]);
    EXPECT_EQ(tagCoin[0], haloCoin[0]);
    EXPECT_NEAR(tagCoin[2], haloCoin[2], 1e-9);
    EXPECT_NEAR(tagCoin[3], haloCoin[3], 1e-9);
    EXPECT_EQ(tagCoin[10], 8);
    EXPECT_NEAR(tagPrice[0], haloPrice[0], 1e-9);
    EXPECT_NEAR(tagPrice[1], haloPrice[1], 1e-9);
    EXPECT_EQ(tagPrice.back(), 10);
    // The coin sits past the price text (10 + 100 x 0.39) along the edge
    // turned by 1 degree (the calls print ten digits).
    EXPECT_NEAR(haloCoin[2], 1005 + 49 * std::cos(std::numbers::pi / 180), 1e-5);
    EXPECT_NEAR(haloCoin[3], 312 - 49 * std::sin(std::numbers::pi / 180), 1e-5);
  }
}

}  // namespace
}  // namespace slot_draw_test
