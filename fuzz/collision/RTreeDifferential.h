// Drives an R-tree and a plain list with the same script of inserts, moves,
// removals and searches read from bytes, and reports the first search whose
// hit set differs. Shared by the differential test and its fuzz target.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Files/Collision/RTree.h"

namespace rtree_differential {

using Tree = RTree<int*, float, float, 6, 2>;

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool More() const { return m_at < m_size; }
  uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
  // Coordinates on a coarse grid with halves, so touching edges and equal
  // rectangles are common.
  float Coordinate() { return static_cast<float>(Byte()) * 0.5f; }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

struct Entry {
  bool live = false;
  Tree::Rect rect{};
};

inline bool Collect(int* data, void* context) {
  static_cast<std::vector<int*>*>(context)->push_back(data);
  return true;
}

// Empty when the tree agreed with brute force on every search.
inline std::string Run(const uint8_t* data, size_t size) {
  constexpr int kSlots = 64;
  int ids[kSlots];
  Entry entries[kSlots];
  Tree tree;
  Reader in(data, size);
  while (in.More()) {
    const uint8_t op = in.Byte();
    const int slot = in.Byte() % kSlots;
    float min[2] = {in.Coordinate(), in.Coordinate()};
    float max[2] = {min[0] + in.Coordinate() / 4, min[1] + in.Coordinate() / 4};
    const Tree::Rect rect = Tree::MakeRect(min, max);
    switch (op % 4) {
      case 0:  // insert or move (filed under its old rectangle: no retry needed)
        if (entries[slot].live &&
            !tree.Remove(entries[slot].rect.m_min, entries[slot].rect.m_max, &ids[slot], false)) {
          return "an entry was not found under its own rectangle";
        }
        tree.Insert(rect.m_min, rect.m_max, &ids[slot]);
        entries[slot] = {true, rect};
        break;
      case 1:  // removal under another rectangle, with retry
        if (tree.Remove(rect.m_min, rect.m_max, &ids[slot], true) != entries[slot].live) {
          return "removal with retry disagreed about the entry";
        }
        entries[slot].live = false;
        break;
      case 2:
      case 3: {
        std::vector<int*> found, expected;
        if (op % 4 == 2) {
          tree.Search(rect.m_min, rect.m_max, Collect, &found);
          for (int i = 0; i < kSlots; ++i) {
            if (entries[i].live && Tree::Overlap(&entries[i].rect, &rect)) expected.push_back(&ids[i]);
          }
        } else {
          const Tree::Line line{min[0], min[1], max[0] - min[0],
                                (op & 0x80) ? max[1] - min[1] : min[1] - max[1]};
          tree.SearchLine(line, Collect, &found);
          for (int i = 0; i < kSlots; ++i) {
            if (entries[i].live && Tree::Overlap(&line, &entries[i].rect)) expected.push_back(&ids[i]);
          }
        }
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        if (found != expected) return op % 4 == 2 ? "rectangle search differs" : "segment search differs";
        break;
      }
    }
  }
  return "";
}

}  // namespace rtree_differential
