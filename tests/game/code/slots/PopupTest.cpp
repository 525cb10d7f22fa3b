// The two-step popup's Draw and Alarm as the calls they make: the clicks
// that enlarge and shrink the card and those left to others, the highlight's
// strength by frame time, the card's places and its easing from where it was
// last drawn, and the highlight's outlines by texture size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "Files/Step/Step.h"
#include "game/code/world/WorldInstances.h"
#include "tests/game/code/slots/SlotsWorld.h"

void kzl_Object_obj_planejamento_selecionar_carta_em_duas_etapas_Draw_0(CInstance* self, CInstance* other);
void kzl_Object_obj_planejamento_selecionar_carta_em_duas_etapas_Alarm_0(CInstance* self, CInstance* other);

namespace popup_test {
namespace {

using hand_world::LoggedGlobals;
using hand_world::Only;
using slots_world::SlotsTest;
using Calls = std::vector<std::string>;

// The ease reaches its target at once: the pose is the target's.
QJRValue EaseToTarget(int argc, RValue** args) { return QJRValue(QJArgument(argc, args, 1)); }
QJRValue ShortAnswer(int, RValue**) { return QJRValue("25"); }

class Popup : public SlotsTest {
 protected:
  void SetUp() override {
    SlotsTest::SetUp();
    card = AddCard(0);
  }
  void DrawPopup() {
    CInstance* instance = AsInstance(game_code::LiveInstance(popup));
    kzl_Object_obj_planejamento_selecionar_carta_em_duas_etapas_Draw_0(instance, instance);
  }
  // The card waiting, last drawn at the pose given.
  void Open(double x, double y, double scale, double angle) {
    Set(popup, "carta_pre_selecionada", card);
    Set(card, "draw_x", x);
    Set(card, "draw_y", y);
    Set(card, "draw_scale", scale);
    Set(card, "draw_rot", angle);
  }
  bool Big() { return Get(popup, "estou_grande").asBool(); }
  QJRValue card;
};

// At the placed camera (1280, 720) with a view half 720 high the small card
// stands at (705, 970), 605 x 0.55 by 858 x 0.55; enlarged, centred at
// (977.5, 291), 605 x 858. A released click on the card toggles its size, one
// anywhere shrinks the enlarged card; a click beside the small card is left
// to others, as is every click already taken in this step.
TEST_F(Popup, AClickOnTheCardTogglesItAndOneAnywhereShrinksItWhenEnlarged) {
  LoggedGlobals logged{{"lerp_delta_time", EaseToTarget},
                       {"carta_draw", nullptr},
                       {"draw_sprite_ext_with_outline", nullptr},
                       {"draw_text_ext_transformed_with_outline", nullptr},
                       {"draw_set_text", nullptr},
                       {"numero_encurtado", ShortAnswer}};
  const struct {
    const char* what;
    bool big;
    double mouseX, mouseY;
    bool released, takenBefore;
    bool bigAfter, takenAfter;
  } cases[] = {
      {"on the small card", false, 800, 1100, true, false, true, true},
      {"on its corner", false, 705, 970, true, false, true, true},
      {"on its far corner", false, 705 + 332.75, 970 + 471.9, true, false, true, true},
      {"beside the small card", false, 700, 1100, true, false, false, false},
      {"on the enlarged card", true, 1200, 600, true, false, false, true},
      {"anywhere while enlarged", true, 100, 100, true, false, false, true},
      {"taken before, small", false, 800, 1100, true, true, false, true},
      {"taken before, enlarged", true, 100, 100, true, true, true, true},
      {"not released", false, 800, 1100, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.big)
      Open(977.5, 291, 1, 1);
    else
      Open(705, 970, 0.55, 2);
    Set(popup, "estou_grande", c.big);
    MouseX() = c.mouseX;
    MouseY() = c.mouseY;
    Released().clear();
    if (c.released) Released().insert(5);
    game_world::SetGlobal("ui_clicou_nesse_step", c.takenBefore);
    game_world::TakeCalls();
    DrawPopup();
    EXPECT_EQ(Big(), c.bigAfter);
    EXPECT_EQ(game_world::Global("ui_clicou_nesse_step").asBool(), c.takenAfter);
    // The card is drawn at the pose of the size it had, its mouth closed
    // while it is enlarged after the click.
    const std::string pose = c.big ? "977.5, 291, 1, 1" : "705, 970, 0.55, 2";
    EXPECT_EQ(Only(game_world::TakeCalls(), {"carta_draw"}),
              Calls{"carta_draw(" + game_world::Show(card) + ", " + pose + ", " + (c.bigAfter ? "1" : "0") +
                    ", 1)"});
  }
  Released().clear();
}

// The highlight's strength moves 6 per second toward 1 while the card is
// enlarged and toward 0 otherwise, within 0 to 1, also while closed; closed,
// the popup draws nothing and its card is no longer enlarged.
TEST_F(Popup, TheHighlightMovesSixPerSecondWithinZeroAndOne) {
  LoggedGlobals logged{{"lerp_delta_time", EaseToTarget},
                       {"carta_draw", nullptr},
                       {"draw_sprite_ext_with_outline", nullptr},
                       {"draw_text_ext_transformed_with_outline", nullptr},
                       {"draw_set_text", nullptr},
                       {"numero_encurtado", ShortAnswer}};
  const struct {
    bool open, big;
    double before;
    int64_t microseconds;
    double after;
  } cases[] = {
      {true, true, 0, 16667, 0.100002}, {true, true, 0.95, 16667, 1},    {true, false, 0.5, 50000, 0.2},
      {true, false, 0.05, 16667, 0},    {false, false, 0.5, 50000, 0.2}, {true, true, 0.2, 0, 0.2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.open << " " << c.big << " " << c.before << " " << c.microseconds);
    if (c.open)
      Open(705, 970, 0.55, 2);
    else
      Set(popup, "carta_pre_selecionada", -4.0);
    Set(popup, "estou_grande", c.big);
    Set(popup, "borda", c.before);
    g_KZL_DeltaTime = c.microseconds;
    game_world::TakeCalls();
    DrawPopup();
    EXPECT_NEAR(Get(popup, "borda").asReal(), c.after, 1e-9);
    const Calls calls = game_world::TakeCalls();
    if (!c.open) {
      EXPECT_FALSE(Big());
      EXPECT_TRUE(calls.empty());
    }
  }
  g_KZL_DeltaTime = 16667;
}

// Small, the card stands 575 left of the camera's centre and 470 above the
// view's bottom, but never lower than 1970; enlarged, centred. It eases
// there from the pose it was last drawn at.
TEST_F(Popup, TheCardEasesFromItsLastPoseToItsPlace) {
  LoggedGlobals logged{{"lerp_delta_time", EaseToTarget},
                       {"carta_draw", nullptr},
                       {"draw_sprite_ext_with_outline", nullptr},
                       {"draw_text_ext_transformed_with_outline", nullptr},
                       {"draw_set_text", nullptr},
                       {"numero_encurtado", ShortAnswer}};
  const struct {
    double camX, camY, halfHeight;
    bool big;
    const char* pose;
  } cases[] = {
      {1280, 720, 720, false, "705, 970, 0.55, 2"},   {1280, 1280, 720, false, "705, 1530, 0.55, 2"},
      {1280, 2000, 720, false, "705, 1970, 0.55, 2"}, {3000, 1720, 720, false, "2425, 1970, 0.55, 2"},
      {1280, 2000, 720, true, "977.5, 1571, 1, 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pose);
    Camera(c.camX, c.camY, 1280, c.halfHeight);
    Open(410.5, 1000, 0.7, 3);
    Set(popup, "estou_grande", c.big);
    game_world::TakeCalls();
    DrawPopup();
    const Calls calls = game_world::TakeCalls();
    const Calls eased = Only(calls, {"lerp_delta_time"});
    ASSERT_EQ(eased.size(), 4u);
    const std::vector<double> targets = Numbers("(" + std::string(c.pose) + ")");
    const double from[] = {410.5, 1000, 0.7, 3};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(Numbers(eased[i]), (std::vector<double>{from[i], targets[i]})) << eased[i];
    }
    EXPECT_EQ(Only(calls, {"carta_draw"}), Calls{"carta_draw(" + game_world::Show(card) + ", " + c.pose +
                                                 ", " + (c.big ? "1" : "0") + ", 1)"});
  }
}

// The easing itself: half a second after leaving the hand the card has
// covered 99.9 % of the way, each frame going on from the pose the card
// stored when drawn.
TEST_F(Popup, ACardFromTheHandGlidesToTheSmallPlaceInHalfASecond) {
  LoggedGlobals logged{{"draw_sprite_ext_with_outline", nullptr},
                       {"draw_text_ext_transformed_with_outline", nullptr},
                       {"draw_set_text", nullptr}};
  Open(410.5, 1000, 0.7, 3);
  Set(popup, "estou_grande", false);
  g_KZL_DeltaTime = 16667;
  for (int i = 0; i < 30; ++i) DrawPopup();
  EXPECT_NEAR(Get(card, "draw_x").asReal(), 705 + (410.5 - 705) * 0.001, 0.01);
  EXPECT_NEAR(Get(card, "draw_y").asReal(), 970 + (1000 - 970) * 0.001, 0.01);
  EXPECT_NEAR(Get(card, "draw_scale").asReal(), 0.55 + 0.15 * 0.001, 1e-4);
  EXPECT_NEAR(Get(card, "draw_rot").asReal(), 2 + 0.001, 1e-4);
}

// Closing while enlarged: the next Draw clears estou_grande, so the next
// opening starts small; the alarm, which nothing arms, shrinks the card.
TEST_F(Popup, ClosingWhileEnlargedLeavesTheNextOpeningSmall) {
  LoggedGlobals logged{{"lerp_delta_time", EaseToTarget},
                       {"carta_draw", nullptr},
                       {"draw_sprite_ext_with_outline", nullptr},
                       {"draw_text_ext_transformed_with_outline", nullptr},
                       {"draw_set_text", nullptr},
                       {"numero_encurtado", ShortAnswer}};
  Open(977.5, 291, 1, 1);
  Set(popup, "estou_grande", true);
  Set(popup, "carta_pre_selecionada", -4.0);
  EXPECT_TRUE(Big());
  DrawPopup();
  EXPECT_FALSE(Big());
  Open(705, 970, 0.55, 2);
  game_world::TakeCalls();
  DrawPopup();
  EXPECT_EQ(Only(game_world::TakeCalls(), {"carta_draw"}),
            Calls{"carta_draw(" + game_world::Show(card) + ", 705, 970, 0.55, 2, 0, 1)"});
  Set(popup, "estou_grande", true);
  CInstance* instance = AsInstance(game_code::LiveInstance(popup));
  kzl_Object_obj_planejamento_selecionar_carta_em_duas_etapas_Alarm_0(instance, instance);
  EXPECT_FALSE(Big());
}

// The highlight, once it has strength b: the card's frame outlined 8 x b
// wide, its coin 16 x b and its price 18 x b, at the card's pose; the 1k
// frame and coin drawn at twice the card's scale.
TEST_F(Popup, TheHighlightOutlinesGrowWithItsStrength) {
  LoggedGlobals logged{{"lerp_delta_time", EaseToTarget},
                       {"carta_draw", nullptr},
                       {"draw_sprite_ext_with_outline", nullptr},
                       {"draw_text_ext_transformed_with_outline", nullptr},
                       {"draw_set_text", nullptr},
                       {"numero_encurtado", ShortAnswer}};
  game_world::SetAnswer("string_width", 100);
  g_KZL_DeltaTime = 0;
  for (const double size : {1.0, 0.0}) {
    SCOPED_TRACE(size);
    SetTextureSize(size);
    Open(977.5, 291, 1, 1);
    Set(popup, "estou_grande", true);
    Set(popup, "borda", 0.5);
    game_world::TakeCalls();
    DrawPopup();
    const Calls calls =
        Only(game_world::TakeCalls(), {"draw_sprite_ext_with_outline", "draw_set_text",
                                       "draw_text_ext_transformed_with_outline", "carta_draw"});
    ASSERT_EQ(calls.size(), 5u);
    const double ss = size == 0 ? 2 : 1;
    const double frame = QJRValue(Get(card, "spr_moldura")[int(size)]).asReal();
    EXPECT_EQ(Numbers(calls[0]),
              (std::vector<double>{frame, 0, 977.5, 291, ss, ss, 1, 16777215, 1, 13626879, 4, 16}));
    const std::vector<double> coin = Numbers(calls[1]);
    EXPECT_EQ(coin[0], 274 + size);
    EXPECT_EQ(coin[4], ss);
    EXPECT_EQ((std::vector<double>{coin[9], coin[10], coin[11]}), (std::vector<double>{13626879, 8, 40}));
    EXPECT_EQ(calls[2], "draw_set_text(3, 0, 2, 12690494)");
    EXPECT_NE(calls[3].find("\"25\", 100, 10000, 0.6, 0.6, 1, 13626879, 9, 20)"), std::string::npos)
        << calls[3];
  }
  g_KZL_DeltaTime = 16667;
}

}  // namespace
}  // namespace popup_test
