// obj_controle_geral, the general controller: it loads the save, plays the
// boot video and then goes to room 9, and keeps in_pause_any, the union of
// the pause flags, every step.
#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "game/code/system/SaveFile.h"

using namespace game_code;

namespace {

constexpr double kRoomAfterBoot = 9;
constexpr char kBootVideo[] = "boot_intro.mp4";

QJBuiltin s_controleRoomGoto("room_goto");

QJMemberName s_inPauseAny("in_pause_any");
QJMemberName s_inScreenPause("in_screen_pause");
QJMemberName s_inPopupUi("in_popup_ui");
QJMemberName s_inRidizadoGet("in_ridizado_get");
QJMemberName s_cutscenePlay("cutscene_play");

// The boot video's end action, bound to the controller.
RValue& GoToRoomAfterBoot(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("obj_controle_geral boot end", 1);
  QJRValue room(kRoomAfterBoot);
  Call(s_controleRoomGoto, self, other, {&room});
  return ReturnUndefined(result);
}

}  // namespace

void kzl_Object_obj_controle_geral_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_controle_geral_Create_0", 1);
  SetGlobal(s_inPauseAny, QJRValue(false));
  SetGlobal(s_inScreenPause, QJRValue(false));
  SetGlobal(s_inPopupUi, QJRValue(false));
  SetGlobal(s_inRidizadoGet, QJRValue(false));
  // A stored save is the player's progress: load it before anything uses
  // the values it holds (a first start has none and keeps the defaults).
  frame.Line(2);
  LoadSaveAtBoot(self, other);
  frame.Line(3);
  QJRValue endAction;
  QJSetScriptRef(&endAction, GoToRoomAfterBoot, AsObject(self));
  QJRValue video(kBootVideo);
  CallGlobal(self, other, s_cutscenePlay, {&video, &endAction});
}

void kzl_Object_obj_controle_geral_Step_0(CInstance*, CInstance*) {
  QJStackFrame frame("kzl_Object_obj_controle_geral_Step_0", 1);
  const bool paused =
      Global(s_inScreenPause).asBool() || Global(s_inPopupUi).asBool() || Global(s_inRidizadoGet).asBool();
  SetGlobal(s_inPauseAny, QJRValue(paused));
}
