/*
 * Wraps a skin, owned or borrowed, as a script object that deletes itself in Free or ThreadFree.
 * Its reference count touches the collector's global objects only on the steps from 0 to 1 and
 * back.
 */
#include "Files/Sprite/SkeletonSkin.h"

#include <cassert>

#include "Files/Code/GCObjectContainer.h"

CSkeletonSkin::CSkeletonSkin(skel::Skin* skin, bool owns) : QJObjectBase(0, 0xFFFFFF), m_skin(skin) {
  if (owns) m_owned.reset(skin);
  TakeSlot();
  m_kind = OBJECT_KIND_SKELETON_SKIN;
}

void CSkeletonSkin::PreFree() {
  QJObjectBase::PreFree();
  m_owned.reset();
  m_skin = nullptr;
}

void CSkeletonSkin::Free(bool keepMap) {
  QJObjectBase::Free(keepMap);
  delete this;
}

void CSkeletonSkin::ThreadFree(bool keepMap, GCContext* context) {
  QJObjectBase::ThreadFree(keepMap, context);
  delete this;
}

int CSkeletonSkin::AddGlobalRef() {
  if (m_globalRefcount == 0) AddGlobalObject(this);
  return ++m_globalRefcount;
}

void CSkeletonSkin::RemoveGlobalRef() {
  assert(m_globalRefcount > 0 && "m_globalRefcount > 0");
  // Where assert is compiled out, this keeps the count from going below zero.
  if (m_globalRefcount <= 0) return;
  if (--m_globalRefcount == 0) RemoveGlobalObject(this);
}
