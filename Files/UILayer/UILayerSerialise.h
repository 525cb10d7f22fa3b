// Member writers for the elements' struct form.
#pragma once

#include <cstdint>

#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RValue.h"
#include "Files/UILayer/FlexPanelStruct.h"

namespace kz::uilayer {

inline void AddReal(QJObjectBase* object, const char* key, float value) {
  // The cast widens exactly and does not round to a short decimal, so 0.1f reaches the struct as
  // 0.10000000149.
  object->Add(key, double(value), MEMBER_DEFAULT);
}
// Going through an RValue keeps the member an int32 instead of a double as in AddReal.
inline void AddInt(QJObjectBase* object, const char* key, int32_t value) {
  RValue number;
  RValue_SetInt32(&number, value);
  object->Add(key, number, MEMBER_DEFAULT);
}
inline void AddRef(QJObjectBase* object, const char* key, uint32_t refType, int32_t index) {
  RValue handle;
  RValue_SetRef(&handle, refType, index);
  object->Add(key, handle, MEMBER_DEFAULT);
}

}  // namespace kz::uilayer
