// The lazy with-iteration of the runner's own built-in functions. It makes
// no eligibility test: the caller skips the instances it does not want.
// Object targets reach, in order, the object's instance list, the instances
// that changed into the object this frame, the instances activated this
// frame that still sit in the deactivated list, and (when asked) the room's
// deactivated instances.
#pragma once

#include <cstdint>

class CInstance;
class CObjectKZ;
struct InstanceListNode;

class WithObjIterator {
 public:
  WithObjIterator(int target, CInstance* self, CInstance* other, bool include_deactivated);

  // The current instance, or null at the end.
  CInstance* operator*();
  void Next();
  WithObjIterator& operator++() {
    Next();
    return *this;
  }

 private:
  enum : int32_t {
    kPhaseSingle = -1,
    kPhaseAll = -2,
    kPhaseObjectList = 0,
    kPhaseChanged = 1,
    kPhaseActivated = 2,
    kPhaseDeactivated = 3,
  };
  void EnterChanged();
  // Moves the index of the current phase to the next matching entry.
  CInstance* SeekPending();
  CInstance* SeekDeactivated();

  InstanceListNode* m_pNode = nullptr;
  CInstance* m_pAll = nullptr;
  CInstance* m_pDeactivated = nullptr;
  CObjectKZ* m_pObject = nullptr;
  CInstance* m_pSingle = nullptr;
  int32_t m_Target;
  int32_t m_Phase = kPhaseSingle;
  int32_t m_Index = 0;
  bool m_IncludeDeactivated;
  bool m_DeactivatedStarted = false;
};
