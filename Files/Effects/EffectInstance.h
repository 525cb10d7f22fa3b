// An effect instance: the collected object (object kind 22) a script holds
// as an FX value. It pairs a definition with the object that does the work,
// its owner: a filter host for a filter, the struct the constructor script
// built for an effect. The parameters live as the owner's members under the
// parameter names, so the shader binding and the effect's script read them
// directly. Main thread only.
#pragma once

#include <cstdint>

#include "Files/Code/QJObjectBase.h"

struct EffectInfo;

enum : int32_t { OBJECT_KIND_FILTER_HOST = 21, OBJECT_KIND_EFFECT_INSTANCE = 22 };

// The owner's member telling a filter whether it draws its own layer alone
// (non-zero) or everything drawn so far (0).
inline constexpr const char* kSingleLayerVar = "kzAffectsSingleLayerOnly";

class EffectInstance : public QJObjectBase {
 public:
  // Takes the next effect id; the owner and the definition may be null.
  EffectInstance(QJObjectBase* owner, EffectInfo* info);

  bool Mark4GC(uint32_t* bitmap, int slotCount) override;
  void Free(bool keepMap) override;
  void ThreadFree(bool keepMap, GCContext* context) override;
  void PreFree() override;

  // The owner's member `name` becomes `count` raw elements of `type` (32-bit
  // floats, int32s, bytes, sprite names): one value for a count of 1 or
  // less, else a new array. Nothing without an owner or values.
  void SetParam(const char* name, int32_t type, int32_t count, const void* values);
  // A sampler parameter's value from sprite names.
  void SetParamNames(const char* name, int32_t count, const char* const* names);
  // Every parameter of the definition back to its defaults.
  void SetDefaultValues();
  // The owner's member, or null when absent.
  RValue* GetVar(const char* name) const;
  // The owner's member for a declared parameter (made undefined when
  // missing); null for any other name.
  RValue* GetParamVar(const char* name);
  // A new "EffectParameterObject" struct with every parameter's value; false
  // (result untouched) without owner, definition or parameters.
  bool GetParamVars(RValue* result);
  // A new array of the parameter names; false (result untouched) without
  // owner, definition or parameters.
  bool GetParamNames(RValue* result) const;
  // Stores value in a declared parameter; false for any other name.
  bool SetParamVar(const char* name, const RValue* value);
  // Every declared parameter the struct has takes its value.
  bool SetParamVars(QJObjectBase* values);

  QJObjectBase* m_pOwner;
  EffectInfo* m_pInfo;  // not owned: definitions live as long as the program
  int32_t m_id;
  int32_t m_lastStepFrame = -1;
};

// The effect id counter: 1 first, and after 2147483647 comes 0.
int32_t GetNextEffectID();
void EffectID_Set(int32_t last);  // tests
