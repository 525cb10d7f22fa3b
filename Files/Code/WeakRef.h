// A weak reference: names an object without keeping it alive. The target
// lists its weak references and clears them when it is freed, so "ref" then
// reads undefined.
#pragma once

#include "Files/Code/QJObjectBase.h"

class CWeakRef : public QJObjectBase {
 public:
  CWeakRef();

  // Leaves the current target's list when the target changes; joining the
  // new target's list is the caller's step (AddWeakReference).
  void SetReference(QJObjectBase* target);
  // Clears the target; object must be the target.
  void DetachReference(QJObjectBase* object);

  // The target for readers: null once it is gone, and already while a sweep
  // under way is about to free it.
  QJObjectBase* Target() const;

  void PreFree() override;
  void Free(bool keepMap) override;
  void ThreadFree(bool keepMap, GCContext* context) override;

  QJObjectBase* m_pRef = nullptr;
};

// Getter of "ref": the target, or undefined once it is gone.
void WeakRef_prop_GetRef(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                         RValue* arguments);
// Turns the object held by result into a plain struct of class "WeakRef".
void JS_WeakRefObjectConstructor(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                                 RValue* arguments);
// Makes a weak reference to target (as "weak_ref_create" does).
CWeakRef* WeakRef_Create(QJObjectBase* target);
