// A sort that stays inside the array whatever the comparison answers.
//
// Script comparisons are not strict weak orders (numbers compare within a
// tolerance, undefined answers "less" both ways, a script comparator may
// answer anything), and qsort or std::sort given such a comparison may run
// past either end of the array. A merge sort only ever indexes within the
// runs it merges, so any answer gives some permutation of the elements; for
// a consistent comparison it gives the sorted order, equal elements keeping
// their order.
//
// The order is worked out on indices and applied at the end, so a comparison
// that throws (a script error) leaves the elements exactly as they were.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// compare(a, b) < 0 puts a before b; any other answer keeps their order.
template <typename T, typename Compare>
void BoundedSort(T* items, size_t count, Compare compare) {
  if (count < 2) return;
  std::vector<uint32_t> order(count);
  std::vector<uint32_t> scratch(count);
  for (size_t i = 0; i < count; ++i) order[i] = static_cast<uint32_t>(i);
  for (size_t width = 1; width < count; width *= 2) {
    for (size_t left = 0; left < count; left += 2 * width) {
      const size_t middle = left + width < count ? left + width : count;
      const size_t right = left + 2 * width < count ? left + 2 * width : count;
      size_t a = left;
      size_t b = middle;
      size_t out = left;
      while (a < middle && b < right) {
        scratch[out++] = compare(items[order[b]], items[order[a]]) < 0 ? order[b++] : order[a++];
      }
      while (a < middle) scratch[out++] = order[a++];
      while (b < right) scratch[out++] = order[b++];
    }
    order.swap(scratch);
  }
  std::vector<T> sorted(count);
  for (size_t i = 0; i < count; ++i) sorted[i] = items[order[i]];
  for (size_t i = 0; i < count; ++i) items[i] = sorted[i];
}
