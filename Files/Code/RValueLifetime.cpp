// Release, copy and assignment of values: the count bookkeeping every store
// of a value goes through.
#include "Files/Code/Collector.h"
#include "Files/Code/CompiledCalls.h"
#include "Files/Code/ContextStack.h"
#include "Files/Code/MethodValues.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"

// Keeps reference counts, array owners and collector notices in step as values are released,
// copied and replaced. Strings and arrays carry counts that a release lowers and a copy raises,
// arrays only while g_fCopyOnWriteEnabled is set; objects have no count here and are reported to
// the collector on copy instead. Replacement runs the release, then the copy, or a collection hint
// when undefined overwrites a collected value.
void FREE_RValue__Pre(RValue* value) {
  switch (value->kind & 31u) {
    case VALUE_STRING:
      if (value->pRefString != nullptr) value->pRefString->dec();
      value->v64 = 0;
      break;
    case VALUE_ARRAY: {
      RefDynamicArrayOfRValue* array = value->pRefArray;
      if (g_fCopyOnWriteEnabled && array != nullptr) {
        --array->m_refCount;
        if (array->m_Owner == 0) array->m_Owner = g_CurrentArrayOwner;
      }
      break;
    }
    case VALUE_PTR:
      if ((value->flags & RVALUE_FLAG_OWNS_POINTEE) && value->ptr != nullptr) {
        delete static_cast<RValueOwnedPointee*>(value->ptr);
      }
      break;
    default:
      break;
  }
}

// Writes the payload alone: kind and flags must already be in the destination.
void COPY_RValue_do__Post(RValue* destination, const RValue* source) {
  destination->v64 = source->v64;
  switch (source->kind & 31u) {
    case VALUE_STRING:
      if (source->pRefString != nullptr) source->pRefString->inc();
      break;
    case VALUE_OBJECT:
      if (source->pObj != nullptr) DeterminePotentialRoot(GetContextStackTop(), source->pObj);
      break;
    case VALUE_ARRAY: {
      RefDynamicArrayOfRValue* array = source->pRefArray;
      if (array != nullptr) {
        if (g_fCopyOnWriteEnabled) {
          ++array->m_refCount;
          if (array->m_Owner == 0) array->m_Owner = g_CurrentArrayOwner;
        }
        DeterminePotentialRoot(GetContextStackTop(), array->m_pOwner);
      }
      break;
    }
    default:
      break;
  }
}

namespace {
// Wider than KindIsReference: an accessor (11) is not counted, yet overwriting one with undefined
// still gives a hint.
bool HoldsCollected(uint32_t kind) {
  uint32_t k = kind & KIND_MASK;
  return k == VALUE_ARRAY || k == VALUE_OBJECT || k == VALUE_ACCESSOR;
}
}  // namespace

void RValue_ReleaseBytes(RValue value) { FREE_RValue__Pre(&value); }

RValue RValue_CopyBytes(RValue source) {
  RValue copy = source;
  COPY_RValue_do__Post(&copy, &source);
  return copy;
}

RValue RValue_ReplaceBytes(RValue old, RValue taken) {
  // The release works on result, so old keeps its pointer for the hint below. An array on both
  // sides may see its count touch zero before the copy raises it; the release frees nothing at
  // zero.
  RValue result = old;
  if (KindIsReference(old.kind)) FREE_RValue__Pre(&result);
  result.kind = taken.kind;
  result.flags = taken.flags;
  if (KindIsReference(taken.kind)) {
    COPY_RValue_do__Post(&result, &taken);
    return result;
  }
  if ((taken.kind & KIND_MASK) == VALUE_UNDEFINED && HoldsCollected(old.kind)) {
    if ((old.kind & KIND_MASK) == VALUE_ARRAY) {
      if (old.pRefArray != nullptr) GCCollectHint(old.pRefArray->m_pOwner);
    } else {
      GCCollectHint(old.pObj);
    }
  }
  result.v64 = taken.v64;
  return result;
}
