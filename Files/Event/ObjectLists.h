// Per-event object lists and collision pairs, built once when the game
// starts: for each event type and subtype, the indices (ascending) of the
// objects whose event map holds that event, so the per-frame phases walk only
// objects that answer an event; and the set of object pairs with collision
// events between them.
#pragma once

#include <cstdint>
#include <unordered_set>

constexpr int kEventListTypes = 15;
constexpr int kEventListSubtypes = 256;

struct SObjectList {
  int32_t capacity = 0;
  int32_t* objects = nullptr;
};

extern int32_t obj_numb_event[kEventListTypes][kEventListSubtypes];
extern SObjectList obj_has_event[kEventListTypes][kEventListSubtypes];
// (larger index << 32) | smaller index, once per pair.
extern std::unordered_set<uint64_t> g_col_pairs;

inline uint64_t CollisionPairKey(int a, int b) {
  const uint32_t high = static_cast<uint32_t>(a > b ? a : b);
  const uint32_t low = static_cast<uint32_t>(a > b ? b : a);
  return (uint64_t(high) << 32) | low;
}

void Create_Object_Lists();
void CreateList(int type, int max_subtype);
void CreateColPairs();
void FINALIZE_Object_Lists();
