// Prefetch hints for the collector's walks. Marking, sweeping and compaction
// each touch every object of the collected range once, scattered over the
// heap, so they wait on memory far more than they compute: asking for an
// object's header (and for marking, its member map and cells) some entries
// before it is reached lets those misses overlap.
//
// Every helper here, and any function of the collector made only of calls to
// them, is inlined by force: GCC counts a function that only reads memory and
// prefetches as pure, and drops each call to it that it did not inline (the
// marking pipeline was left without a single prefetch that way).
#pragma once

#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RValue.h"
#include "Files/Code/StructVarsMap.h"

// The whole header, two cache lines, for freeing: the second holds the
// free-list links and the flat members' count and capacity.
[[gnu::always_inline]] inline void GC_PrefetchHeader(const QJObjectBase* object) {
  __builtin_prefetch(object, 1);
  __builtin_prefetch(reinterpret_cast<const char*>(object) + 64, 1);
}

// Only the header's first line, which holds the type pointer and every field
// the marking, the sweep and the compaction read or write (member pointers,
// flags, counters, generation, slot, kind): asking for the whole header would
// spend half of those walks' memory traffic on a line they never read.
[[gnu::always_inline]] inline void GC_PrefetchCollectorFields(const QJObjectBase* object) {
  __builtin_prefetch(object, 1);
}

// The member map's own record; the header's first line must be in the cache
// already.
[[gnu::always_inline]] inline void GC_PrefetchMap(const QJObjectBase* object) {
  if (object->m_qjvarsMap != nullptr) __builtin_prefetch(object->m_qjvarsMap);
}

// The member map's element array; the map record must be in the cache already.
[[gnu::always_inline]] inline void GC_PrefetchElements(const QJObjectBase* object) {
  const StructVarsMap* map = object->m_qjvarsMap;
  if (map != nullptr && map->capacity() > 0) __builtin_prefetch(&map->ElementAt(0));
}

// The cells of the occupied elements among the first few (larger maps are
// left to the hardware), up to the last member; the element array must be in
// the cache already.
[[gnu::always_inline]] inline void GC_PrefetchCells(const QJObjectBase* object) {
  constexpr int kMostElements = 8;
  const StructVarsMap* map = object->m_qjvarsMap;
  if (map == nullptr) return;
  const int elements = map->capacity() < kMostElements ? map->capacity() : kMostElements;
  int left = map->count();
  for (int i = 0; left > 0 && i < elements; ++i) {
    const StructVarsMap::Element& element = map->ElementAt(i);
    if (element.hash == 0) continue;
    --left;
    __builtin_prefetch(element.cell);
  }
}

// The object an element value refers to, for the marking of an array's
// elements: queuing it reads only its flags, counter and generation. The
// marking of the entry asks for the same line again later, long after a
// large array's queued objects have left the cache.
[[gnu::always_inline]] inline void GC_PrefetchValueTarget(const RValue* value) {
  const uint32_t kind = value->Kind();
  if (kind == VALUE_OBJECT && value->pObj != nullptr) GC_PrefetchCollectorFields(value->pObj);
}

// Freeing reads what marking reads (header, member map, elements, cells) for
// objects nobody touched since: the same pipeline over a list of objects,
// each stage asking for what the one before brought in.
[[gnu::always_inline]] inline void GC_PrefetchForFree(QJObjectBase* const* objects, int count, int index) {
  constexpr int kStage = 8;
  if (index + 4 * kStage < count) GC_PrefetchHeader(objects[index + 4 * kStage]);
  if (index + 3 * kStage < count) GC_PrefetchMap(objects[index + 3 * kStage]);
  if (index + 2 * kStage < count) GC_PrefetchElements(objects[index + 2 * kStage]);
  if (index + kStage < count) GC_PrefetchCells(objects[index + kStage]);
}
