// The fx built-ins: effects made by name, their parameters and single-layer
// flag, and the effect a room layer carries.
#include "Files/Code/ArgReaders.h"
#include "Files/Code/ArrayBuild.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptError.h"
#include "Files/Effects/EffectInstance.h"
#include "Files/Effects/EffectsManager.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Function/Layer/LayerArguments.h"
#include "Files/Function/Resource/ResourceHandlers.h"
#include "Files/Instance/Room.h"
#include "Files/Room/LayerRecords.h"

namespace {

// The kind of object is checked before the cast; anything that is not an effect gives null and
// raises nothing.
EffectInstance* EffectArgument(RValue* arguments, int index) {
  if (!EffectsManager::IsRValueAnEffect(&arguments[index])) return nullptr;
  return static_cast<EffectInstance*>(arguments[index].pObj);
}

// The FX object of the first argument; null after raising `message`.
EffectInstance* RequireEffect(RValue* arguments, const char* name, const char* message) {
  EffectInstance* effect = EffectArgument(arguments, 0);
  if (effect == nullptr) QJError("%s() - %s", name, message);
  return effect;
}

constexpr const char* kOnlyParameter = "parameter should be an FX object";
constexpr const char* kFirstParameter = "first parameter should be an FX object";

// The result is released and made undefined first, so that the copy lands on an empty value. The
// source must not lie inside the result, because it would be gone before it is copied.
void SetValueResult(RValue& result, const RValue* value) {
  FREE_RValue(&result);
  RValue_SetUndefined(&result);
  COPY_RValue(&result, value);
}

}  // namespace

// Answers the new effect object. If no instance can be made for the name, the result stays -1 and
// no error is raised here.
void F_FXCreate(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1);
  if (!CountNamedIs(argumentCount, 1, "fx_create")) return;
  EffectInstance* effect = Effects_Manager().CreateNewEffectInstance(QJGetString(arguments, 0), false);
  if (effect == nullptr) return;
  FREE_RValue(&result);
  RValue_SetObject(&result, effect);
}

void F_FXGetName(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1);
  if (!CountNamedIs(argumentCount, 1, "fx_get_name")) return;
  EffectInstance* effect = RequireEffect(arguments, "fx_get_name", kOnlyParameter);
  // An effect can lack its info record, and then has no name to give: the answer is -1 without an
  // error.
  if (effect == nullptr || effect->m_pInfo == nullptr) return;
  FREE_RValue(&result);
  QJCreateString(&result, effect->m_pInfo->name.c_str());
}

void F_FXGetParameterNames(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1);
  if (!CountNamedIs(argumentCount, 1, "fx_get_parameter_names")) return;
  EffectInstance* effect = RequireEffect(arguments, "fx_get_parameter_names", kOnlyParameter);
  // The effect writes its answer straight into the result, replacing the -1.
  if (effect != nullptr) effect->GetParamNames(&result);
}

void F_FXGetParameter(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1);
  if (!CountNamedIs(argumentCount, 2, "fx_get_parameter")) return;
  EffectInstance* effect = RequireEffect(arguments, "fx_get_parameter", kFirstParameter);
  if (effect == nullptr) return;
  // An unknown parameter gives null and leaves -1, so a script can't tell it from a parameter
  // whose value is -1.
  const RValue* value = effect->GetParamVar(QJGetString(arguments, 1));
  if (value != nullptr) SetValueResult(result, value);
}

void F_FXGetParameters(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1);
  if (!CountNamedIs(argumentCount, 1, "fx_get_parameters")) return;
  EffectInstance* effect = RequireEffect(arguments, "fx_get_parameters", kOnlyParameter);
  if (effect != nullptr) effect->GetParamVars(&result);
}

// Answers 1 or 0. An effect without the variable counts as 0, the same as one where it is false.
void F_FXGetSingleLayer(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, 0);
  if (!CountNamedIs(argumentCount, 1, "fx_get_single_layer")) return;
  EffectInstance* effect = RequireEffect(arguments, "fx_get_single_layer", kOnlyParameter);
  if (effect == nullptr) return;
  RValue* flag = effect->GetVar(kSingleLayerVar);
  if (flag != nullptr && QJGetBool(flag, 0)) SetRealResult(result, 1);
}

