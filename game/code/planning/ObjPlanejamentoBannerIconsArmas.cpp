// obj_planejamento_banner_icons_armas: the top icon row of a character
// banner, the weapons the acting player has equipped for the banner's
// period (the backpack's own array, so a weapon equipped meanwhile shows).
// Up and left from a row's start and previous lead to the banner's back
// button; down past the last row, right from the last weapon and next lead
// to the items row with its first item selected.
#include "Files/Code/GameCodeApi.h"
#include "game/code/planning/BannerIconRows.h"

using namespace game_code;

void kzl_Object_obj_planejamento_banner_icons_armas_PreCreate_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_banner_icons_armas_PreCreate_0", 1);
  IconRowPreCreate(self, other);
}

void kzl_Object_obj_planejamento_banner_icons_armas_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_banner_icons_armas_Create_0", 1);
  IconRowCreate(self, other, BannerRow::kWeapons);
}

void kzl_Object_obj_planejamento_banner_icons_armas_Step_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_banner_icons_armas_Step_0", 1);
  IconRowStep(self, other, BannerRow::kWeapons);
}

void kzl_Object_obj_planejamento_banner_icons_armas_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_banner_icons_armas_Draw_0", 1);
  IconRowDraw(self, other, BannerRow::kWeapons);
}
