// Compares two values made by reading JSON, all the way down: kinds, flags,
// payloads bit for bit, string texts, array lengths and room, and each
// struct's class, prototype and member map element by element (so member
// order counts). For checking one reader against another.
#pragma once

#include <cstring>
#include <string>

#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/StructVarsMap.h"

// Empty when a and b are the same, else where they first differ.
inline std::string SameValuesForTest(const RValue& a, const RValue& b, const std::string& path = "") {
  if (a.Kind() != b.Kind()) return path + ": kinds differ";
  if (a.flags != b.flags) return path + ": flags differ";
  switch (a.Kind()) {
    case VALUE_STRING: {
      const char* left = RValue_StringText(&a);
      const char* right = RValue_StringText(&b);
      if ((left == nullptr) != (right == nullptr) || (left != nullptr && std::strcmp(left, right) != 0)) {
        return path + ": texts differ";
      }
      return "";
    }
    case VALUE_ARRAY: {
      const RefDynamicArrayOfRValue* left = a.pRefArray;
      const RefDynamicArrayOfRValue* right = b.pRefArray;
      if (left->m_length != right->m_length || left->m_capacity != right->m_capacity) {
        return path + ": array sizes differ";
      }
      for (int32_t i = 0; i < left->m_length; ++i) {
        std::string difference =
            SameValuesForTest(left->m_Array[i], right->m_Array[i], path + "[" + std::to_string(i) + "]");
        if (!difference.empty()) return difference;
      }
      return "";
    }
    case VALUE_OBJECT: {
      const QJObjectBase* left = a.pObj;
      const QJObjectBase* right = b.pObj;
      if (std::strcmp(left->m_class, right->m_class) != 0 || left->m_pPrototype != right->m_pPrototype ||
          left->m_flags != right->m_flags || left->m_numVars != right->m_numVars) {
        return path + ": structs differ";
      }
      if ((left->m_qjvarsMap == nullptr) != (right->m_qjvarsMap == nullptr))
        return path + ": member maps differ";
      if (left->m_qjvarsMap == nullptr) return "";
      if (left->m_qjvarsMap->capacity() != right->m_qjvarsMap->capacity())
        return path + ": member maps differ";
      for (int i = 0; i < left->m_qjvarsMap->capacity(); ++i) {
        const StructVarsMap::Element& l = left->m_qjvarsMap->ElementAt(i);
        const StructVarsMap::Element& r = right->m_qjvarsMap->ElementAt(i);
        if (l.hash != r.hash || (l.hash != 0 && l.id != r.id)) return path + ": member order differs";
        if (l.hash == 0) continue;
        std::string difference = SameValuesForTest(*l.cell, *r.cell, path + "." + std::to_string(l.id));
        if (!difference.empty()) return difference;
      }
      return "";
    }
    default:
      return a.v64 == b.v64 ? "" : path + ": payloads differ";
  }
}
