/*
 * Objects that point at another object and yield it through a ref property, which reads undefined
 * once the pointer is cleared or the target is being swept. The link has two sides, m_pRef here
 * and a registration with the target, and WeakRef_Create sets up both.
 */
#include "Files/Code/WeakRef.h"

#include "Files/Code/ArrayAccess.h"
#include "Files/Code/Collector.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/SharedPrototypes.h"
#include "Files/Variable/VariableAccess.h"

CWeakRef::CWeakRef() : QJObjectBase(0, VALUE_UNSET) {
  TakeSlot();
  m_kind = OBJECT_KIND_WEAKREF;
  RValue self;
  RValue_SetObject(&self, this);
  JS_GenericObjectConstructor(self, nullptr, nullptr, 0, nullptr);
  m_class = "WeakRef";
  SetProperty("ref", false, WeakRef_prop_GetRef, nullptr, 0);
}

// Drops the registration with a former target but makes none with the new one: the caller must
// follow with AddWeakReference.
void CWeakRef::SetReference(QJObjectBase* target) {
  if (m_pRef != nullptr && m_pRef != target) m_pRef->DetachWeakReference(this);
  m_pRef = target;
}

// Clears only this side, with no call back into the object.
void CWeakRef::DetachReference(QJObjectBase* object) {
  if (object != m_pRef) {
    QJError("internal error: _pRef == pWeakRef");
    return;
  }
  m_pRef = nullptr;
}

// During a sweep m_pRef may still hold the address, so readers go through here.
QJObjectBase* CWeakRef::Target() const { return GC_IsBeingSwept(m_pRef) ? nullptr : m_pRef; }

void CWeakRef::PreFree() {
  if (m_pRef != nullptr) {
    // Must precede the base PreFree; clearing m_pRef makes a repeated call skip the detach.
    m_pRef->DetachWeakReference(this);
    m_pRef = nullptr;
  }
  QJObjectBase::PreFree();
}

void CWeakRef::Free(bool keepMap) {
  PreFree();
  FreeVars(this, keepMap, nullptr);
  delete this;
}

void CWeakRef::ThreadFree(bool keepMap, GCContext* context) {
  FreeVars(this, keepMap, context);
  delete this;
}

void WeakRef_prop_GetRef(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  // Null arguments count as no index.
  if (arguments != nullptr && arguments[0].v64 != static_cast<int64_t>(ARRAY_INDEX_NO_INDEX)) {
    QJError("trying to index a property which is not an array");
    return;
  }
  auto* weakRef = reinterpret_cast<QJObjectBase*>(self);
  // The kind is checked before the downcast; any other self reads as undefined.
  QJObjectBase* target = weakRef != nullptr && weakRef->m_kind == OBJECT_KIND_WEAKREF
                             ? static_cast<CWeakRef*>(weakRef)->Target()
                             : nullptr;
  // Releases the old value before it is overwritten.
  FREE_RValue(&result);
  if (target != nullptr) {
    RValue_SetObject(&result, target);
  } else {
    RValue_SetUndefined(&result);
  }
}

void JS_WeakRefObjectConstructor(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                                 RValue* arguments) {
  JS_GenericObjectConstructor(result, self, other, argumentCount, arguments);
  QJObjectBase* object = result.pObj;
  object->m_class = "WeakRef";
  object->SetProperty("ref", false, WeakRef_prop_GetRef, nullptr, 0);
}

CWeakRef* WeakRef_Create(QJObjectBase* target) {
  auto* weakRef = new CWeakRef();
  weakRef->SetReference(target);
  if (target != nullptr) target->AddWeakReference(weakRef);
  return weakRef;
}
