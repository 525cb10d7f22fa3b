// The ds_map built-ins and QJKZL_ds_map_add. Every one holds the
// data-structure mutex for its whole run: event maps are inserted from
// other threads.
#include "Files/Code/ArgReaders.h"
#include "Files/Code/ArrayAccess.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsMutex.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/DataStructures/DataStructureBuiltins.h"
#include "Files/Function/DataStructures/DataStructureHandles.h"

namespace {

// The marks a nested value carries: its top four bits give way to the mark.
constexpr uint32_t kClearTopFour = 0x0FFFFFFF;

// Taking a plain RValue pointer lets PaddedArguments convert by itself at the call, so callers
// need no cast before indexing.
RValue* ArgumentAt(RValue* arguments, int index) { return &arguments[index]; }

void F_DsMapCreate(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  // Covers the slot search and the store together, so two threads creating maps cannot be given
  // the same index. An argument counts as a bucket number when it is the sole one: a call with 64
  // passes 64 on, and a call with none uses kDsMapDefaultBuckets.
  DS_AutoMutex lock;
  // A bucket count below 1 would leave the map no bucket: the default serves.
  const int buckets = count == 1 ? QJGetInt32(given, 0) : kDsMapDefaultBuckets;
  const int index = FindFreeDsMapIndex();
  themaps.items[index] = new CDS_Map(buckets);
  FREE_RValue(&result);
  RValue_SetRef(&result, REFTYPE_DS_MAP, index);
}

void F_DsMapDestroy(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  // Taken before the index is worked out, so the check of the handle and the removal see the same
  // pool.
  DS_AutoMutex lock;
  DsPools_DestroyMap(DsDestroyIndex(arguments, REFTYPE_DS_MAP, themaps.count));
}

void F_DsMapClear(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  DS_AutoMutex lock;
  if (CDS_Map* map = DsMapArgument(arguments, 0)) map->Clear();
}

void F_DsMapCopy(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  // One lock spans both lookups and the copy. Releasing it in between would let another holder of
  // the mutex destroy a map whose pointer is already in hand.
  DS_AutoMutex lock;
  CDS_Map* destination = DsMapArgument(arguments, 0);
  if (destination == nullptr) return;
  CDS_Map* source = DsMapArgument(arguments, 1);
  if (source == nullptr) return;
  destination->Assign(source);
}

void F_DsMapSize(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  DS_AutoMutex lock;
  // Without a live map, result is not written.
  if (CDS_Map* map = DsMapArgument(arguments, 0)) SetRealResult(result, map->Size());
}

void F_DsMapEmpty(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  DS_AutoMutex lock;
  if (CDS_Map* map = DsMapArgument(arguments, 0)) SetRealResult(result, map->Empty() ? 1.0 : 0.0);
}

void F_DsMapAdd(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<3> arguments(count, given);
  DS_AutoMutex lock;
  CDS_Map* map = DsMapArgument(arguments, 0);
  if (map == nullptr) return;
  // Add's answer reaches the script as 1 or 0, while a call without a live map writes no result.
  const bool added = map->Add(ArgumentAt(arguments, 1), ArgumentAt(arguments, 2));
  SetRealResult(result, added ? 1.0 : 0.0);
}

void F_DsMapSet(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<3> arguments(count, given);
  DS_AutoMutex lock;
  if (CDS_Map* map = DsMapArgument(arguments, 0))
    map->Set(ArgumentAt(arguments, 1), ArgumentAt(arguments, 2));
}

void F_DsMapSetPre(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<3> arguments(count, given);
  DS_AutoMutex lock;
  CDS_Map* map = DsMapArgument(arguments, 0);
  if (map == nullptr) return;
  // The result is taken from the argument before the store, so it is the value passed in, whatever
  // Set then does with the entry.
  RValue_Assign(&result, ArgumentAt(arguments, 2));
  map->Set(ArgumentAt(arguments, 1), ArgumentAt(arguments, 2));
}

void F_DsMapSetPost(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<3> arguments(count, given);
  DS_AutoMutex lock;
  CDS_Map* map = DsMapArgument(arguments, 0);
  if (map == nullptr) return;
  // Set receives result and decides what goes into it, in contrast to set_pre above.
  map->Set(ArgumentAt(arguments, 1), ArgumentAt(arguments, 2), &result);
}

// The nested value as stored: the handle's value with the mark in its top bits.
RValue MarkedNested(const RValue* handle, uint32_t mark) {
  // Works on a copy, so the caller's argument keeps its own kind.
  RValue marked = *handle;
  // Clearing comes before the OR so that an old mark cannot remain beside the new one. A kind of
  // 0x2000000F is first cut to 0x0000000F and then takes the mark; the lower 28 bits, which carry
  // the type, pass through.
  marked.kind = (marked.kind & kClearTopFour) | mark;
  return marked;
}

// add_list / add_map: the third argument a live handle of the nested kind.
void AddNested(RValue& result, int count, RValue* given, bool nestedIsMap) {
  // Set first, so a dead map or a dead nested handle leaves 0 as the answer.
  SetRealResult(result, 0.0);
  PaddedArguments<3> arguments(count, given);
  DS_AutoMutex lock;
  CDS_Map* map = DsMapArgument(arguments, 0);
  if (map == nullptr) return;
  // The flag picks the pool in which the third argument must be alive: maps for add_map, lists for
  // add_list. The same flag picks the mark below, so the pool checked and the mark stored always
  // agree.
  const bool live =
      nestedIsMap ? DsMapArgument(arguments, 2) != nullptr : DsListArgument(arguments, 2) != nullptr;
  if (!live) return;
  const RValue nested =
      MarkedNested(ArgumentAt(arguments, 2), nestedIsMap ? KIND_MARK_NESTED_MAP : KIND_MARK_NESTED_LIST);
  SetRealResult(result, map->Add(ArgumentAt(arguments, 1), &nested) ? 1.0 : 0.0);
}

void F_DsMapAddList(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  AddNested(result, count, given, false);
}

void F_DsMapAddMap(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  AddNested(result, count, given, true);
}

void F_DsMapReplace(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<3> arguments(count, given);
  DS_AutoMutex lock;
  CDS_Map* map = DsMapArgument(arguments, 0);
  if (map == nullptr) return;
  // Replace's yes or no becomes 1 or 0, the same form as ds_map_add uses.
  SetRealResult(result, map->Replace(ArgumentAt(arguments, 1), ArgumentAt(arguments, 2)) ? 1.0 : 0.0);
}

void F_DsMapReplaceList(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  SetRealResult(result, 0.0);
  PaddedArguments<3> arguments(count, given);
  DS_AutoMutex lock;
  CDS_Map* map = DsMapArgument(arguments, 0);
  if (map == nullptr) return;
  // The nested value is read as a plain integer and looked up in the list pool, where add_list
  // goes through DsListArgument. An index with no live list raises the error here, and the result
  // stays 0.
  if (thelists.At(QJGetInt32(arguments, 2)) == nullptr) {
    QJError("Invalid list index for value");
    return;
  }
  // The mark goes onto a copy of the argument itself, not of the integer read above, so the value
  // is stored in the form the script passed.
  const RValue nested = MarkedNested(ArgumentAt(arguments, 2), KIND_MARK_NESTED_LIST);
  SetRealResult(result, map->Replace(ArgumentAt(arguments, 1), &nested) ? 1.0 : 0.0);
}

void F_DsMapReplaceMap(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  SetRealResult(result, 0.0);
  PaddedArguments<3> arguments(count, given);
  DS_AutoMutex lock;
  // The index is kept, not just the map, because the test for nesting a map in itself compares
  // indices.
  const int index =
      QJGetRef(arguments, 0, REFTYPE_DS_MAP, themaps.count, reinterpret_cast<void**>(themaps.items));
  CDS_Map* map = themaps.At(index);
  if (map == nullptr) return;
  const int nestedIndex = QJGetInt32(arguments, 2);
  // A map that held itself would send a walk down its nested maps round without end. With map 3 as
  // the target and 3 as the value, the call stops here, before the check that the value is alive,
  // and the result stays 0.
  if (nestedIndex == index) {
    QJError("Unable to use same map for replace");
    return;
  }
  if (themaps.At(nestedIndex) == nullptr) {
    QJError("Invalid map index for value");
    return;
  }
  const RValue nested = MarkedNested(ArgumentAt(arguments, 2), KIND_MARK_NESTED_MAP);
  SetRealResult(result, map->Replace(ArgumentAt(arguments, 1), &nested) ? 1.0 : 0.0);
}

void F_DsMapDelete(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  DS_AutoMutex lock;
  // The lookup and the removal share the lock, and the script is not told whether the key was
  // there.
  if (CDS_Map* map = DsMapArgument(arguments, 0)) map->Delete(ArgumentAt(arguments, 1));
}

void F_DsMapExists(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  DS_AutoMutex lock;
  if (CDS_Map* map = DsMapArgument(arguments, 0)) {
    SetRealResult(result, map->Exists(ArgumentAt(arguments, 1)) ? 1.0 : 0.0);
  }
}

// keys_to_array / values_to_array: appended to the given array (or a new
// one) in the map's iteration order, through the array write rules.
void EntriesToArray(RValue& result, int count, RValue* given, bool keys) {
  // Result is undefined before anything can go wrong, so a dead map or a second argument that is
  // not an array gives undefined back.
  FREE_RValue(&result);
  RValue_SetUndefined(&result);
  PaddedArguments<2> arguments(count, given);
  DS_AutoMutex lock;
  CDS_Map* map = DsMapArgument(arguments, 0);
  if (map == nullptr) return;
  int next = 0;
  // Tests the real argument count, since the padded copy has a second slot even when the script
  // left it out.
  if (count >= 2) {
    const RValue* target = ArgumentAt(arguments, 1);
    if (target->Kind() != VALUE_ARRAY) {
      QJError("expected array got %s\n", KindName(target));
      return;
    }
    RValue_Assign(&result, target);
    // Writing begins after the elements already there. An array of length 3 and a map of two
    // entries give writes at 3 and 4; an array value with no record behind it begins at 0.
    next = target->pRefArray != nullptr ? target->pRefArray->m_length : 0;
  } else {
    RefDynamicArrayOfRValue* array = ARRAY_RefAlloc();
    // The new array gets its owner before the loop below writes into it, since those writes go
    // through the array write rules.
    array->m_Owner = g_CurrentArrayOwner;
    result.pRefArray = array;  // the record's first count is the result's
    result.flags = 0;
    result.kind = VALUE_ARRAY;
  }
  // Runs under the mutex taken above, so other holders of it cannot change the map during the
  // walk. The counter is captured by reference and carries the position from one entry to the
  // next.
  map->ForEach([&](const MapStore& entry) {
    // A copy, so that stripping the marks on the next line leaves the entry in the map as it is.
    RValue element = keys ? entry.m_key : entry.m_value;
    // Nested marks have meaning inside a container. KIND_MASK drops them, and the array gets the
    // plain kind.
    element.kind &= KIND_MASK;
    SET_RValue(&result, &element, nullptr, next++);
  });
}

void F_DsMapKeysToArray(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  EntriesToArray(result, count, given, true);
}

void F_DsMapValuesToArray(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  EntriesToArray(result, count, given, false);
}

void F_DsMapFindValue(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  DS_AutoMutex lock;
  CDS_Map* map = DsMapArgument(arguments, 0);
  if (map == nullptr) return;
  // A key that is not found leaves result untouched; the quick form below writes undefined for
  // that case itself.
  if (const MapStore* entry = map->Find(ArgumentAt(arguments, 1))) SetStoredResult(result, &entry->m_value);
}

// Keys whose hash and comparison read the value only (no conversion that
// could raise).
bool PlainKey(const RValue& key) {
  // Switches on the whole kind, not on Kind(), so a key that carries a mark in its upper bits
  // matches no case and is refused too.
  switch (key.kind) {
    case VALUE_STRING:
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF:
    case VALUE_UNDEFINED:
      return true;
    default:
      return false;
  }
}

// The read compiled code makes most (a text by its id, every frame): a live
// map by reference and a plain key. The entry's value is copied straight into
// the result, without copying the arguments first; the handler gives the same
// answer there. Anything else declines and takes the handler, with its errors.
bool Q_DsMapFindValue(RValue& result, CInstance*, CInstance*, int count, RValue** arguments) {
  // A result that holds a reference would have to be released before being overwritten. This path
  // does not release, so it declines such a call. All the declining returns come before the first
  // write to result, which the handler therefore finds unchanged.
  if (count != 2 || __builtin_expect(KindIsReference(result.kind), 0)) return false;
  const RValue& handle = *arguments[0];
  const RValue& key = *arguments[1];
  // The order matters: v64 is taken apart as a reference only once kind has shown that it is one.
  // Kinds are compared whole, as in PlainKey.
  if (handle.kind != VALUE_REF || RefTypeOf(handle.v64) != REFTYPE_DS_MAP || !PlainKey(key)) return false;
  // Taken after the tests that read arguments alone, so calls declined there cost no locking. The
  // pool lookup below needs it.
  DS_AutoMutex lock;
  const CDS_Map* map = themaps.At(RefIndexOf(handle.v64));
  // A dead index is declined, not answered, so that the handler raises its error. The lock is
  // released on the way out.
  if (map == nullptr) return false;
  // The key is read before the result is written: they may be one value.
  const MapStore* entry = map->Find(&key);
  if (entry != nullptr) {
    SetStoredResult(result, &entry->m_value);
  } else {
    // A missing key counts as an answer here: undefined is written and true returned, so the
    // handler does not run. Writing without a release is fine because of the reference test at the
    // top.
    RValue_SetUndefined(&result);
  }
  return true;
}

// The map counterpart of the list's ElementMarkResult, with a key in place of a position and the
// mutex held. A missing key leaves result unwritten, while a value found without the mark gives
// false.
void ValueMarkResult(RValue& result, int count, RValue* given, uint32_t mark) {
  PaddedArguments<2> arguments(count, given);
  DS_AutoMutex lock;
  CDS_Map* map = DsMapArgument(arguments, 0);
  if (map == nullptr) return;
  if (const MapStore* entry = map->Find(ArgumentAt(arguments, 1))) {
    SetBoolResult(result, (entry->m_value.kind & mark) != 0);
  }
}

void F_DsMapIsMap(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  ValueMarkResult(result, count, given, KIND_MARK_NESTED_MAP);
}

void F_DsMapIsList(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  ValueMarkResult(result, count, given, KIND_MARK_NESTED_LIST);
}

// find_previous / find_next / find_first / find_last: a copy of the key found.
template <typename Walk>
void KeyResult(RValue& result, int count, RValue* given, Walk walk) {
  // All four walks share these two slots. Find_first and find_last are registered with one
  // argument, so their second slot is padding, which their lambdas ignore.
  PaddedArguments<2> arguments(count, given);
  DS_AutoMutex lock;
  CDS_Map* map = DsMapArgument(arguments, 0);
  if (map == nullptr) return;
  // A walk that returns null, having no entry to offer, leaves result as it was. The key is copied
  // out while the lock is still held.
  if (const MapStore* entry = walk(map, ArgumentAt(arguments, 1))) SetStoredResult(result, &entry->m_key);
}

void F_DsMapFindPrevious(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  KeyResult(result, count, given, [](CDS_Map* map, RValue* key) { return map->FindPrevious(key); });
}

void F_DsMapFindNext(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  KeyResult(result, count, given, [](CDS_Map* map, RValue* key) { return map->FindNext(key); });
}

void F_DsMapFindFirst(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  KeyResult(result, count, given, [](CDS_Map* map, RValue*) { return map->FindFirst(); });
}

void F_DsMapFindLast(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  KeyResult(result, count, given, [](CDS_Map* map, RValue*) { return map->FindLast(); });
}

void F_DsMapWrite(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  DS_AutoMutex lock;
  CDS_Map* map = DsMapArgument(arguments, 0);
  if (map == nullptr) return;
  // WriteToString takes this pointer by reference and sets it, and it is null until then.
  const char* text = nullptr;
  map->WriteToString(text);
  SetDsTextResult(result, text);
}

// The map is emptied before its text is looked at, so a refused text leaves
// it empty.
void F_DsMapRead(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<3> arguments(count, given);
  DS_AutoMutex lock;
  CDS_Map* map = DsMapArgument(arguments, 0);
  if (map == nullptr) return;
  // The count has to be checked as well as the value, because the padded third slot exists even
  // when the script passed two arguments. A third argument of 0 or less also means no legacy
  // reading.
  const bool legacy = count == 3 && QJGetInt32(arguments, 2) > 0;
  map->ReadFromString(QJGetString(arguments, 1), legacy);
}

}  // namespace