// Sets one parameter from one or more values; the result is -1 even when it succeeds.
void F_FXSetParameter(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1);
  if (argumentCount < 3) {
    QJError("fx_set_parameter() - wrong number of arguments");
    return;
  }
  EffectInstance* effect = RequireEffect(arguments, "fx_set_parameter", kFirstParameter);
  if (effect == nullptr) return;
  const char* name = QJGetString(arguments, 1);
  // A single value is passed on as it is, so it may already be an array.
  if (argumentCount == 3) {
    effect->SetParamVar(name, &arguments[2]);
    return;
  }
  RValue values;
  CreateArray(&values, 0);
  // Loose values are gathered into one array, starting after the effect and the name: values 1, 0,
  // 0, 1 in arguments 2 to 5 become [1, 0, 0, 1].
  for (int i = 2; i < argumentCount; ++i) AddRValueToArray(&values, &arguments[i]);
  effect->SetParamVar(name, &values);
  // The temporary array is released here, so SetParamVar has to take what it needs during the
  // call.
  FREE_RValue(&values);
}

void F_FXSetParameters(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1);
  if (!CountNamedIs(argumentCount, 2, "fx_set_parameters")) return;
  EffectInstance* effect = RequireEffect(arguments, "fx_set_parameters", kFirstParameter);
  if (effect == nullptr) return;
  // The kind alone is not enough, since an object value can hold null and the pointer is handed
  // straight to the effect.
  if (arguments[1].Kind() != VALUE_OBJECT || arguments[1].pObj == nullptr) {
    QJError("fx_set_parameters() - second parameter should be a parameter struct");
    return;
  }
  effect->SetParamVars(arguments[1].pObj);
}

void F_FXSetSingleLayer(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1);
  if (!CountNamedIs(argumentCount, 2, "fx_set_single_layer")) return;
  EffectInstance* effect = RequireEffect(arguments, "fx_set_single_layer", kFirstParameter);
  if (effect == nullptr) return;
  // SetParam reads raw data described by a type and a count, so the flag is narrowed to one byte
  // of 0 or 1. That byte lives until this function returns.
  const uint8_t flag = QJGetBool(arguments, 1) ? 1 : 0;
  effect->SetParam(kSingleLayerVar, kEffectTypeBool, 1, &flag);
}

void F_LayerSetFX(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1);
  if (!CountNamedIs(argumentCount, 2, "layer_set_fx")) return;
  // The effect is checked before the layer is looked up, so a bad second argument leaves the layer
  // and the room untouched.
  if (!EffectsManager::IsRValueAnEffect(&arguments[1])) {
    QJError("layer_set_fx() - second parameter should be an FX object");
    return;
  }
  // The room is kept in a local so that the layer lookup and the registration below use the same
  // one.
  CRoom* room = LayerTargetRoom();
  CLayer* layer = LayerArgument(room, arguments, 0);
  if (layer == nullptr) return;
  layer->SetEffect(&arguments[1]);
  // The room keeps its own list of layers with effects. It has to change together with the layer's
  // effect; layer_clear_fx undoes both.
  room->AddEffectLayerID(layer->m_id);
}

void F_LayerGetFX(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1);
  if (!CountNamedIs(argumentCount, 1, "layer_get_fx")) return;
  CLayer* layer = LayerArgument(LayerTargetRoom(), arguments, 0);
  // A layer without an effect holds some other value here, such as the undefined that
  // layer_clear_fx stores, and answers -1.
  if (layer != nullptr && EffectsManager::IsRValueAnEffect(&layer->m_effect))
    SetValueResult(result, &layer->m_effect);
}

void F_LayerClearFX(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1);
  if (!CountNamedIs(argumentCount, 1, "layer_clear_fx")) return;
  CRoom* room = LayerTargetRoom();
  CLayer* layer = LayerArgument(room, arguments, 0);
  if (layer == nullptr) return;
  // There is no separate clear call: an undefined value in place of the effect means none.
  RValue undefined;
  RValue_SetUndefined(&undefined);
  layer->SetEffect(&undefined);
  room->RemoveEffectLayerID(layer->m_id);
}

void F_LayerEnableFX(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1);
  if (!CountNamedIs(argumentCount, 2, "layer_enable_fx")) return;
  CLayer* layer = LayerArgument(LayerTargetRoom(), arguments, 0);
  // The effects step copies the request, so drawing changes from the next step.
  if (layer != nullptr) layer->m_effectEnabledRequested = QJGetBool(arguments, 1);
}

void F_LayerFXIsEnabled(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  // The default is 1, so a layer that can't be found is reported as enabled.
  SetRealResult(result, 1);
  if (!CountNamedIs(argumentCount, 1, "layer_fx_is_enabled")) return;
  CLayer* layer = LayerArgument(LayerTargetRoom(), arguments, 0);
  // Reads the state in force, not the requested one. Right after layer_enable_fx this still gives
  // the old answer until the effects step has copied the request.
  if (layer != nullptr) SetRealResult(result, layer->m_effectEnabled ? 1 : 0);
}
