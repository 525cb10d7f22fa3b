// A room's list of instances (head, tail, count), linked through the two room
// links every instance carries, so adding, moving and unlinking allocate
// nothing. Each instance also remembers the list that holds it: an instance
// is in at most one room list, and one that is destroyed while still listed
// takes itself out in constant time instead of leaving a dangling link.
#pragma once

class CInstance;

class CInstanceRoomList {
 public:
  CInstanceRoomList() = default;
  CInstanceRoomList(const CInstanceRoomList&) = delete;
  CInstanceRoomList& operator=(const CInstanceRoomList&) = delete;

  // At the tail. An instance held by another list leaves that one first.
  void Append(CInstance* instance);
  // At the head, likewise.
  void Prepend(CInstance* instance);
  // Nothing when this list does not hold the instance.
  void Remove(CInstance* instance);
  bool Contains(const CInstance* instance) const;

  CInstance* first() const { return m_first; }
  CInstance* last() const { return m_last; }
  int count() const { return m_count; }

 private:
  CInstance* m_first = nullptr;
  CInstance* m_last = nullptr;
  int m_count = 0;
};
