/*
 * Turns raw parameter data into script values and stores them as members of the owner object, then
 * reads, lists and writes those members on behalf of the definition's parameters. SetDefaultValues
 * and SetParamNames both end in SetParam, which builds a single value or an array; GetParamVars
 * reads through GetParamVar, which creates a member that is missing. The instance holds no
 * parameter values itself, so without an owner the setters store nothing. The collector reaches
 * the owner through Mark4GC, and PreFree cuts that link.
 */
#include "Files/Effects/EffectInstance.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/CollectorMark.h"
#include "Files/Code/ObjectAccessors.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/SlotTable.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Effects/EffectInfo.h"
#include "Files/Sprite/SpriteTable.h"

namespace {

// The last id given out, not the next one.
int32_t g_lastEffectId = 0;

// One raw element of a parameter as the value scripts see.
void ElementValue(RValue* out, int32_t type, const void* values, int32_t i) {
  // The layout behind values depends on type: packed bytes for numbers and bools, an array of
  // string pointers for samplers. The numbers are copied out with memcpy because a byte block may
  // not be read through a float or int pointer.
  const auto* bytes = static_cast<const uint8_t*>(values);
  switch (type) {
    case kEffectTypeFloat: {
      float number;
      std::memcpy(&number, bytes + size_t(i) * 4, 4);
      RValue_SetReal(out, number);
      return;
    }
    case kEffectTypeInt: {
      int32_t number;
      std::memcpy(&number, bytes + size_t(i) * 4, 4);
      RValue_SetInt32(out, number);
      return;
    }
    case kEffectTypeBool:
      RValue_SetInt32(out, bytes[i] != 0 ? 1 : 0);
      return;
    case kEffectTypeSampler: {
      // The sprite is looked up now and only the resulting number is stored. A null name gives -1.
      const char* name = static_cast<const char* const*>(values)[i];
      RValue_SetInt32(out, name != nullptr ? Sprite_Find(name) : -1);
      return;
    }
    default:
      RValue_SetUndefined(out);
      return;
  }
}

// The owner's member becomes one value or an array of count values.
void StoreElements(QJObjectBase* owner, const char* name, int32_t type, int32_t count, const void* values) {
  RValue value;
  // A count of 0 or less still reads element 0, so callers must pass at least one element. This
  // path has nothing to release, since ElementValue makes only numbers or undefined.
  if (count <= 1) {
    ElementValue(&value, type, values, 0);
    owner->Add(name, value, MEMBER_DEFAULT);
    return;
  }
  RefDynamicArrayOfRValue* array = ARRAY_RefAlloc(count);
  array->m_Owner = g_CurrentArrayOwner;
  if (type != kEffectTypeUnknown)
    for (int32_t i = 0; i < count; ++i) ElementValue(&array->m_Array[i], type, values, i);
  RValue_SetArray(&value, array);
  owner->Add(name, value, MEMBER_DEFAULT);
  FREE_RValue(&value);
}

}  // namespace

int32_t GetNextEffectID() {
  // The limit is tested before adding because signed overflow is undefined.
  g_lastEffectId = g_lastEffectId == INT32_MAX ? 0 : g_lastEffectId + 1;
  return g_lastEffectId;
}

void EffectID_Set(int32_t last) { g_lastEffectId = last; }

EffectInstance::EffectInstance(QJObjectBase* owner, EffectInfo* info)
    : QJObjectBase(0, VALUE_UNSET), m_pOwner(owner), m_pInfo(info), m_id(GetNextEffectID()) {
  // Free and ThreadFree give this slot back; -1 marks an instance without one.
  TakeSlot();
  // IsRValueAnEffect compares this kind before anything is cast to EffectInstance.
  m_kind = OBJECT_KIND_EFFECT_INSTANCE;
  m_class = "FXObject";
}

// When the base class returns false the owner is not reported either. Otherwise it is handed on as
// a reference from this instance, because m_pOwner is a plain pointer and not a script member.
bool EffectInstance::Mark4GC(uint32_t* bitmap, int slotCount) {
  if (!QJObjectBase::Mark4GC(bitmap, slotCount)) return false;
  if (m_pOwner != nullptr) AddGCRefObj(m_pOwner, false, this);
  return true;
}

void EffectInstance::PreFree() {
  // Only the link is dropped; the owner is not freed here.
  m_pOwner = nullptr;
  QJObjectBase::PreFree();
}

void EffectInstance::Free(bool keepMap) {
  PreFree();
  FreeVars(this, keepMap, nullptr);
  if (m_slot != -1) g_slotObjects.releaseSlot(m_slot);
  m_slot = -1;
  delete this;
}

