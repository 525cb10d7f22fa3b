// obj_tela_inicial_nuvem: a cloud of the title screen's sky. It keeps one
// of five sprites, drawn at random when it is made, and orbits the
// scenery's pivot with the day group (girar_nuvem, scr_tela_inicial).
#include <iterator>

#include "Files/Code/GameCodeApi.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/presentation/TitleScreen.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

// Create picks the sprite and records the cloud's placed position as a distance and an angle from
// the pivot, the same element 0 of layer Fundo that the controller uses. Draw paints the instance
// and then lets the texture size script update it.
QJBuiltin s_nuvemIrandom("irandom");
QJBuiltin s_nuvemPointDistance("point_distance");
QJBuiltin s_nuvemPointDirection("point_direction");
QJBuiltin s_nuvemDrawSelf("draw_self");

QJMemberName s_nuvemSpriteList("sprite_list");
QJMemberName s_nuvemRandomIndex("random_index");
QJMemberName s_nuvemX("x");
QJMemberName s_nuvemY("y");
QJMemberName s_nuvemStartDist("start_dist_ponto_ref");
QJMemberName s_nuvemStartAngulo("start_angulo_ponto_ref");

// The array's length sets both the list size and the random range, so a name added here joins the
// draw without other changes.
constexpr const char* kNuvemSprites[] = {"spr_ui_inicial_nuvem_001", "spr_ui_inicial_nuvem_002",
                                         "spr_ui_inicial_nuvem_003", "spr_ui_inicial_nuvem_004",
                                         "spr_ui_inicial_nuvem_005"};

}  // namespace

void kzl_Object_obj_tela_inicial_nuvem_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_tela_inicial_nuvem_Create_0", 1);
  QJObjectBase* me = AsObject(self);
  const int count = int(std::size(kNuvemSprites));
  QJRValue list = NewArray(self, other, count);
  for (int i = 0; i < count; ++i) QJArraySet(list, i, QJRValue(kNuvemSprites[i]));
  QJMemberSet(me, s_nuvemSpriteList.Id(), list);
  // irandom includes its upper bound, so five sprites need 4 here to give 0 to 4; passing 5 could
  // index past the end of the list.
  QJRValue last(count - 1);
  const QJRValue index = Call(s_nuvemIrandom, self, other, {&last});
  QJMemberSet(me, s_nuvemRandomIndex.Id(), index);
  frame.Line(4);
  QJRValue sprite(list[index.asInt32()]);
  RValue* arguments[] = {&sprite};
  QJRValue ignored;
  kzl_Script_texture_size_init(self, other, ignored, 1, arguments);
  frame.Line(5);
  const QJRValue fundo = TitleLayerElements(self, other, "Fundo");
  QJRValue px = TitleElementX(self, other, fundo[0]), py = TitleElementY(self, other, fundo[0]);
  QJMemberSet(me, TitleNames::XPontoRef().Id(), px);
  QJMemberSet(me, TitleNames::YPontoRef().Id(), py);
  // The position must be read before anything moves the cloud, since it fixes the orbit. With the
  // pivot at (500, 400) and the cloud at (200, 0), the distance is 500 and the angle about 126.9
  // degrees, up and to the left.
  QJRValue x = QJMemberGet(me, s_nuvemX.Id()), y = QJMemberGet(me, s_nuvemY.Id());
  QJMemberSet(me, s_nuvemStartDist.Id(), Call(s_nuvemPointDistance, self, other, {&x, &y, &px, &py}));
  QJMemberSet(me, s_nuvemStartAngulo.Id(), Call(s_nuvemPointDirection, self, other, {&px, &py, &x, &y}));
}

void kzl_Object_obj_tela_inicial_nuvem_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_tela_inicial_nuvem_Draw_0", 1);
  Call(s_nuvemDrawSelf, self, other);
  QJRValue ignored;
  // Comes after draw_self, so whatever it changes on the instance cannot affect the drawing just
  // made.
  kzl_Script_texture_size_update(self, other, ignored, 0, nullptr);
}
