// obj_planejamento_visores: the planning screen's counters of the acting
// player, the blessing points to pay for cards with and, as equipped/maximum,
// the weapons, passive items, good and bad modifiers the backpack may take.
// It keeps nothing: every value is read anew each frame. The panel follows
// the view's upper right, held inside the planning screens.
#include <algorithm>

#include "Files/Code/GameCodeApi.h"
#include "game/code/cards/CardCalls.h"
#include "game/code/slots/Slots.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

// The 1k sprites; each 2k twin follows its index.
constexpr double kVisoresPanel = 738, kVisoresSecond = 728;
constexpr double kVisoresSecondX = 460;
// The panel's corner from the view: never right of 2000, never above 380.
constexpr double kVisoresRightmost = 2150, kVisoresFromRight = 1160, kVisoresBack = 150;
constexpr double kVisoresTopmost = 380, kVisoresAboveTop = 10;
constexpr double kVisoresPointsX = 394, kVisoresPointsY = 110, kVisoresPointsScale = 0.5;
constexpr double kVisoresCounterY = 145, kVisoresCounterScale = 0.3;
constexpr double kVisoresFont = 3, kVisoresInk = 13626879, kVisoresWhite = 16777215;

QJBuiltin s_visoresSprite("draw_sprite_ext");
QJBuiltin s_visoresText("draw_text_transformed");
QJBuiltin s_visoresString("string");

QJMemberName s_visoresTextureSize("ram_texture_size"), s_visoresPlayer("player_interacted"),
    s_visoresCamX("cam_x"), s_visoresCamY("cam_y"), s_visoresXMeio("xMEIO"), s_visoresYMeio("yMEIO"),
    s_visoresPoints("pontos_de_bencao");
QJMemberName s_visoresSetText("draw_set_text"), s_visoresReset("draw_set_text_reset"),
    s_visoresShort("numero_encurtado");

// One counter: the equipped count, the final maximum, the text's x from the
// panel's corner.
struct VisoresCounter {
  QJMemberName equipped, maximum;
  double x;
};
VisoresCounter s_visoresCounters[] = {
    {QJMemberName("mochila_get_n_armas_equipados"),
     QJMemberName("atributo_get_valor_final_de_numero_max_armas_equipadas"), 590},
    {QJMemberName("mochila_get_n_itens_equipados"),
     QJMemberName("atributo_get_valor_final_de_numero_max_itens_equipadas"), 735},
    {QJMemberName("mochila_get_n_mod_bons_equipados"),
     QJMemberName("atributo_get_valor_final_de_numero_max_mod_bons_equipadas"), 885},
    {QJMemberName("mochila_get_n_mod_ruins_equipados"),
     QJMemberName("atributo_get_valor_final_de_numero_max_mod_ruins_equipadas"), 1030},
};

}  // namespace

void kzl_Object_obj_planejamento_visores_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_visores_Draw_0", 1);
  const bool oneK = Equal(Global(s_visoresTextureSize), QJRValue(0.0));
  const double s = oneK ? 2 : 1, twin = oneK ? 0 : 1;
  frame.Line(2);
  const double bx = std::min(kVisoresRightmost, Global(s_visoresCamX).asReal() +
                                                    Global(s_visoresXMeio).asReal() - kVisoresFromRight) -
                    kVisoresBack;
  const double by = std::max(
      kVisoresTopmost, Global(s_visoresCamY).asReal() - Global(s_visoresYMeio).asReal() - kVisoresAboveTop);
  frame.Line(3);
  CallWith(s_visoresSprite, self, other, kVisoresPanel + twin, 0.0, bx, by, s, s, 0.0, kVisoresWhite, 1.0);
  CallWith(s_visoresSprite, self, other, kVisoresSecond + twin, 0.0, bx + kVisoresSecondX, by, s, s, 0.0,
           kVisoresWhite, 1.0);
  frame.Line(5);
  CallGlobalWith(self, other, s_visoresSetText, kVisoresFont, 1.0, 1.0, kVisoresInk, QJRValue(), QJRValue());
  frame.Line(6);
  const QJRValue player = Global(s_visoresPlayer);
  const QJRValue points(Global(s_visoresPoints)[player.asInt32()]);
  const QJRValue pointsText = CallGlobalWith(self, other, s_visoresShort, points, QJRValue());
  CallWith(s_visoresText, self, other, bx + kVisoresPointsX, by + kVisoresPointsY, pointsText,
           kVisoresPointsScale, kVisoresPointsScale, 0.0);
  frame.Line(7);
  for (VisoresCounter& counter : s_visoresCounters) {
    const QJRValue equipped = CallGlobalWith(self, other, counter.equipped, player);
    const QJRValue maximum = CallGlobalWith(self, other, counter.maximum, player);
    const QJRValue text = CallWith(s_visoresString, self, other, "{0}/{1}", equipped, maximum);
    CallWith(s_visoresText, self, other, bx + counter.x, by + kVisoresCounterY, text, kVisoresCounterScale,
             kVisoresCounterScale, 0.0);
  }
  frame.Line(8);
  CallGlobalWith(self, other, s_visoresReset);
}
