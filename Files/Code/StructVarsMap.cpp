/*
 * Keeps members in a power-of-two table probed linearly from hash & mask, first in the inline
 * elements and, after growth, in a QJAlloc block that the map frees. Insert makes room and then
 * hands the element to Place, which orders elements by their distance from home. FindIndex relies
 * on that order to stop early, and both Find and DeleteCheckKey go through it. Growing and
 * deleting move elements, so an index or Element pointer must not be kept across them.
 */
#include "Files/Code/StructVarsMap.h"

#include <cstring>

#include "Files/Code/QJMemory.h"

namespace {
// Rounds down: 8 slots give 4, 16 give 9. Insert grows above this, so an Insert that finds five
// members in 8 slots doubles the table first.
int ThresholdFor(int size) { return static_cast<int>(static_cast<double>(size) * 0.6); }

StructVarsMap::Element* NewElements(int size) {
  auto* elements = static_cast<StructVarsMap::Element*>(
      QJAlloc(sizeof(StructVarsMap::Element) * static_cast<size_t>(size)));
  std::memset(elements, 0, sizeof(StructVarsMap::Element) * static_cast<size_t>(size));
  return elements;
}
}  // namespace

StructVarsMap::StructVarsMap()
    : m_curSize(kInlineSize),
      m_numUsed(0),
      m_curMask(kInlineSize - 1),
      m_growThreshold(ThresholdFor(kInlineSize)),
      m_elements(m_inline),
      m_inline{} {}

StructVarsMap::~StructVarsMap() {
  if (!HoldsInline()) QJFree(m_elements);
}

void* StructVarsMap::operator new(size_t size) { return QJAlloc(size); }

void StructVarsMap::operator delete(void* block) { QJFree(block); }

void StructVarsMap::Grow() {
  Element* old = m_elements;
  const int oldSize = m_curSize;
  m_curSize *= 2;
  m_curMask = m_curSize - 1;
  m_growThreshold = ThresholdFor(m_curSize);
  m_elements = NewElements(m_curSize);
  // Place counts every element again, so the count starts over.
  m_numUsed = 0;
  for (int i = 0; i < oldSize; ++i) {
    if (old[i].hash != 0) Place(old[i]);
  }
  if (old != m_inline) QJFree(old);
}

void StructVarsMap::Insert(int id, RValue* cell) {
  if (m_numUsed > m_growThreshold) Grow();
  Place(Element{cell, id, HashOf(id)});
}

void StructVarsMap::Place(Element element) {
  int position = element.hash & m_curMask;
  int distance = 0;
  for (;;) {
    Element& resident = m_elements[position];
    if (resident.hash == 0) {
      resident = element;
      ++m_numUsed;
      return;
    }
    const int residentDistance = ProbeDistance(position);
    // The resident is nearer its home, so the newcomer takes the slot and the walk goes on to
    // house the displaced element.
    if (residentDistance < distance) {
      Element displaced = resident;
      resident = element;
      element = displaced;
      distance = residentDistance;
    } else if (residentDistance == distance && resident.hash == element.hash && resident.id == element.id) {
      resident.cell = element.cell;
      return;
    }
    position = (position + 1) & m_curMask;
    ++distance;
  }
}

int StructVarsMap::FindIndex(int id) const {
  const int32_t hash = HashOf(id);
  int position = hash & m_curMask;
  for (int distance = 0; distance < m_curSize; ++distance) {
    const Element& resident = m_elements[position];
    if (resident.hash == 0) return -1;
    // A resident nearer its home than this probe proves the id absent, because Place would have
    // put the id here instead.
    if (ProbeDistance(position) < distance) return -1;
    if (resident.hash == hash) return position;
    position = (position + 1) & m_curMask;
  }
  return -1;
}

RValue* StructVarsMap::Find(int id) const {
  const int index = FindIndex(id);
  return index < 0 ? nullptr : m_elements[index].cell;
}

bool StructVarsMap::DeleteCheckKey(int id) {
  int index = FindIndex(id);
  if (index < 0 || m_elements[index].id != id) return false;
  for (;;) {
    const int next = (index + 1) & m_curMask;
    // The shift stops at an empty slot or an element already at home; moved one slot back, that
    // element would sit before its probe start and be lost to FindIndex.
    if (m_elements[next].hash == 0 || ProbeDistance(next) == 0) break;
    m_elements[index] = m_elements[next];
    index = next;
  }
  m_elements[index] = Element{nullptr, 0, 0};
  --m_numUsed;
  return true;
}

void StructVarsMap::Clear() {
  std::memset(m_elements, 0, sizeof(Element) * static_cast<size_t>(m_curSize));
  m_numUsed = 0;
}

StructVarsMap::Element* StructVarsMap::NthOccupied(int i) const {
  for (int index = 0; index < m_curSize; ++index) {
    if (m_elements[index].hash != 0 && i-- == 0) return &m_elements[index];
  }
  return nullptr;
}
