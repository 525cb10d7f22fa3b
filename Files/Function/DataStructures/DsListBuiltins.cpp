// The ds_list built-ins. Only create and clear take the data-structure
// mutex; the others run on the main thread without it.
#include "Files/Base/Console.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RefTypes.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsMutex.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/DataStructures/DataStructureBuiltins.h"
#include "Files/Function/DataStructures/DataStructureHandles.h"
#include "Files/Function/DataStructures/DsFamilyBuiltins.h"

// Gives scripts their list functions and plugs CDS_List into the shared write and read templates.
// A handler pads its arguments, turns the first into a live list from the pool thelists, and
// passes the remaining ones to the matching CDS_List method; create instead fills a free pool slot
// and returns a reference to it. When the handle gives no list, a handler stops there, and result
// keeps what it held before the lookup. AddDsListFunctions ties the script names to the handlers,
// and the DsFamily specialization tells the two templates which pool, reference type and legacy
// test to use.
template <>
struct DsFamily<CDS_List> {
  static DsPool<CDS_List>& Pool() { return thelists; }
  static constexpr uint32_t kRefType = REFTYPE_DS_LIST;
  // Reads the third argument, so the caller must pass at least three slots. The value has to be
  // above 0: 1 turns the flag on, while 0 and -1 leave it off.
  static bool LegacyFlag(RValue* arguments) { return QJGetInt32(arguments, 2) > 0; }
};

namespace {

void F_DsListCreate(RValue& result, CInstance*, CInstance*, int, RValue*) {
  // Held from the search for a free slot until the new list is stored. Otherwise a second create
  // could be given the same index before this one fills it.
  DS_AutoMutex lock;
  const int index = FindFreeDsListIndex();
  thelists.items[index] = new CDS_List();
  // Whatever result held is released before the reference is written over it.
  FREE_RValue(&result);
  RValue_SetRef(&result, REFTYPE_DS_LIST, index);
}

void F_DsListDestroy(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  DsPools_DestroyList(DsDestroyIndex(arguments, REFTYPE_DS_LIST, thelists.count));
}

void F_DsListClear(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  // Taken before the handle is resolved, so the list found is still the one in the pool when Clear
  // runs, as far as other holders of the mutex go.
  DS_AutoMutex lock;
  if (CDS_List* list = DsListArgument(arguments, 0)) list->Clear();
}

void F_DsListCopy(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  // The destination is resolved first, so a bad one ends the call before the source handle is
  // looked at. Assign runs with two live lists or not at all.
  CDS_List* destination = DsListArgument(arguments, 0);
  if (destination == nullptr) return;
  CDS_List* source = DsListArgument(arguments, 1);
  if (source == nullptr) return;
  destination->Assign(source);
}

void F_DsListSize(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  if (CDS_List* list = DsListArgument(arguments, 0)) SetRealResult(result, list->Size());
}

void F_DsListEmpty(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  // Answers with a real 1 or 0, where is_map and is_list answer with a bool.
  if (CDS_List* list = DsListArgument(arguments, 0)) SetRealResult(result, list->Empty() ? 1.0 : 0.0);
}

// Takes any number of values after the handle. Only the handle goes through the padded copy; the
// loop reads the caller's own array up to count. A call with a list and the values 5, 6 and 7 has
// count 4, so i runs from 1 to 3 and adds them in that order. With count 1 nothing is added.
void F_DsListAdd(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  CDS_List* list = DsListArgument(arguments, 0);
  if (list == nullptr) return;
  for (int i = 1; i < count; ++i) list->Add(&given[i]);
}

void F_DsListInsert(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<3> arguments(count, given);
  CDS_List* list = DsListArgument(arguments, 0);
  if (list == nullptr) return;
  // The cast picks the plain array behind the padded arguments, so that [2] is the third slot, the
  // value to insert. The position goes on unchecked, which leaves its range to Insert.
  list->Insert(QJGetInt32(arguments, 1), &static_cast<RValue*>(arguments)[2]);
}

void F_DsListReplace(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<3> arguments(count, given);
  CDS_List* list = DsListArgument(arguments, 0);
  if (list == nullptr) return;
  list->Replace(QJGetInt32(arguments, 1), &static_cast<RValue*>(arguments)[2]);
}

void F_DsListDelete(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  CDS_List* list = DsListArgument(arguments, 0);
  if (list == nullptr) return;
  list->Delete(QJGetInt32(arguments, 1));
}

void F_DsListFindIndex(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  CDS_List* list = DsListArgument(arguments, 0);
  if (list == nullptr) return;
  // The number Find returns becomes the result unchanged, so what a script sees for an absent
  // value is settled in CDS_List.
  SetRealResult(result, list->Find(&static_cast<RValue*>(arguments)[1]));
}

void F_DsListFindValue(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  CDS_List* list = DsListArgument(arguments, 0);
  if (list == nullptr) return;
  // A null element means the position holds nothing, and result is then left as it was.
  if (const RValue* element = list->GetValue(QJGetInt32(arguments, 1))) SetStoredResult(result, element);
}

// is_map / is_list: a bool for an element, undefined outside the list.
void ElementMarkResult(RValue& result, int count, RValue* given, uint32_t mark) {
  PaddedArguments<2> arguments(count, given);
  CDS_List* list = DsListArgument(arguments, 0);
  if (list == nullptr) return;
  if (const RValue* element = list->GetValue(QJGetInt32(arguments, 1))) {
    // The marks are bits kept in kind beside the value's type, so the test masks out one mark and
    // ignores the rest.
    SetBoolResult(result, (element->kind & mark) != 0);
  }
}

void F_DsListIsMap(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  ElementMarkResult(result, count, given, KIND_MARK_NESTED_MAP);
}

void F_DsListIsList(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  ElementMarkResult(result, count, given, KIND_MARK_NESTED_LIST);
}

// mark_as_list / mark_as_map: the other mark stays; -1 outside the list.
void MarkElement(RValue& result, int count, RValue* given, uint32_t mark) {
  // Written before the lookups so that both early returns below leave -1 behind.
  SetRealResult(result, -1.0);
  PaddedArguments<2> arguments(count, given);
  CDS_List* list = DsListArgument(arguments, 0);
  if (list == nullptr) return;
  RValue* element = list->GetValue(QJGetInt32(arguments, 1));
  if (element == nullptr) return;
  // Changes the element inside the list, since GetValue returns a pointer to it. The OR keeps the
  // type bits and a mark set earlier; a plain assignment would lose both.
  element->kind |= mark;
  SetStoredResult(result, element);
}

void F_DsListMarkAsList(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  MarkElement(result, count, given, KIND_MARK_NESTED_LIST);
}

void F_DsListMarkAsMap(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  MarkElement(result, count, given, KIND_MARK_NESTED_MAP);
}

void F_DsListSort(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  CDS_List* list = DsListArgument(arguments, 0);
  if (list == nullptr) return;
  list->Sort(QJGetBool(arguments, 1));
}

void F_DsListShuffle(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  if (CDS_List* list = DsListArgument(arguments, 0)) list->Shuffle();
}

void F_DsListSet(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<3> arguments(count, given);
  // Resolved to an index first, not straight to a list, because the console line below prints that
  // index.
  const int index =
      QJGetRef(arguments, 0, REFTYPE_DS_LIST, thelists.count, reinterpret_cast<void**>(thelists.items));
  CDS_List* list = thelists.At(index);
  if (list == nullptr) return;
  const int position = QJGetInt32(arguments, 1);
  if (position < 0) {
    // Only a console line, where set_pre and set_post raise an error.
    rel_csol->Output("LIST %d index is negative (%d)\n", index, position);
    return;
  }
  // Position is 0 or more here. One past the end is not filtered out and is left to Set.
  list->Set(position, &static_cast<RValue*>(arguments)[2]);
}

void F_DsListSetPost(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<3> arguments(count, given);
  CDS_List* list = DsListArgument(arguments, 0);
  if (list == nullptr) return;
  // Result is handed to Set as a third argument, so what the script gets back is decided there. In
  // set_pre the handler assigns it itself.
  list->Set(QJGetInt32(arguments, 1), &static_cast<RValue*>(arguments)[2], &result);
}

void F_DsListSetPre(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<3> arguments(count, given);
  CDS_List* list = DsListArgument(arguments, 0);
  if (list == nullptr) return;
  RValue* value = &static_cast<RValue*>(arguments)[2];
  list->Set(QJGetInt32(arguments, 1), value);
  // The script gets back the value it passed in, taken from the argument slot and not read again
  // from the list.
  RValue_Assign(&result, value);
}

}  // namespace

