/*
 * Links and unlinks instances in a room's doubly linked list, keeping head, tail, count and the
 * instance's own list pointer in step. Both insertions first make the instance leave the list it
 * is in, then write its links. Each completed change ends by marking the cached instance arrays
 * stale.
 */
#include "Files/Instance/RoomInstanceList.h"

#include "Files/Instance/Instance.h"

namespace {
// The cached arrays of live and deactivated instances hold pointers: any
// change of membership makes them stale, and a freed instance must never be
// handed out from them.
void MembershipChanged() { g_ActiveListDirty = g_DeactiveListDirty = true; }
}  // namespace

void CInstanceRoomList::Append(CInstance* instance) {
  // Remove reads the old links, so it has to run before they are overwritten. An instance already
  // in this list simply moves to the tail, with the count unchanged.
  if (instance->m_pRoomList != nullptr) instance->m_pRoomList->Remove(instance);
  instance->m_pRoomPrev = m_last;
  instance->m_pRoomNext = nullptr;
  if (m_last != nullptr)
    m_last->m_pRoomNext = instance;
  else
    m_first = instance;
  m_last = instance;
  instance->m_pRoomList = this;
  ++m_count;
  MembershipChanged();
}

void CInstanceRoomList::Prepend(CInstance* instance) {
  if (instance->m_pRoomList != nullptr) instance->m_pRoomList->Remove(instance);
  instance->m_pRoomPrev = nullptr;
  instance->m_pRoomNext = m_first;
  if (m_first != nullptr)
    m_first->m_pRoomPrev = instance;
  else
    m_last = instance;
  m_first = instance;
  instance->m_pRoomList = this;
  ++m_count;
  MembershipChanged();
}

void CInstanceRoomList::Remove(CInstance* instance) {
  // Without this check, unlinking an instance of another list could overwrite this list's head or
  // tail and lower its count.
  if (instance->m_pRoomList != this) return;
  if (instance->m_pRoomPrev != nullptr)
    instance->m_pRoomPrev->m_pRoomNext = instance->m_pRoomNext;
  else
    m_first = instance->m_pRoomNext;
  if (instance->m_pRoomNext != nullptr)
    instance->m_pRoomNext->m_pRoomPrev = instance->m_pRoomPrev;
  else
    m_last = instance->m_pRoomPrev;
  instance->m_pRoomNext = instance->m_pRoomPrev = nullptr;
  instance->m_pRoomList = nullptr;
  --m_count;
  MembershipChanged();
}

bool CInstanceRoomList::Contains(const CInstance* instance) const { return instance->m_pRoomList == this; }
