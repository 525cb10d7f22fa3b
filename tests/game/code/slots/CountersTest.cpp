// The planning counters' Draw as the calls it makes: the panel's corner
// held inside the planning screens wherever the camera is, the sprites and
// their scale by texture size, the blessing points shortened and the four
// equipped/maximum counters as they are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"
#include "tests/game/code/slots/SlotsWorld.h"

void kzl_Object_obj_planejamento_visores_Draw_0(CInstance* self, CInstance* other);

namespace counters_test {
namespace {

using hand_world::LoggedGlobals;
using hand_world::Only;
using slots_world::SlotsTest;
using Calls = std::vector<std::string>;

// Player 0 has 2 of 3 weapons, 1 of 4 items, 0 of 2 good and 5 of 5 bad
// modifiers; the doubles answer by the counter and check the player asked.
QJRValue PlayerCount(int argc, RValue** args, double value) {
  return QJRValue(QJRValue(QJArgument(argc, args, 0)).asReal() == 0 ? value : -99);
}
QJRValue Weapons(int argc, RValue** args) { return PlayerCount(argc, args, 2); }
QJRValue MaxWeapons(int argc, RValue** args) { return PlayerCount(argc, args, 3); }
QJRValue Items(int argc, RValue** args) { return PlayerCount(argc, args, 1); }
QJRValue MaxItems(int argc, RValue** args) { return PlayerCount(argc, args, 4); }
QJRValue Good(int argc, RValue** args) { return PlayerCount(argc, args, 0); }
QJRValue MaxGood(int argc, RValue** args) { return PlayerCount(argc, args, 2); }
QJRValue Bad(int argc, RValue** args) { return PlayerCount(argc, args, 5); }
QJRValue MaxBad(int argc, RValue** args) { return PlayerCount(argc, args, 5); }
QJRValue Shortened(int argc, RValue** args) {
  return game_code::StringValue("short " + game_world::Show(QJArgument(argc, args, 0)));
}

class Counters : public SlotsTest {
 protected:
  Calls Drawn() {
    game_world::TakeCalls();
    CInstance* instance = AsInstance(game_code::LiveInstance(counters));
    kzl_Object_obj_planejamento_visores_Draw_0(instance, instance);
    return Only(game_world::TakeCalls(), {"draw_sprite_ext", "draw_set_text", "numero_encurtado",
                                          "draw_text_transformed", "draw_set_text_reset"});
  }
  LoggedGlobals logged_{{"mochila_get_n_armas_equipados", Weapons},
                        {"atributo_get_valor_final_de_numero_max_armas_equipadas", MaxWeapons},
                        {"mochila_get_n_itens_equipados", Items},
                        {"atributo_get_valor_final_de_numero_max_itens_equipadas", MaxItems},
                        {"mochila_get_n_mod_bons_equipados", Good},
                        {"atributo_get_valor_final_de_numero_max_mod_bons_equipadas", MaxGood},
                        {"mochila_get_n_mod_ruins_equipados", Bad},
                        {"atributo_get_valor_final_de_numero_max_mod_ruins_equipadas", MaxBad},
                        {"numero_encurtado", Shortened},
                        {"draw_set_text", nullptr},
                        {"draw_set_text_reset", nullptr}};
};

// The panel's corner is min(2150, cam_x + xMEIO - 1160) - 150 across and
// max(380, cam_y - yMEIO - 10) down: never right of 2000 nor above 380.
TEST_F(Counters, ThePanelStaysInsideThePlanningScreensWhereverTheCameraIs) {
  game_world::SetGlobal("pontos_de_bencao", game_world::Array({60.0, 0.0, 0.0, 0.0}));
  const struct {
    double camX, camY;
    double bx, by;
  } cases[] = {
      {1280, 720, 1250, 380},        {1280, 1280, 1250, 550}, {-100000, -100000, -100030, 380},
      {100000, 100000, 2000, 99270}, {2030, 1110, 2000, 380}, {2020, 1120, 1990, 390},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.camX << ", " << c.camY);
    Camera(c.camX, c.camY, 1280, 720);
    const Calls calls = Drawn();
    ASSERT_FALSE(calls.empty());
    const std::vector<double> panel = Numbers(calls[0]);
    EXPECT_EQ(panel[2], c.bx);
    EXPECT_EQ(panel[3], c.by);
    EXPECT_LE(panel[2], 2000);
    EXPECT_GE(panel[3], 380);
  }
}

// The whole frame at the placed camera: the panel and the second sprite, the
// centred cream text, the blessing points through numero_encurtado, the four
// counters as equipped/maximum, then the text state reset. The 1k sprites
// are drawn at scale 2; the texts do not move.
TEST_F(Counters, ThePointsAreShortenedAndTheCountersReadEquippedOverMaximum) {
  game_world::SetGlobal("pontos_de_bencao", game_world::Array({1500.0, 7.0, 0.0, 0.0}));
  game_world::SetGlobal("player_interacted", 0.0);
  Camera(1280, 720, 1280, 720);
  for (const double size : {1.0, 0.0}) {
    SCOPED_TRACE(size);
    SetTextureSize(size);
    const std::string s = size == 0 ? "2" : "1";
    const Calls expected = {
        "draw_sprite_ext(" + std::string(size == 0 ? "738" : "739") + ", 0, 1250, 380, " + s + ", " + s +
            ", 0, 16777215, 1)",
        "draw_sprite_ext(" + std::string(size == 0 ? "728" : "729") + ", 0, 1710, 380, " + s + ", " + s +
            ", 0, 16777215, 1)",
        "draw_set_text(3, 1, 1, 13626879, undefined, undefined)",
        "numero_encurtado(1500, undefined)",
        "draw_text_transformed(1644, 490, \"short 1500\", 0.5, 0.5, 0)",
        "draw_text_transformed(1840, 525, \"2/3\", 0.3, 0.3, 0)",
        "draw_text_transformed(1985, 525, \"1/4\", 0.3, 0.3, 0)",
        "draw_text_transformed(2135, 525, \"0/2\", 0.3, 0.3, 0)",
        "draw_text_transformed(2280, 525, \"5/5\", 0.3, 0.3, 0)",
        "draw_set_text_reset()",
    };
    EXPECT_EQ(Drawn(), expected);
  }
}

}  // namespace
}  // namespace counters_test
