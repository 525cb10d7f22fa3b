// Reading the number under a key of a delivered event's ds_map.
#pragma once

#include "Files/Code/RValue.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsService.h"
#include "tests/Files/Code/ValueTestSupport.h"

// The key's number, -99 when the map or the key is missing.
inline double EventMapNumber(int map, const char* key) {
  const CDS_Map* events = GetDsMap(map);
  if (events == nullptr) return -99;
  const QJRValue name(key);
  const MapStore* entry = events->Find(&name);
  return entry != nullptr ? entry->m_value.val : -99;
}