// Lets engine code add an entry by pool index, with no script arguments to pad and no reference
// type to check. False has two sources: no map at that index, which also raises an error, and a
// refusal by Add.
bool QJKZL_ds_map_add(int map, const QJRValue& key, const QJRValue& value) {
  DS_AutoMutex lock;
  CDS_Map* target = themaps.At(map);
  if (target == nullptr) {
    QJError("Data structure with index %d, does not exist", map);
    return false;
  }
  return target->Add(&key, &value);
}

void AddDsMapFunctions() {
  Function_Add("ds_map_create", F_DsMapCreate, 0, true);
  Function_Add("ds_map_destroy", F_DsMapDestroy, 1, true);
  Function_Add("ds_map_clear", F_DsMapClear, 1, true);
  Function_Add("ds_map_copy", F_DsMapCopy, 2, true);
  Function_Add("ds_map_size", F_DsMapSize, 1, true);
  Function_Add("ds_map_empty", F_DsMapEmpty, 1, true);
  Function_Add("ds_map_add", F_DsMapAdd, 3, true);
  Function_Add("ds_map_set", F_DsMapSet, 3, true);
  Function_Add("ds_map_set_pre", F_DsMapSetPre, 3, true);
  Function_Add("ds_map_set_post", F_DsMapSetPost, 3, true);
  Function_Add("ds_map_add_list", F_DsMapAddList, 3, true);
  Function_Add("ds_map_add_map", F_DsMapAddMap, 3, true);
  Function_Add("ds_map_replace", F_DsMapReplace, 3, true);
  Function_Add("ds_map_replace_list", F_DsMapReplaceList, 3, true);
  Function_Add("ds_map_replace_map", F_DsMapReplaceMap, 3, true);
  Function_Add("ds_map_delete", F_DsMapDelete, 2, true);
  Function_Add("ds_map_exists", F_DsMapExists, 2, true);
  // Both array functions are registered with -1 because their second argument, the array to append
  // to, may be left out.
  Function_Add("ds_map_keys_to_array", F_DsMapKeysToArray, -1, true);
  Function_Add("ds_map_values_to_array", F_DsMapValuesToArray, -1, true);
  Function_Add("ds_map_find_value", F_DsMapFindValue, 2, true);
  // Attaches the quick form to the name registered just above. That handler must stay registered,
  // since it serves the calls the quick form declines.
  Function_SetQuick("ds_map_find_value", Q_DsMapFindValue);
  Function_Add("ds_map_is_map", F_DsMapIsMap, 2, true);
  Function_Add("ds_map_is_list", F_DsMapIsList, 2, true);
  Function_Add("ds_map_find_previous", F_DsMapFindPrevious, 2, true);
  Function_Add("ds_map_find_next", F_DsMapFindNext, 2, true);
  Function_Add("ds_map_find_first", F_DsMapFindFirst, 1, true);
  Function_Add("ds_map_find_last", F_DsMapFindLast, 1, true);
  Function_Add("ds_map_write", F_DsMapWrite, 1, true);
  // Registered with two arguments, though the handler also looks at a third, the legacy flag, when
  // count is 3.
  Function_Add("ds_map_read", F_DsMapRead, 2, true);
  AddDsMapSecureFunctions();
  // The device-bound map files register their four names here.
}
