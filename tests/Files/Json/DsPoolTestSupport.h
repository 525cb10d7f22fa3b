#pragma once
// Maps and lists made straight in the pools, and the marked numbers that nest
// them inside one another, for the JSON suites.

#include <cstdint>

#include "Files/Code/QJRValue.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsPools.h"

namespace json_test {

inline int NewMap() {
  const int index = FindFreeDsMapIndex();
  themaps.items[index] = new CDS_Map();
  return index;
}

inline int NewList() {
  const int index = FindFreeDsListIndex();
  thelists.items[index] = new CDS_List();
  return index;
}

// The pool index as a number carrying the nested-map or nested-list mark.
inline QJRValue Nested(int index, uint32_t mark) {
  QJRValue value(static_cast<double>(index));
  value.kind |= mark;
  return value;
}

}  // namespace json_test
