// The on-screen joystick's drag events over synthetic event data: each step
// picks an event (start, dragging, end, room end), which keys its map holds
// and their values (numbers, NaN, infinities, texts, reused touch ids), and
// the pause and character flags. The joystick never raises, stays six
// numbers, is idle exactly when no drag drives it, and its knob never leaves
// the radius while dragging.
#include <cmath>
#include <cstdlib>

#include "Files/Code/CodeUnit.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Function/Variables/BuiltInVariableRoutines.h"
#include "Files/Input/Gestures.h"
#include "Files/Runner/Startup.h"
#include "Files/Variable/BuiltInVariables.h"
#include "Files/Variable/GlobalVariables.h"
#include "fuzz/function/BuiltinFuzzInput.h"
#include "game/code/system/CodeValues.h"

RValue& kzl_GlobalScript_scr_virtual_joystick(CInstance* self, CInstance* other, RValue& result, int argc,
                                              RValue** args);
void kzl_Object_obj_virtual_joystick_Other_5(CInstance* self, CInstance* other);
void kzl_Object_obj_virtual_joystick_Gesture_66(CInstance* self, CInstance* other);
void kzl_Object_obj_virtual_joystick_Gesture_67(CInstance* self, CInstance* other);
void kzl_Object_obj_virtual_joystick_Gesture_68(CInstance* self, CInstance* other);

namespace {

QJBuiltin s_fuzzMapCreate("ds_map_create");
QJBuiltin s_fuzzMapDestroy("ds_map_destroy");
QJBuiltin s_fuzzMapAdd("ds_map_add");
QJMemberName s_fuzzJoystick("virtual_joystick");
QJMemberName s_fuzzDragging("virtual_joystick_dragging");
QJMemberName s_fuzzPause("in_pause_any");
QJMemberName s_fuzzNpc("interacting_with_npc");

// Runs once per process, from the static in the entry point, so the globals it creates carry over
// from one input to the next.
bool Setup() {
  EnsureTestObjectContainer();
  InitKZLFunctions();
  INITIALIZE_Variable_BuiltIn();  // event_data
  InitBuiltInVariableRoutines();
  Variable_CreateGlobalObject(nullptr);
  // Reports the global object as a root, so the sweep that ends each input keeps it and what it
  // holds.
  GC_AddDynamicRootSource([]() -> QJObjectBase* { return g_pGlobal; });
  return true;
}

// One byte picks the kind and the chosen case reads what it needs. Remainders 4 and 5 both reach
// the default, so plain numbers have two of the six chances.
QJRValue FieldValue(Input& input) {
  switch (input.Byte() % 6) {
    case 0:
      return QJRValue(double(input.Byte() % 4));  // a few touch ids, reused
    case 1:
      return QJRValue(std::nan(""));
    case 2:
      return QJRValue(input.Byte() % 2 ? HUGE_VAL : -HUGE_VAL);
    case 3:
      return QJRValue(input.Text().c_str());
    default:
      return QJRValue(input.Number());
  }
}

// Length and kinds are tested first, because the later reads index the cells and take them as
// numbers.
void Check() {
  const QJRValue joystick = game_code::Global(s_fuzzJoystick);
  if (game_code::Length(joystick) != 6) std::abort();
  for (int i = 0; i < 6; ++i) {
    const RValue& cell = joystick.pRefArray->m_Array[i];
    if (cell.Kind() != VALUE_REAL && cell.Kind() != VALUE_INT32) std::abort();
  }
  const double touch = QJRValue(joystick[0]).asReal();
  const bool dragging = game_code::Global(s_fuzzDragging).asBool();
  // Cell 0 holds -1 when idle, and the flag must agree with it. A NaN there differs from -1, so it
  // counts as dragging.
  if (dragging != (touch != -1)) std::abort();
  if (!dragging) return;
  const double dx = QJRValue(joystick[1]).asReal() - QJRValue(joystick[3]).asReal();
  const double dy = QJRValue(joystick[2]).asReal() - QJRValue(joystick[4]).asReal();
  // Written as a negated <= so that a NaN distance aborts too; a plain > would let it pass.
  // Offsets of 30 and 40 give 50 and abort.
  if (!(std::hypot(dx, dy) <= 48.001)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  if (!ready) return 0;
  {
    // The block ends before the sweep, so the locals holding the instance are gone by then.
    Input input(data, size);
    QJRValue self;
    QJSetInstance(&self);
    CInstance* instance = AsInstance(self.pObj);
    QJRValue ignored;
    kzl_GlobalScript_scr_virtual_joystick(instance, instance, ignored, 0, nullptr);
    // The size doesn't change in the loop, so an input with any bytes takes all 16 steps and an
    // empty one takes none.
    for (int step = 0; step < 16 && size > 0; ++step) {
      // The low two bits pick the event, 0x10 the pause and 0x20 the character flag: 0x12 is
      // Gesture_68 while paused.
      const uint8_t choice = input.Byte();
      game_code::SetGlobal(s_fuzzPause, QJRValue((choice & 0x10) != 0));
      game_code::SetGlobal(s_fuzzNpc, QJRValue((choice & 0x20) != 0));
      QJRValue map = game_code::Call(s_fuzzMapCreate, instance, instance);
      const uint8_t present = input.Byte();
      const char* const keys[] = {"touch", "guiposX", "guiposY"};
      for (int k = 0; k < 3; ++k) {
        // Bit k stands for keys[k], so 5 adds touch and guiposY without guiposX. A skipped key
        // takes no value bytes from the input.
        if ((present >> k & 1) == 0) continue;  // a missing key
        QJRValue key(keys[k]);
        QJRValue value = FieldValue(input);
        game_code::Call(s_fuzzMapAdd, instance, instance, {&map, &key, &value});
      }
      g_EventData = map.asInt32();
      switch (choice % 4) {
        case 0:
          kzl_Object_obj_virtual_joystick_Gesture_66(instance, instance);
          break;
        case 1:
          kzl_Object_obj_virtual_joystick_Gesture_67(instance, instance);
          break;
        case 2:
          kzl_Object_obj_virtual_joystick_Gesture_68(instance, instance);
          break;
        default:
          kzl_Object_obj_virtual_joystick_Other_5(instance, instance);
      }
      // Cleared before the map is destroyed, so the event data never names a map that is gone.
      g_EventData = -1;
      game_code::Call(s_fuzzMapDestroy, instance, instance, {&map});
      // Checked after every event, so an abort points at the step that broke the rule.
      Check();
    }
  }
  SweepUnreachableForTest();
  return 0;
}
