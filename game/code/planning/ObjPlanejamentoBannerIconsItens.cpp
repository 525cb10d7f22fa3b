// obj_planejamento_banner_icons_itens: the middle icon row of a character
// banner, the passive items the acting player has equipped for the
// banner's period, in straight rows. Up and previous lead to the weapons
// row with its last weapon selected, left from a row's start to the back
// button, and down, right from the last item and next to the modifiers row
// with its first entry selected. An empty row passes the focus straight on.
#include "Files/Code/GameCodeApi.h"
#include "game/code/planning/BannerIconRows.h"
#include "game/code/slots/Slots.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJMemberName s_itensRowToWeapons("ir_para_armas"), s_itensRowToModifiers("ir_para_midificadores");

RValue& ItensRowToWeapons(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  IconRowHandOver(self, other, BannerRow::kItems, RowTarget::kWeapons, RowPick::kLast);
  return ReturnUndefined(result);
}

RValue& ItensRowToModifiers(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  IconRowHandOver(self, other, BannerRow::kItems, RowTarget::kModifiers, RowPick::kFirst);
  return ReturnUndefined(result);
}

}  // namespace

void kzl_Object_obj_planejamento_banner_icons_itens_PreCreate_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_banner_icons_itens_PreCreate_0", 1);
  IconRowPreCreate(self, other);
}

void kzl_Object_obj_planejamento_banner_icons_itens_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_banner_icons_itens_Create_0", 1);
  IconRowCreate(self, other, BannerRow::kItems);
  BindOwnMethod(self, s_itensRowToWeapons, ItensRowToWeapons);
  BindOwnMethod(self, s_itensRowToModifiers, ItensRowToModifiers);
}

void kzl_Object_obj_planejamento_banner_icons_itens_Step_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_banner_icons_itens_Step_0", 1);
  IconRowStep(self, other, BannerRow::kItems);
}

void kzl_Object_obj_planejamento_banner_icons_itens_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_banner_icons_itens_Draw_0", 1);
  IconRowDraw(self, other, BannerRow::kItems);
}
