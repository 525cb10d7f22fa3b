#include "Files/Code/GCArrayThing.h"

#include <cstring>

#include "Files/Base/GCContext.h"
#include "Files/Code/CollectorMark.h"
#include "Files/Code/CollectorPrefetch.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/RefArray.h"

// The holder's block size is what the object header takes anyway.
static_assert(sizeof(GCArrayThing) <= 256,
              "the record and the small array's elements fit the holder's block");

GCArrayThing::GCArrayThing() : QJObjectBase(0, VALUE_UNSET) {
  m_pArray = &m_record;
  m_record.m_pOwner = this;
  std::memset(static_cast<void*>(m_inline), 0, sizeof(m_inline));
  TakeSlot();
  m_kind = OBJECT_KIND_ARRAY_HOLDER;
}

GCArrayThing::~GCArrayThing() {
  if (m_pArray == nullptr) return;
  for (int32_t i = 0; i < m_pArray->m_length; ++i) {
    FREE_RValue(&m_pArray->m_Array[i]);
    RValue_SetUndefined(&m_pArray->m_Array[i]);
  }
  if (!ARRAY_StorageInHolder(m_pArray)) QJFree(m_pArray->m_Array);
  m_pArray = nullptr;
}

namespace {
// Elements one queue entry marks: bounds the work between two clock readings
// of a sliced marking whatever the array's length.
constexpr int32_t kElementsPerMarkEntry = 1024;
}  // namespace

bool GCArrayThing::Mark4GC(uint32_t* bitmap, int slotCount) {
  if (!QJObjectBase::Mark4GC(bitmap, slotCount)) return false;
  MarkElementsFrom(0);
  return true;
}

void GCArrayThing::MarkElementsFrom(int32_t first) {
  // The length is read anew: the array may have changed since the last chunk.
  if (m_pArray == nullptr || first >= m_pArray->m_length) return;
  const int32_t end =
      m_pArray->m_length - first > kElementsPerMarkEntry ? first + kElementsPerMarkEntry : m_pArray->m_length;
  // Queuing reads each element's target header: ask for it a few ahead.
  constexpr int32_t kPrefetchAhead = 8;
  for (int32_t i = first; i < end; ++i) {
    if (i + kPrefetchAhead < end) GC_PrefetchValueTarget(&m_pArray->m_Array[i + kPrefetchAhead]);
    AddGCRefRValue(&m_pArray->m_Array[i], this);
  }
  if (end < m_pArray->m_length) GC_QueueArrayRest(this, end);
}

void GCArrayThing::Free(bool keepMap) {
  FreeVars(this, keepMap, nullptr);
  delete this;
}

void GCArrayThing::ThreadFree(bool keepMap, GCContext* context) {
  FreeVars(this, keepMap, context);
  if (context == nullptr) {
    delete this;
    return;
  }
  for (int32_t i = 0; m_pArray != nullptr && i < m_pArray->m_length; ++i) {
    RValue* element = &m_pArray->m_Array[i];
    const uint32_t kind = element->Kind();
    if (kind == VALUE_STRING || kind == VALUE_ARRAY) {
      // The cell belongs to the storage, which lives until the holder is
      // deleted after the main thread has dropped these references.
      context->AddRValToDecRef(element, false);
    } else {
      FREE_RValue(element);
      RValue_SetUndefined(element);
    }
  }
  if (m_pArray != nullptr) m_pArray->m_length = 0;
  context->AddArrayToFree(this);
}

bool ARRAY_StorageInHolder(const RefDynamicArrayOfRValue* array) {
  return array->m_Array != nullptr && array->m_pOwner != nullptr &&
         array->m_Array == static_cast<const GCArrayThing*>(array->m_pOwner)->m_inline;
}

int Array_GetRef(RefDynamicArrayOfRValue* array) { return static_cast<int>(array->m_refCount); }

int Array_IncRef(RefDynamicArrayOfRValue* array) {
  if (g_fCopyOnWriteEnabled) ++array->m_refCount;
  return static_cast<int>(array->m_refCount);
}

int Array_DecRef(RefDynamicArrayOfRValue* array) {
  if (g_fCopyOnWriteEnabled) --array->m_refCount;
  return static_cast<int>(array->m_refCount);
}

void Array_SetOwner(RefDynamicArrayOfRValue* array) {
  if (g_fCopyOnWriteEnabled && array->m_Owner == 0) array->m_Owner = g_CurrentArrayOwner;
}

int64_t Array_GetOwner(RefDynamicArrayOfRValue* array) { return array->m_Owner; }

int Array_GetLength(RefDynamicArrayOfRValue* array) { return array->m_length; }

RValue* Array_GetEntry(RefDynamicArrayOfRValue* array, int index) { return &array->m_Array[index]; }
