// obj_coletavel_piao_fumaca: the spinning top's smoke. It puffs once as the
// top appears and stops on its last frame, invisible; fim_start replays it
// as the final puff, whose last frame destroys the smoke and its top. Its
// top draws it (the object itself is invisible).
#include "Files/Code/GameCodeApi.h"
#include "game/code/attributes/EfeitosTemp.h"
#include "game/code/battle/Battle.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

QJBuiltin s_fumacaExists("instance_exists");
QJBuiltin s_fumacaDestroy("instance_destroy");
QJBuiltin s_fumacaSpriteNumber("sprite_get_number");

QJMemberName s_fumacaX("x");
QJMemberName s_fumacaY("y");
QJMemberName s_fumacaInstPai("inst_pai");
QJMemberName s_fumacaFim("fim");
QJMemberName s_fumacaFimStart("fim_start");
QJMemberName s_fumacaSpriteIndex("sprite_index");
QJMemberName s_fumacaImageIndex("image_index");
QJMemberName s_fumacaImageSpeed("image_speed");
QJMemberName s_fumacaImageAlpha("image_alpha");
QJMemberName s_fumacaSpriteCreate("sprite_peleja_create");
QJMemberName s_fumacaSpriteInit("sprite_peleja_init");
QJMemberName s_fumacaSpriteUpdate("sprite_peleja_update");

// fim_start(): the final puff from frame 0, shown.
RValue& FumacaFimStart(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  // Can also cut into a first puff that is still running: the frame goes back to 0 and, with fim
  // set, this run ends in destruction. Meanwhile the top's Draw reads fim and shows the character.
  QJStackFrame frame("obj_coletavel_piao_fumaca fim_start", 1);
  SelfSet(self, s_fumacaFim, QJRValue(true));
  SelfSet(self, s_fumacaImageSpeed, QJRValue(1.0));
  SelfSet(self, s_fumacaImageAlpha, QJRValue(1.0));
  SelfSet(self, s_fumacaImageIndex, QJRValue(0.0));
  return ReturnUndefined(result);
}

}  // namespace

void kzl_Object_obj_coletavel_piao_fumaca_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_coletavel_piao_fumaca_Create_0", 1);
  QJRValue name("spr_peleja_piaogrande_002");
  QJRValue set = CallGlobal(self, other, s_fumacaSpriteCreate, {&name});
  CallGlobal(self, other, s_fumacaSpriteInit, {&set});
  // The top writes its own id here right after creating the smoke, once this event has run, so the
  // value set here does not overwrite it.
  SelfSet(self, s_fumacaInstPai, QJRValue(kEfeitoTempNoone));
  SelfSet(self, s_fumacaFim, QJRValue(false));
  QJRValue method;
  // The method is made with this smoke as its object, as FumacaFimStart writes to the smoke's own
  // variables through self.
  QJSetScriptRef(&method, FumacaFimStart, AsObject(self));
  SelfSet(self, s_fumacaFimStart, method);
}

void kzl_Object_obj_coletavel_piao_fumaca_Step_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_coletavel_piao_fumaca_Step_0", 1);
  QJRValue top = SelfGet(self, s_fumacaInstPai);
  QJRValue ignored;
  // A top that went away by itself, for example because its character is gone, takes the smoke
  // with it on the smoke's next step.
  if (!Call(s_fumacaExists, self, other, {&top}).asBool()) {
    s_fumacaDestroy.Call(self, other, ignored);
    return;
  }
  frame.Line(3);
  SelfSet(self, s_fumacaX, TargetVariable(top, s_fumacaX));
  SelfSet(self, s_fumacaY, TargetVariable(top, s_fumacaY));
  CallGlobal(self, other, s_fumacaSpriteUpdate);
  frame.Line(5);
  QJRValue sprite = SelfGet(self, s_fumacaSpriteIndex);
  // Frames count from 0, so a sprite of 8 frames ends at 7.
  const double last = Call(s_fumacaSpriteNumber, self, other, {&sprite}).asReal() - 1;
  // Speed 0 marks a puff that is already over. Without that test, a smoke resting on its last
  // frame would go through the ending again at every step.
  if (SelfGet(self, s_fumacaImageIndex).asReal() < last || SelfGet(self, s_fumacaImageSpeed).asReal() == 0)
    return;
  SelfSet(self, s_fumacaImageSpeed, QJRValue(0.0));
  SelfSet(self, s_fumacaImageAlpha, QJRValue(0.0));
  // After the first puff the smoke stays alive, stopped and invisible, so that fim_start can still
  // replay it.
  if (!Truth(SelfGet(self, s_fumacaFim))) return;
  s_fumacaDestroy.Call(self, other, ignored);
  // The code goes on after the smoke's own instance_destroy, and top was read at the start of the
  // step, so the top can still be destroyed here.
  s_fumacaDestroy.Call(self, other, ignored, {&top});
}
