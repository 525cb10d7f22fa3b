// Reads arbitrary text as JSON into script values, strict and lenient, then
// writes what was read back to text. Everything made is freed after each
// input so memory stays flat however long the fuzzer runs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Files/Code/GCArrayThing.h"
#include "Files/Code/GCObjectContainer.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/SlotTable.h"
#include "Files/Code/StructVarsMap.h"
#include "Files/Json/JsonDecode.h"
#include "Files/Json/JsonEncode.h"

namespace {

// The container of global objects: made before anything else, so the shared
// prototypes made on first use are recorded as global objects.
void EnsureGlobalObjects() {
  if (g_pGCObjectContainer == nullptr) g_pGCObjectContainer = new GCObjectContainer();
}

// Stands in for a full collection: frees every object that neither is a
// global object nor hangs off one (through members and prototypes), members
// first, then the objects.
void FreeEverythingMade() {
  const int capacity = g_slotObjects.capacity();
  std::vector<char> kept(static_cast<size_t>(capacity), 0);
  std::vector<QJObjectBase*> work;
  auto keep = [&](QJObjectBase* object) {
    if (object == nullptr || object->m_slot < 0 || object->m_slot >= capacity || kept[object->m_slot]) return;
    kept[object->m_slot] = 1;
    work.push_back(object);
  };
  auto keepValue = [&](const RValue* value) {
    const uint32_t kind = value->Kind();
    if (kind == VALUE_OBJECT || kind == VALUE_ACCESSOR) keep(value->pObj);
  };
  for (int slot = 0; slot < capacity; ++slot) {
    QJObjectBase* object = g_slotObjects.at(slot);
    if (object != nullptr && (object == g_pGCObjectContainer || g_pGCObjectContainer->Contains(object))) keep(object);
  }
  while (!work.empty()) {
    QJObjectBase* object = work.back();
    work.pop_back();
    keep(object->m_pPrototype);
    if (object->m_qjvarsMap != nullptr) {
      for (int i = 0; i < object->m_qjvarsMap->capacity(); ++i) {
        const StructVarsMap::Element& element = object->m_qjvarsMap->ElementAt(i);
        if (element.hash != 0) keepValue(element.cell);
      }
    }
    if (object->m_qjvars != nullptr) {
      for (uint32_t i = 0; i < object->m_varsCapacity; ++i) keepValue(&object->m_qjvars[i]);
    }
  }
  std::vector<QJObjectBase*> dead;
  for (int slot = 0; slot < capacity; ++slot) {
    QJObjectBase* object = g_slotObjects.at(slot);
    if (object != nullptr && !kept[slot]) dead.push_back(object);
  }
  for (QJObjectBase* object : dead) {
    if (object->m_kind == OBJECT_KIND_ARRAY_HOLDER) {
      RefDynamicArrayOfRValue* array = static_cast<GCArrayThing*>(object)->m_pArray;
      for (int32_t i = 0; i < array->m_length; ++i) {
        FREE_RValue(&array->m_Array[i]);
        RValue_SetUndefined(&array->m_Array[i]);
      }
    }
    QJObjectBase::FreeVars(object, true, nullptr);
  }
  for (QJObjectBase* object : dead) QJObjectBase::Free(object, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  EnsureGlobalObjects();
  g_strictJsonHandling = (data[0] & 1) != 0;
  g_JSONKeepStrings = (data[0] & 2) != 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  RValue value;
  if (JsonParse(&value, text.c_str())) {
    char* written = JSON_RValue(&value, (data[0] & 4) != 0);
    QJFree(written);
  }
  FREE_RValue(&value);
  FreeEverythingMade();
  return 0;
}
