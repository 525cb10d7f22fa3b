// obj_armeira_ui: the characters' panel, a popup (obj_pai_ui). It draws frame
// 0 of its panel sprite, spr_npc_ui_painel in the variant of the texture size
// (the 1k one at twice the scale, so both look the same), at the view's
// centre after everything else in the room.
#include "Files/Code/GameCodeApi.h"
#include "game/code/presentation/SpriteVariants.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

constexpr double kArmeiraUiWhite = 16777215;

QJBuiltin s_armeiraUiEventInherited("event_inherited");
QJBuiltin s_armeiraUiDrawSpriteExt("draw_sprite_ext");
QJMemberName s_armeiraUiCamX("cam_x");
QJMemberName s_armeiraUiCamY("cam_y");

}  // namespace

void kzl_Object_obj_armeira_ui_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_armeira_ui_Create_0", 1);
  Call(s_armeiraUiEventInherited, self, other);
}

void kzl_Object_obj_armeira_ui_Draw_73(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_armeira_ui_Draw_73", 1);
  const QJRValue size = TextureSizeIndex();
  const QJRValue pair = VariantPairOfText(self, other, "spr_npc_ui_painel");
  QJRValue sprite(pair[size.asInt32()]), frameIndex(0.0);
  QJRValue x = Global(s_armeiraUiCamX), y = Global(s_armeiraUiCamY);
  QJRValue scale(Equal(size, QJRValue(0.0)) ? 2.0 : 1.0), angle(0.0), colour(kArmeiraUiWhite), alpha(1.0);
  Call(s_armeiraUiDrawSpriteExt, self, other,
       {&sprite, &frameIndex, &x, &y, &scale, &scale, &angle, &colour, &alpha});
}
