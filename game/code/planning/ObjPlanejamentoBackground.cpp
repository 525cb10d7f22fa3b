// obj_planejamento_background: the planning screen's three screens stacked
// 2560 apart (the offer, the slots, the special card's screen) under one
// background image, and the stack's offset y_telas, eased each drawn frame
// so that the current screen comes into place. The card slots read y_telas
// to move with the stack.
#include <array>

#include "Files/Code/GameCodeApi.h"
#include "game/code/planning/PlanningModel.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

constexpr double kBackScreenHeight = 2560;
// The seconds the stack takes to close 99.9 % of the way.
constexpr double kBackScrollSeconds = 0.5;
// The background in its two texture sizes; the 1k one is drawn at twice
// the scale. The middle copy is mirrored about x 3440, the image's width.
constexpr double kBackSprite1k = 676, kBackSprite2k = 677, kBackMirrorX = 3440;
constexpr double kBackWhite = 16777215;

QJBuiltin s_backDrawSpriteExt("draw_sprite_ext");
QJMemberName s_backYTelas("y_telas"), s_backSubetapa("planejamento_subetapa"),
    s_backEspecial("carta_especial_selecionada"), s_backTextureSize("ram_texture_size"),
    s_backLerp("lerp_delta_time");

void BackDraw(CInstance* self, CInstance* other, double sprite, double x, const QJRValue& y, double xscale,
              double yscale) {
  std::array<QJRValue, 9> values{QJRValue(sprite), QJRValue(0.0),    QJRValue(x),   y,
                                 QJRValue(xscale), QJRValue(yscale), QJRValue(0.0), QJRValue(kBackWhite),
                                 QJRValue(1.0)};
  Call(s_backDrawSpriteExt, self, other,
       {&values[0], &values[1], &values[2], &values[3], &values[4], &values[5], &values[6], &values[7],
        &values[8]});
}

}  // namespace

void kzl_Object_obj_planejamento_background_Create_0(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_Object_obj_planejamento_background_Create_0", 1);
  OwnSet(self, s_backYTelas, QJRValue(0.0));
}

void kzl_Object_obj_planejamento_background_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_background_Draw_0", 1);
  // The special card's flag counts as 0 or 1.
  const QJRValue screen = PlanGet(self, other, PlanObject::kController, s_backSubetapa) +
                          PlanGet(self, other, PlanObject::kController, s_backEspecial);
  frame.Line(2);
  QJRValue from = OwnGet(self, s_backYTelas), to(-screen.asReal() * kBackScreenHeight),
           seconds(kBackScrollSeconds);
  OwnSet(self, s_backYTelas, CallGlobal(self, other, s_backLerp, {&from, &to, &seconds}));
  frame.Line(3);
  const bool small = Equal(Global(s_backTextureSize), QJRValue(0.0));
  const double sprite = small ? kBackSprite1k : kBackSprite2k, s = small ? 2 : 1;
  const QJRValue y = OwnGet(self, s_backYTelas);
  frame.Line(4);
  BackDraw(self, other, sprite, 0, y, s, s);
  frame.Line(5);
  BackDraw(self, other, sprite, kBackMirrorX, y + kBackScreenHeight, -s, s);
  frame.Line(6);
  BackDraw(self, other, sprite, 0, y + 2 * kBackScreenHeight, s, s);
}
