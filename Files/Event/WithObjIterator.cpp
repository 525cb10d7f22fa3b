/*
 * Walks the instances a target names one at a time, reading the live lists at each step instead of
 * gathering them first. The constructor turns the target into a phase and a cursor, operator*
 * reads the cursor and Next advances it. For an object target, looking can itself move the cursor
 * and the phase forward past entries that do not match.
 */
#include "Files/Event/WithObjIterator.h"

#include "Files/Event/WithIterator.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Object/InstanceList.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Variable/GlobalVariables.h"

// The phase starts as single with a null m_pSingle, so an object index without an object, or -3
// with no room, gives an empty iteration.
WithObjIterator::WithObjIterator(int target, CInstance* self, CInstance* other, bool include_deactivated)
    : m_Target(target), m_IncludeDeactivated(include_deactivated) {
  if (target == -5) {
    m_pSingle = reinterpret_cast<CInstance*>(g_pGlobal);
  } else if (target == -3) {
    if (Run_Room != nullptr) {
      m_Phase = kPhaseAll;
      m_pAll = Run_Room->m_Active.first();
    }
  } else if (target == -2) {
    m_pSingle = other;
  } else if (target == -1) {
    m_pSingle = self;
  } else if (target >= 100000) {
    m_pSingle = CInstance::Find(target);
  } else {
    m_pObject = Object_Data(target);
    if (m_pObject != nullptr) {
      m_pNode = m_pObject->m_AllInstances.head();
      // An empty list must move on at once: operator* answers null for a null node, which callers
      // take for the end.
      if (m_pNode != nullptr)
        m_Phase = kPhaseObjectList;
      else
        EnterChanged();
    }
  }
}

void WithObjIterator::EnterChanged() {
  m_Phase = kPhaseChanged;
  m_Index = 0;
}

CInstance* WithObjIterator::SeekPending() {
  while (m_Phase == kPhaseChanged || m_Phase == kPhaseActivated) {
    const InstancePendingArray& pending =
        m_Phase == kPhaseChanged ? g_InstanceChangeArray : g_InstanceActivateDeactive;
    for (; m_Index < pending.count; ++m_Index) {
      CInstance* instance = pending.items[m_Index];
      if (instance == nullptr || !InstanceBelongsTo(instance, m_Target)) continue;
      if (m_Phase == kPhaseActivated && !instance->Is(INSTANCE_IN_DEACTIVE_LIST)) continue;
      return instance;
    }
    m_Phase = m_Phase == kPhaseChanged ? kPhaseActivated : kPhaseDeactivated;
    m_Index = 0;
  }
  return SeekDeactivated();
}

CInstance* WithObjIterator::SeekDeactivated() {
  if (!m_IncludeDeactivated || Run_Room == nullptr) return nullptr;
  // The flag tells a walk not yet begun from one that ran off the end; going by the null pointer
  // alone would start the list again.
  if (!m_DeactivatedStarted) {
    m_DeactivatedStarted = true;
    m_pDeactivated = Run_Room->m_Deactive.first();
  }
  while (m_pDeactivated != nullptr && !InstanceBelongsTo(m_pDeactivated, m_Target))
    m_pDeactivated = m_pDeactivated->m_pRoomNext;
  return m_pDeactivated;
}

CInstance* WithObjIterator::operator*() {
  switch (m_Phase) {
    case kPhaseSingle:
      return m_pSingle;
    case kPhaseAll:
      return m_pAll;
    case kPhaseObjectList:
      return m_pNode != nullptr ? m_pNode->item : nullptr;
    default:
      return m_pObject != nullptr ? SeekPending() : nullptr;
  }
}

void WithObjIterator::Next() {
  switch (m_Phase) {
    case kPhaseSingle:
      m_pSingle = nullptr;
      break;
    case kPhaseAll:
      if (m_pAll != nullptr) m_pAll = m_pAll->m_pRoomNext;
      break;
    case kPhaseObjectList:
      m_pNode = m_pNode != nullptr ? m_pNode->next : nullptr;
      // Leaving the list on its last step keeps operator* from answering null early: with two
      // nodes, the second Next enters the changed phase.
      if (m_pNode == nullptr || m_pNode->item == nullptr) EnterChanged();
      break;
    default:
      // Settle on the current entry first, so a Next without a look moves
      // past exactly one instance.
      if (m_pObject == nullptr || SeekPending() == nullptr) break;
      // SeekPending may have moved the phase on, so it is read again to pick the cursor that found
      // the instance.
      if (m_Phase == kPhaseDeactivated)
        m_pDeactivated = m_pDeactivated->m_pRoomNext;
      else
        ++m_Index;
      break;
  }
}
