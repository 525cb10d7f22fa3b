/*
 * Wraps the key and value in temporary script values and hands them to one helper, which finds the
 * map by index and adds the pair under the lock.
 */
#include "Files/DataStructures/DsMapAddInternal.h"

#include "Files/Code/QJRValue.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsMutex.h"
#include "Files/DataStructures/DsPools.h"

namespace {

// The lock spans both the look-up and the insertion, so the map found is still the one added to.
// The map copies the pair, so the callers' temporaries may end with the call.
bool AddPairToMap(int map, const RValue& key, const RValue& value) {
  DS_AutoMutex lock;
  CDS_Map* target = themaps.At(map);
  return target != nullptr && target->Add(&key, &value);
}

// Keeps the int64 kind: as a double, 9007199254740993 would be rounded to 9007199254740992.
QJRValue Int64Value(int64_t number) {
  RValue value;
  RValue_SetInt64(&value, number);
  return QJRValue(value);
}

}  // namespace

bool F_DsMapAdd_Internal(int map, const char* key, double value) {
  return AddPairToMap(map, QJRValue(key), QJRValue(value));
}

bool F_DsMapAdd_Internal(int map, const char* key, int64_t value, bool) {
  return AddPairToMap(map, QJRValue(key), Int64Value(value));
}

bool F_DsMapAdd_Internal(int map, const char* key, const RValue* value) {
  return AddPairToMap(map, QJRValue(key), *value);
}

bool F_DsMapAdd_Internal(int map, const char* key, const char* value) {
  return AddPairToMap(map, QJRValue(key), QJRValue(value));
}

bool F_DsMapAdd_Internal(int map, double key, double value) {
  return AddPairToMap(map, QJRValue(key), QJRValue(value));
}

bool F_DsMapAdd_Internal(int map, double key, const char* value) {
  return AddPairToMap(map, QJRValue(key), QJRValue(value));
}
