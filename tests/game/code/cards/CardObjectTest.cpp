// The card object: the fields a card has before anything fills it, and its
// face surface, a real one, freed once however the card ends.
#include <gtest/gtest.h>

#include "Files/Surface/Surface.h"
#include "tests/game/code/cards/CardWorld.h"

namespace card_object_test {
namespace {

using card_world::CardTest;
using game_world::Builtin;
using game_world::Show;

TEST_F(CardTest, AFreshCardHasItsDefaultsAndItsOwnSurface) {
  const int surfaces = GR_Surface_Count();
  const QJRValue card = Builtin("instance_create_depth", {0.0, 0.0, 0.0, double(card_world::kCardObject)});
  EXPECT_EQ(GR_Surface_Count(), surfaces + 1);
  const QJRValue surface = Field(card, "carta_surface");
  EXPECT_EQ(Builtin("surface_get_width", {surface}).asReal(), 605);
  EXPECT_EQ(Builtin("surface_get_height", {surface}).asReal(), 858);
  const struct {
    const char* field;
    const char* shown;
  } cases[] = {
      {"onde_esta_essa_carta", "0"},
      {"player_n", "-1"},
      {"carta_id", "\"\""},
      {"nome", "\"\""},
      {"tipo_de_carta", "-1"},
      {"txt_titulo_id", "\"\""},
      {"txt_texto_id", "\"\""},
      {"txt_valor_numerico_a", "\"0\""},
      {"txt_valor_numerico_b", "\"0\""},
      {"txt_valor_numerico_c", "\"0\""},
      {"txt_tempo_efeitos_temp", "\"0\""},
      {"preco_base", "-1"},
      {"mult_preco_por_ciclo", "-1"},
      {"class_raridade", "\"\""},
      {"class", "[\"\"]"},
      {"arma_id", "\"\""},
      {"item_id", "\"\""},
      {"modificador_id", "\"\""},
      {"efeito_temp_id", "\"\""},
      {"spr_background", "[]"},
      {"spr_ilustracao", "[]"},
      {"spr_boca_cima", "[]"},
      {"spr_boca_baixo", "[]"},
      {"spr_moldura", "[272, 273]"},
      {"spr_bandeira_raridade", "[]"},
      {"spr_icon_bandeira", "[]"},
      {"y_boca_max", "560"},
      {"y_boca_min", "90"},
      {"y_boca_atual", "560"},
      {"c_titulo", "987415"},
      {"c_texto", "987415"},
      {"draw_x", "-1"},
      {"draw_y", "-1"},
      {"draw_scale", "-1"},
      {"draw_rot", "-1"},
  };
  for (const auto& c : cases) EXPECT_EQ(Show(Field(card, c.field)), c.shown) << c.field;
  // An unfilled card needs no slot and costs floor(-1).
  for (const char* method :
       {"requer_slot_item", "requer_slot_modificadores_bons", "requer_slot_modificadores_ruins"})
    EXPECT_EQ(Method(card, method).asReal(), 0) << method;
  EXPECT_EQ(Method(card, "requer_slot_arma", {0.0, "Dia"}).asReal(), 0);
  EXPECT_EQ(Method(card, "requer_mana").asReal(), -1);
}

// Whoever ends a card, its Clean-up frees its one surface: destroyed by id,
// cleared from an offer, or gone with every card of its object.
TEST_F(CardTest, EndingACardFreesItsSurfaceOnce) {
  const struct {
    const char* how;
    void (*end)(const QJRValue& card);
  } cases[] = {
      {"instance_destroy(card)", [](const QJRValue& card) { Builtin("instance_destroy", {card}); }},
      {"the offer cleared", [](const QJRValue&) { Call("cartas_ofertadas_no_planejamento_limpar", {0.0}); }},
      {"instance_destroy(obj_carta)",
       [](const QJRValue&) { Builtin("instance_destroy", {double(card_world::kCardObject)}); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const QJRValue card = Call("carta_criar_para_oferta_planejamento", {"CA004", 0.0});
    const QJRValue surface = Field(card, "carta_surface");
    const int surfaces = GR_Surface_Count();
    c.end(card);
    EXPECT_FALSE(Exists(card));
    EXPECT_EQ(GR_Surface_Count(), surfaces - 1);
    EXPECT_FALSE(Builtin("surface_exists", {surface}).asBool());
    // A step later the ended card is gone for good (the step's drawing may
    // make the application surface); clearing passes it over and frees
    // nothing more.
    placement_world::Frame();
    const int afterStep = GR_Surface_Count();
    Call("cartas_ofertadas_no_planejamento_limpar", {0.0});
    EXPECT_EQ(GR_Surface_Count(), afterStep);
    EXPECT_EQ(Show(Offer(0)), "[]");
  }
}

}  // namespace
}  // namespace card_object_test