void AddDsListFunctions() {
  Function_Add("ds_list_create", F_DsListCreate, 0, true);
  Function_Add("ds_list_destroy", F_DsListDestroy, 1, true);
  Function_Add("ds_list_clear", F_DsListClear, 1, true);
  Function_Add("ds_list_copy", F_DsListCopy, 2, true);
  Function_Add("ds_list_size", F_DsListSize, 1, true);
  Function_Add("ds_list_empty", F_DsListEmpty, 1, true);
  // Registered with -1 where the neighbours give a fixed number, because the handler works from
  // count.
  Function_Add("ds_list_add", F_DsListAdd, -1, true);
  Function_Add("ds_list_insert", F_DsListInsert, 3, true);
  Function_Add("ds_list_replace", F_DsListReplace, 3, true);
  Function_Add("ds_list_delete", F_DsListDelete, 2, true);
  Function_Add("ds_list_find_index", F_DsListFindIndex, 2, true);
  Function_Add("ds_list_find_value", F_DsListFindValue, 2, true);
  Function_Add("ds_list_is_map", F_DsListIsMap, 2, true);
  Function_Add("ds_list_is_list", F_DsListIsList, 2, true);
  Function_Add("ds_list_mark_as_list", F_DsListMarkAsList, 2, true);
  Function_Add("ds_list_mark_as_map", F_DsListMarkAsMap, 2, true);
  Function_Add("ds_list_sort", F_DsListSort, 2, true);
  Function_Add("ds_list_shuffle", F_DsListShuffle, 1, true);
  // Write and read come from the shared templates through DsFamily<CDS_List>. Create, destroy,
  // clear, copy, size and empty have their own handlers above, unlike the priority queue's.
  Function_Add("ds_list_write", F_DsFamilyWrite<CDS_List>, 1, true);
  Function_Add("ds_list_read", F_DsFamilyRead<CDS_List>, 2, true);
  Function_Add("ds_list_set", F_DsListSet, 3, true);
  Function_Add("ds_list_set_post", F_DsListSetPost, 3, true);
  Function_Add("ds_list_set_pre", F_DsListSetPre, 3, true);
}