void EffectInstance::ThreadFree(bool keepMap, GCContext* context) {
  FreeVars(this, keepMap, context);
  if (m_slot != -1) g_slotObjects.releaseSlot(m_slot);
  m_slot = -1;
  delete this;
}

// The name is not checked against the definition, unlike in SetParamVar, so a caller can set
// members the definition does not declare.
void EffectInstance::SetParam(const char* name, int32_t type, int32_t count, const void* values) {
  if (name == nullptr || values == nullptr || m_pOwner == nullptr) return;
  StoreElements(m_pOwner, name, type, count, values);
}

void EffectInstance::SetParamNames(const char* name, int32_t count, const char* const* names) {
  SetParam(name, kEffectTypeSampler, count, names);
}

// Parameters without defaults keep their current value. Arrays are stored flat: elements 2 with
// arraysize 3 gives a Total of 6, hence one array of six values.
void EffectInstance::SetDefaultValues() {
  if (m_pOwner == nullptr || m_pInfo == nullptr) return;
  for (const EffectParameterInfo& parameter : m_pInfo->parameters) {
    if (parameter.type == kEffectTypeSampler) {
      std::vector<const char*> names;
      for (const std::string& text : parameter.samplerDefaults) names.push_back(text.c_str());
      if (!names.empty()) SetParamNames(parameter.name.c_str(), int32_t(names.size()), names.data());
      continue;
    }
    // An empty block must be skipped here, since a count of 0 would still make StoreElements read
    // element 0.
    if (!parameter.defaults.empty())
      SetParam(parameter.name.c_str(), parameter.type, parameter.Total(), parameter.defaults.data());
  }
}

RValue* EffectInstance::GetVar(const char* name) const { return GetObjectVar(m_pOwner, name); }

RValue* EffectInstance::GetParamVar(const char* name) {
  // FindParameter returns null for a null name, so that case ends here too.
  if (m_pOwner == nullptr || m_pInfo == nullptr || m_pInfo->FindParameter(name) == nullptr) return nullptr;
  if (RValue* cell = GetVar(name)) return cell;
  RValue undefined;
  RValue_SetUndefined(&undefined);
  return m_pOwner->Add(name, undefined, MEMBER_DEFAULT);
}

bool EffectInstance::GetParamVars(RValue* result) {
  if (m_pOwner == nullptr || m_pInfo == nullptr || m_pInfo->parameters.empty()) return false;
  RValue made;
  RValue_SetUndefined(&made);
  JS_StandardBuiltInObjectConstructor(made, nullptr, nullptr, 0, nullptr);
  QJObjectBase* values = made.pObj;
  values->m_class = "EffectParameterObject";
  // Reading has a side effect: GetParamVar adds each declared member the owner lacks, as
  // undefined.
  for (const EffectParameterInfo& parameter : m_pInfo->parameters) {
    const RValue* cell = GetParamVar(parameter.name.c_str());
    if (cell != nullptr) values->Add(parameter.name.c_str(), *cell, MEMBER_DEFAULT);
  }
  FREE_RValue(result);
  *result = made;
  return true;
}

bool EffectInstance::GetParamNames(RValue* result) const {
  if (m_pOwner == nullptr || m_pInfo == nullptr || m_pInfo->parameters.empty()) return false;
  const auto count = int32_t(m_pInfo->parameters.size());
  RefDynamicArrayOfRValue* array = ARRAY_RefAlloc(count);
  array->m_Owner = g_CurrentArrayOwner;
  for (int32_t i = 0; i < count; ++i)
    QJCreateString(&array->m_Array[i], m_pInfo->parameters[size_t(i)].name.c_str());
  FREE_RValue(result);
  RValue_SetArray(result, array);
  return true;
}

// The value is stored as given, without conversion to the parameter's declared type.
bool EffectInstance::SetParamVar(const char* name, const RValue* value) {
  if (m_pOwner == nullptr || value == nullptr || m_pInfo == nullptr) return false;
  if (m_pInfo->FindParameter(name) == nullptr) return false;
  m_pOwner->Add(name, *value, MEMBER_DEFAULT);
  return true;
}

bool EffectInstance::SetParamVars(QJObjectBase* values) {
  if (m_pOwner == nullptr || m_pInfo == nullptr || values == nullptr || m_pInfo->parameters.empty())
    return false;
  // Walks the definition, not the struct, so undeclared members of values are ignored. Declared
  // ones it lacks keep their value in the owner, and the result is true even when nothing matched.
  for (const EffectParameterInfo& parameter : m_pInfo->parameters) {
    if (const RValue* cell = GetObjectVar(values, parameter.name.c_str()))
      m_pOwner->Add(parameter.name.c_str(), *cell, MEMBER_DEFAULT);
  }
  return true;
}
