// Reading posted maps back in the queue's tests.
#pragma once

#include <string>

#include "Files/Code/QJRValue.h"
#include "Files/Code/RefString.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsService.h"

namespace async_test {

// The number under key in the map; -1 when the map or key is missing.
inline double MapNumber(int map, const char* key) {
  CDS_Map* found = GetDsMap(map);
  const QJRValue name(key);
  MapStore* entry = found == nullptr ? nullptr : found->Find(&name);
  return entry == nullptr ? -1 : entry->m_value.val;
}

// The text under key; "<none>" when missing.
inline std::string MapText(int map, const char* key) {
  CDS_Map* found = GetDsMap(map);
  const QJRValue name(key);
  MapStore* entry = found == nullptr ? nullptr : found->Find(&name);
  const char* text = entry == nullptr ? nullptr : RValue_StringText(&entry->m_value);
  return text == nullptr ? "<none>" : text;
}

}  // namespace async_test
