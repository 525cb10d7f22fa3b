// The built-ins that make and take AudioBus and effect structs. A value that
// should be an AudioBus is checked here, so a wrong struct is the script's
// error rather than a null bus inside the front end.
#include <vector>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/ArrayResults.h"
#include "Files/Function/Sound/SoundBuiltins.h"
#include "Files/Sound/AudioStructs.h"
#include "Files/Sound/Audio_Interface.h"

namespace {

// The struct, or undefined when none could be made.
void SetStructResult(RValue& result, QJObjectBase* object) {
  FREE_RValue(&result);
  if (object != nullptr)
    RValue_SetObject(&result, object);
  else
    RValue_SetUndefined(&result);
}

AudioBusStruct* BusArgument(RValue* arguments, int index) {
  const RValue& value = arguments[index];
  if (value.Kind() == VALUE_OBJECT && value.pObj != nullptr && value.pObj->m_kind == OBJECT_KIND_AUDIO_BUS)
    return static_cast<AudioBusStruct*>(value.pObj);
  QJError("%s argument %d incorrect type (%s) needs to be an AudioBus", CurrentFunctionName(), index + 1,
          KindName(&value));
  return nullptr;
}

}  // namespace

void F_AudioEmitterGetBus(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  SetStructResult(result, Audio_EmitterGetBus(QJGetInt32(arguments, 0)));
}

void F_AudioEmitterBus(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  const int32_t emitter = QJGetInt32(arguments, 0);
  if (AudioBusStruct* bus = BusArgument(arguments, 1)) Audio_EmitterSetBus(emitter, bus);
}

void F_AudioBusCreate(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetStructResult(result, Audio_BusCreate());
}

void F_AudioEffectCreate(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  if (argumentCount < 1) {
    QJError("audio_effect_create requires at least 1 argument");
    return;
  }
  const int32_t type = QJGetInt32(arguments, 0);
  QJObjectBase* init = nullptr;
  if (argumentCount >= 2) {
    init = QJGetStruct(arguments, 1);
    if (init == nullptr) return;
  }
  SetStructResult(result, Audio_EffectStructCreate(type, init));
}

// Plain numbers, one per emitter routed to the bus.
void F_AudioBusGetEmitters(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  AudioBusStruct* bus = BusArgument(arguments, 0);
  if (bus == nullptr) return;
  const std::vector<int32_t> ids = Audio_BusGetEmitterIds(bus);
  RefDynamicArrayOfRValue* array = NewResultArray(result);
  SizeResultArray(array, int(ids.size()));
  for (size_t i = 0; i < ids.size(); ++i) {
    RValue element;
    RValue_SetReal(&element, double(ids[i]));
    WriteArrayElement(array, int(i), &element);
  }
}

void F_AudioBusClearEmitters(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  if (AudioBusStruct* bus = BusArgument(arguments, 0)) Audio_BusClearEmitters(bus);
}
