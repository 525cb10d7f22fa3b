// obj_pai_ui: the parent of popups. While a popup is open the global
// in_popup_ui is set (the general controller folds it into in_pause_any);
// each popup opens with a close button in front of it at the camera's
// centre. The flag is one flag, not a count: destroying any popup that
// resumes the game clears it, even with another popup still open.
#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJBuiltin s_paiUiAssetGetIndex("asset_get_index");
QJBuiltin s_paiUiInstanceCreateDepth("instance_create_depth");

QJMemberName s_paiUiCamX("cam_x");
QJMemberName s_paiUiCamY("cam_y");
QJMemberName s_paiUiDepth("depth");
QJMemberName s_paiUiCloseButton("close_button");
QJMemberName s_paiUiInPopup("in_popup_ui");
QJMemberName s_paiUiResume("resume_game_on_destroy");

// How far in front of its popup the close button stands.
constexpr double kPaiUiCloseButtonInFront = 100;

}  // namespace

void kzl_Object_obj_pai_ui_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_pai_ui_Create_0", 1);
  QJObjectBase* me = AsObject(self);
  QJRValue name("obj_npc_ui_botao_fechar");
  QJRValue object = Call(s_paiUiAssetGetIndex, self, other, {&name});
  QJRValue x = Global(s_paiUiCamX), y = Global(s_paiUiCamY);
  QJRValue depth(QJMemberGet(me, s_paiUiDepth.Id()).asReal() - kPaiUiCloseButtonInFront);
  QJMemberSet(me, s_paiUiCloseButton.Id(),
              Call(s_paiUiInstanceCreateDepth, self, other, {&x, &y, &depth, &object}));
  frame.Line(2);
  SetGlobal(s_paiUiInPopup, QJRValue(true));
  QJMemberSet(me, s_paiUiResume.Id(), QJRValue(true));
}

void kzl_Object_obj_pai_ui_Destroy_0(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_Object_obj_pai_ui_Destroy_0", 1);
  if (QJMemberGet(AsObject(self), s_paiUiResume.Id()).asBool()) SetGlobal(s_paiUiInPopup, QJRValue(false));
}
