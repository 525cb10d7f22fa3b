// Calling the script properties of sequence objects the way the property
// machinery does: by name from the class's list, with or without an index.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Files/Sequence/SequenceFactory.h"
#include "Files/Sequence/SequenceProperties.h"
#include "Files/Sequence/TrackEval.h"
#include "Files/Variable/VariableAccess.h"
#include "tests/Files/Code/ValueTestSupport.h"
#include "tests/Files/Sequence/SequenceTestSupport.h"
#include "tests/common/ConsoleCapture.h"

// Fixture that reads and writes script properties through the getters and setters in a class's
// property list. Get is the one path for reads: GetReal, GetNumbers and GetObjects call it and
// unpack what it left in m_result. The reference Get returns is to that shared member, so it holds
// only until the next read.
class PropertyTest : public SequenceTest {
 protected:
  void TearDown() override {
    FREE_RValue(&m_result);
    SequenceTest::TearDown();
  }

  // The property of that name in the list of the object's class.
  static PropListEntry& Prop(SequenceScriptClassId id, const char* name) {
    const SequenceScriptClass& c = SequenceScriptClassOf(id);
    for (int i = 0; i < c.count; ++i) {
      if (std::string(c.properties[i].name) == name) return c.properties[i];
    }
    // A missing name is a non-fatal failure, because a reference must still be returned; the first
    // entry stands in, so the list may not be empty.
    ADD_FAILURE() << c.className << " has no " << name;
    return c.properties[0];
  }

  // Reads the property (ARRAY_INDEX_NO_INDEX: the whole of it).
  const RValue& Get(SequenceScriptClassId id, QJObjectBase* object, const char* name,
                    int64_t index = ARRAY_INDEX_NO_INDEX) {
    // The last result is released before it is overwritten, or an array it held would leak.
    FREE_RValue(&m_result);
    RValue_SetUndefined(&m_result);
    RValue at;
    // A getter finds the index in argument 0; a setter finds it in argument 1, after the value.
    RValue_SetInt64(&at, index);
    CInstance* self = reinterpret_cast<CInstance*>(object);
    Prop(id, name).getter(m_result, self, self, 1, &at);
    return m_result;
  }
  double GetReal(SequenceScriptClassId id, QJObjectBase* object, const char* name) {
    const RValue& value = Get(id, object, name);
    EXPECT_EQ(value.Kind(), uint32_t(VALUE_REAL)) << name;
    return value.val;
  }
  // The numbers of an array result.
  std::vector<double> GetNumbers(SequenceScriptClassId id, QJObjectBase* object, const char* name) {
    const RValue& value = Get(id, object, name);
    std::vector<double> numbers;
    if (value.Kind() != VALUE_ARRAY) {
      ADD_FAILURE() << name << " is not an array";
      return numbers;
    }
    // Elements are taken as reals with no check of their kind.
    for (int i = 0; i < value.pRefArray->m_length; ++i) numbers.push_back(value.pRefArray->m_Array[i].val);
    return numbers;
  }
  // The objects of an array result.
  std::vector<QJObjectBase*> GetObjects(SequenceScriptClassId id, QJObjectBase* object, const char* name) {
    const RValue& value = Get(id, object, name);
    std::vector<QJObjectBase*> objects;
    if (value.Kind() != VALUE_ARRAY) {
      ADD_FAILURE() << name << " is not an array";
      return objects;
    }
    // The pointers are borrowed from the array in m_result, which the next Get releases.
    for (int i = 0; i < value.pRefArray->m_length; ++i) objects.push_back(value.pRefArray->m_Array[i].pObj);
    return objects;
  }
  void Set(SequenceScriptClassId id, QJObjectBase* object, const char* name, const RValue& value,
           int64_t index = ARRAY_INDEX_NO_INDEX) {
    RValue arguments[2];
    arguments[0] = value;
    RValue_SetInt64(&arguments[1], index);
    RValue scratch;
    RValue_SetUndefined(&scratch);
    CInstance* self = reinterpret_cast<CInstance*>(object);
    TRoutine setter = Prop(id, name).setter;
    // A null setter marks a read-only property. The assertion leaves Set only, not the calling
    // test.
    ASSERT_NE(setter, nullptr) << name << " is read-only";
    setter(scratch, self, self, 1, arguments);
    FREE_RValue(&scratch);
  }

  RValue m_result{};
};

inline RValue Obj(QJObjectBase* object) {
  RValue value;
  RValue_SetObject(&value, object);
  return value;
}

// An array value of the elements (the caller frees it).
inline RValue Array(std::vector<RValue> elements) {
  RefDynamicArrayOfRValue* array = ARRAY_RefAlloc(int32_t(elements.size()));
  for (size_t i = 0; i < elements.size(); ++i) array->m_Array[i] = elements[i];
  RValue value;
  RValue_SetArray(&value, array);
  return value;
}

inline RValue Text(const char* text) {
  RValue value;
  // Gives the value a defined kind before the string is written into it.
  RValue_SetUndefined(&value);
  QJCreateString(&value, text);
  return value;
}

// Wrapping the list in a call lets it stand inside EXPECT_EQ, where the commas of a bare braced
// list would split the macro's arguments.
inline std::vector<QJObjectBase*> Objects(std::initializer_list<QJObjectBase*> list) { return list; }
