// Structs and arrays of structs that info built-ins (room_get_info,
// sprite_get_info, font_get_info) return, written member by member in
// order; every member keeps the default flags.
#pragma once

#include <cstdint>

#include "Files/Code/MethodValues.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Function/Common/ArrayResults.h"

// A struct member writer; every member keeps the default flags.
class InfoStruct {
 public:
  explicit InfoStruct(RValue& holder) {
    FREE_RValue(&holder);
    RValue_SetUndefined(&holder);
    JS_StandardBuiltInObjectConstructor(holder, nullptr, nullptr, 0, nullptr);
    m_object = holder.pObj;
  }
  void Int(const char* key, int32_t value) {
    RValue cell;
    cell.v64 = 0;
    cell.v32 = value;
    cell.flags = 0;
    cell.kind = VALUE_INT32;
    m_object->Add(key, cell, MEMBER_DEFAULT);
  }
  void Number(const char* key, double value) { m_object->Add(key, value, MEMBER_DEFAULT); }
  void Bool(const char* key, bool value) { m_object->Add(key, value, MEMBER_DEFAULT); }
  void Text(const char* key, const char* value) {
    m_object->Add(key, value != nullptr ? value : "", MEMBER_DEFAULT);
  }
  void Ref(const char* key, uint32_t refType, int32_t index) {
    RValue cell;
    RValue_SetRef(&cell, refType, index);
    m_object->Add(key, cell, MEMBER_DEFAULT);
  }
  // Takes over the array value.
  void Array(const char* key, RValue& array) {
    m_object->Add(key, array, MEMBER_DEFAULT);
    FREE_RValue(&array);
  }
  void Undefined(const char* key) {
    RValue cell;
    RValue_SetUndefined(&cell);
    m_object->Add(key, cell, MEMBER_DEFAULT);
  }
  // A counted copy of the value.
  void Value(const char* key, RValue& value) { m_object->Add(key, value, MEMBER_DEFAULT); }
  void Struct(const char* key, RValue& object) {
    m_object->Add(key, object, MEMBER_DEFAULT);
    FREE_RValue(&object);
  }

 private:
  QJObjectBase* m_object;
};

// Appends one struct to the array and returns its writer's holder.
class InfoArray {
 public:
  InfoArray() {
    RValue_SetUndefined(&m_value);
    m_array = NewResultArray(m_value);
  }
  ~InfoArray() { FREE_RValue(&m_value); }
  InfoArray(const InfoArray&) = delete;
  InfoArray& operator=(const InfoArray&) = delete;
  template <typename Fill>
  void AddStruct(Fill fill) {
    RValue element;
    RValue_SetUndefined(&element);
    InfoStruct writer(element);
    fill(writer);
    WriteArrayElement(m_array, m_count++, &element);
    FREE_RValue(&element);
  }
  void Add(RValue& element) {
    WriteArrayElement(m_array, m_count++, &element);
    FREE_RValue(&element);
  }
  RefDynamicArrayOfRValue* Record() { return m_array; }
  RValue& Value() { return m_value; }

 private:
  RValue m_value;
  RefDynamicArrayOfRValue* m_array;
  int m_count = 0;
};
