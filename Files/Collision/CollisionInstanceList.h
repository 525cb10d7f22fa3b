// A list of instances threaded through one of the link records every
// instance carries (no allocation). An instance is on at most one list per
// link record; putting it on a list it is already on moves it to the front,
// taking it off a list it is not on does nothing.
#pragma once

#include <cstddef>

#include "Files/Instance/Instance.h"

class CollisionInstanceList {
 public:
  using LinkMember = InstanceListLink CInstance::*;

  explicit CollisionInstanceList(LinkMember member) : m_member(member) { m_head.MakeFree(); }
  CollisionInstanceList(const CollisionInstanceList&) = delete;
  CollisionInstanceList& operator=(const CollisionInstanceList&) = delete;

  bool Empty() const { return m_head.next == &m_head; }
  bool Contains(const CInstance* instance) const { return (instance->*m_member).owner == this; }

  void PushFront(CInstance* instance) {
    InstanceListLink* link = &(instance->*m_member);
    // The link's place inside an instance, learnt from the first one listed.
    m_offset = reinterpret_cast<char*>(link) - reinterpret_cast<char*>(instance);
    Unlink(link);
    link->next = m_head.next;
    link->prev = &m_head;
    m_head.next->prev = link;
    m_head.next = link;
    link->owner = this;
  }

  void Remove(CInstance* instance) {
    InstanceListLink* link = &(instance->*m_member);
    if (link->owner == this) Unlink(link);
  }

  CInstance* Front() const { return Empty() ? nullptr : InstanceOf(m_head.next); }
  // The instance after this one, null at the end.
  CInstance* Next(CInstance* instance) const {
    InstanceListLink* next = (instance->*m_member).next;
    return next == &m_head ? nullptr : InstanceOf(next);
  }

  // Frees every link record on the list.
  void Clear() {
    while (!Empty()) Unlink(m_head.next);
  }

  // Appends every instance of `from` in its order and leaves `from` empty.
  void TakeAll(CollisionInstanceList& from) {
    for (CInstance* instance = from.Front(); instance != nullptr; instance = from.Front()) {
      InstanceListLink* link = &(instance->*m_member);
      Unlink(link);
      link->next = &m_head;
      link->prev = m_head.prev;
      m_head.prev->next = link;
      m_head.prev = link;
      link->owner = this;
      m_offset = from.m_offset;
    }
  }

 private:
  static void Unlink(InstanceListLink* link) {
    link->prev->next = link->next;
    link->next->prev = link->prev;
    link->MakeFree();
  }
  CInstance* InstanceOf(InstanceListLink* link) const {
    return reinterpret_cast<CInstance*>(reinterpret_cast<char*>(link) - m_offset);
  }

  LinkMember m_member;
  InstanceListLink m_head;
  std::ptrdiff_t m_offset = 0;
};
