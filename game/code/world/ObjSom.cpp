// obj_som, a placeable sound: its Create turns it into a positional entry of
// the director (fixed, or following an instance) and removes the instance.
#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/SoundDirector.h"
#include "game/code/world/SoundRules.h"

using namespace game_code;

namespace {

QJBuiltin s_somInstanceDestroy("instance_destroy");

// These variables are the sound's parameters. Pre-Create gives them defaults and Create reads them
// once, so a change made after Create has no effect on the entry it asked for.
QJMemberName s_somAsset("som_asset");
QJMemberName s_somLoop("som_loop");
QJMemberName s_somPriority("som_priority");
QJMemberName s_somRaioBase("raio_base");
QJMemberName s_somSeguir("seguir_instancia");
QJMemberName s_somLength("lengthdir_len");
QJMemberName s_somDirection("lengthdir_dir");
QJMemberName s_somX("x");
QJMemberName s_somY("y");

// Returns the variable as a local value, so that Create can put its address in an argument array.
QJRValue SomOwn(CInstance* self, QJMemberName& name) { return QJMemberGet(AsObject(self), name.Id()); }

}  // namespace

void kzl_Object_obj_som_PreCreate_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_som_PreCreate_0", 1);
  QJObjectBase* me = AsObject(self);
  // The default sound's name is unbound in the game's data: no sound.
  QJMemberSet(me, s_somAsset.Id(), DjAsset(self, other, "snd_luz"));
  QJMemberSet(me, s_somLoop.Id(), QJRValue(true));
  // With the defaults left as they are, Create takes the fixed branch, looping, with priority 10.
  QJMemberSet(me, s_somPriority.Id(), QJRValue(10.0));
  QJMemberSet(me, s_somRaioBase.Id(), QJRValue(kSoundDefaultRadius));
  // noone is the switch between the two kinds of sound: Create compares this value and nothing
  // else to choose.
  QJMemberSet(me, s_somSeguir.Id(), QJRValue(kNoone));
  QJMemberSet(me, s_somLength.Id(), QJRValue(0.0));
  QJMemberSet(me, s_somDirection.Id(), QJRValue(0.0));
}

void kzl_Object_obj_som_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_som_Create_0", 1);
  QJRValue sound = SomOwn(self, s_somAsset), loop = SomOwn(self, s_somLoop),
           priority = SomOwn(self, s_somPriority);
  QJRValue radius = SomOwn(self, s_somRaioBase), follow = SomOwn(self, s_somSeguir);
  QJRValue ignored;
  if (Equal(follow, QJRValue(kNoone))) {
    QJRValue x = SomOwn(self, s_somX), y = SomOwn(self, s_somY);
    // The arguments go by position, and the order differs from the other branch: the sound is
    // third here but second there. The count passed must match the array, 6 here and 7 below.
    RValue* pointers[] = {&x, &y, &sound, &loop, &priority, &radius};
    kzl_Script_dj_criar_som_fixo(self, other, ignored, 6, pointers);
  } else {
    // Length and direction matter only for a followed instance; the fixed branch never reads them.
    QJRValue length = SomOwn(self, s_somLength), direction = SomOwn(self, s_somDirection);
    RValue* pointers[] = {&follow, &sound, &length, &direction, &loop, &priority, &radius};
    kzl_Script_dj_criar_som_movel(self, other, ignored, 7, pointers);
  }
  frame.Line(2);
  // Without arguments this destroys the calling instance, so it comes last, after its variables
  // have been read and handed over.
  Call(s_somInstanceDestroy, self, other);
}
