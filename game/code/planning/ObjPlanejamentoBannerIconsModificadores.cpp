// obj_planejamento_banner_icons_modificadores: the bottom icon row of a
// character banner, the modifiers the acting player has equipped for the
// banner's period, the good ones before the bad ones, each on the frame of
// its kind. The row's entries are rebuilt in every Draw, so a modifier
// equipped meanwhile shows from the next frame. Up, left from a row's start
// and previous lead to the items row with its last item selected; down past
// the last row, right from the last entry and next to the back button. An
// empty row passes the focus straight on.
#include "Files/Code/GameCodeApi.h"
#include "game/code/planning/BannerIconRows.h"
#include "game/code/slots/Slots.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJMemberName s_modsRowToItems("ir_para_itens"), s_modsRowToBack("ir_para_bt_voltar");

RValue& ModsRowToItems(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  IconRowHandOver(self, other, BannerRow::kModifiers, RowTarget::kItems, RowPick::kLast);
  return ReturnUndefined(result);
}

RValue& ModsRowToBack(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  IconRowHandOver(self, other, BannerRow::kModifiers, RowTarget::kBack, RowPick::kFirst);
  return ReturnUndefined(result);
}

}  // namespace

void kzl_Object_obj_planejamento_banner_icons_modificadores_PreCreate_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_banner_icons_modificadores_PreCreate_0", 1);
  IconRowPreCreate(self, other);
}

void kzl_Object_obj_planejamento_banner_icons_modificadores_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_banner_icons_modificadores_Create_0", 1);
  IconRowCreate(self, other, BannerRow::kModifiers);
  BindOwnMethod(self, s_modsRowToItems, ModsRowToItems);
  BindOwnMethod(self, s_modsRowToBack, ModsRowToBack);
}

void kzl_Object_obj_planejamento_banner_icons_modificadores_Step_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_banner_icons_modificadores_Step_0", 1);
  IconRowStep(self, other, BannerRow::kModifiers);
}

void kzl_Object_obj_planejamento_banner_icons_modificadores_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_banner_icons_modificadores_Draw_0", 1);
  IconRowDraw(self, other, BannerRow::kModifiers);
}
