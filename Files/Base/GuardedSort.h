// An in-place sort that stays inside the range whatever the comparison
// answers: an inconsistent comparison (one that says a < b and b < a) gives
// some order, never a read outside the range, and a comparison that throws
// leaves the elements a permutation of what they were, because the elements
// only ever move by exchanging two of them.
//
// Introsort: median-of-three quicksort whose partition checks its bounds on
// every step, heapsort when the recursion gets too deep, insertion sort for
// short runs. Not stable.
#pragma once

#include <cstddef>
#include <utility>

namespace guarded_sort {

template <typename T, typename Less>
void InsertionSort(T* a, ptrdiff_t lo, ptrdiff_t hi, Less& less) {
  for (ptrdiff_t i = lo + 1; i < hi; ++i) {
    for (ptrdiff_t j = i; j > lo && less(a[j], a[j - 1]); --j) std::swap(a[j], a[j - 1]);
  }
}

template <typename T, typename Less>
void SiftDown(T* a, ptrdiff_t root, ptrdiff_t n, Less& less) {
  for (;;) {
    ptrdiff_t child = 2 * root + 1;
    if (child >= n) return;
    if (child + 1 < n && less(a[child], a[child + 1])) ++child;
    if (!less(a[root], a[child])) return;
    std::swap(a[root], a[child]);
    root = child;
  }
}

template <typename T, typename Less>
void HeapSort(T* a, ptrdiff_t n, Less& less) {
  for (ptrdiff_t start = n / 2 - 1; start >= 0; --start) SiftDown(a, start, n, less);
  for (ptrdiff_t end = n - 1; end > 0; --end) {
    std::swap(a[0], a[end]);
    SiftDown(a, 0, end, less);
  }
}

// Leaves the pivot at the returned index, nothing after it less than it and
// nothing before it greater, as far as the comparison is consistent. The
// pivot itself sits at lo while the two scans run, which stop at each other.
template <typename T, typename Less>
ptrdiff_t Partition(T* a, ptrdiff_t lo, ptrdiff_t hi, Less& less) {
  const ptrdiff_t mid = lo + (hi - lo) / 2;
  if (less(a[mid], a[lo])) std::swap(a[mid], a[lo]);
  if (less(a[hi - 1], a[mid])) std::swap(a[hi - 1], a[mid]);
  if (less(a[mid], a[lo])) std::swap(a[mid], a[lo]);
  std::swap(a[lo], a[mid]);
  ptrdiff_t i = lo + 1;
  ptrdiff_t j = hi - 1;
  for (;;) {
    while (i <= j && less(a[i], a[lo])) ++i;
    while (i <= j && less(a[lo], a[j])) --j;
    if (i >= j) break;
    std::swap(a[i], a[j]);
    ++i;
    --j;
  }
  std::swap(a[lo], a[j]);
  return j;
}

template <typename T, typename Less>
void IntroSort(T* a, ptrdiff_t lo, ptrdiff_t hi, int depth, Less& less) {
  constexpr ptrdiff_t kShortRun = 16;
  while (hi - lo > kShortRun) {
    if (depth-- == 0) {
      HeapSort(a + lo, hi - lo, less);
      return;
    }
    const ptrdiff_t p = Partition(a, lo, hi, less);
    // The shorter side recursively, the longer one in this loop: the stack
    // stays logarithmic.
    if (p - lo < hi - p - 1) {
      IntroSort(a, lo, p, depth, less);
      lo = p + 1;
    } else {
      IntroSort(a, p + 1, hi, depth, less);
      hi = p;
    }
  }
  InsertionSort(a, lo, hi, less);
}

}  // namespace guarded_sort

// Sorts a[0 .. n) so that less(a[i + 1], a[i]) is false where less is a
// strict weak order.
template <typename T, typename Less>
void GuardedSort(T* a, size_t n, Less less) {
  if (n < 2) return;
  int depth = 0;
  for (size_t m = n; m > 1; m >>= 1) depth += 2;
  guarded_sort::IntroSort(a, 0, static_cast<ptrdiff_t>(n), depth, less);
}
