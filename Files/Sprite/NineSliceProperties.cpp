/*
 * Gives scripts read and write access to the insets, the enabled flag and the tile modes of a
 * nine-slice object. The table at the end pairs each property name with a getter and a setter, and
 * those first check that the object really is a nine-slice, doing nothing if it is not. The plain
 * properties refuse an element index with a script error, while the tile modes take one or work on
 * a whole array. Setters for insets and tile modes finish with MarkChanged, so a new setter for
 * data the layout depends on needs that call too.
 */
#include "Files/Sprite/NineSliceProperties.h"

#include "Files/Base/Console.h"
#include "Files/Code/Conversions.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/ScriptError.h"
#include "Files/Sprite/NineSlice.h"
#include "Files/Variable/VariableAccess.h"

namespace {

// The kind is tested before the downcast, because self is typed as an instance whatever object it
// really is. A null self or another kind yields null, which callers must check.
CNineSliceData* NineSliceOf(CInstance* self) {
  auto* object = reinterpret_cast<QJObjectBase*>(self);
  return object != nullptr && object->m_kind == OBJECT_KIND_NINESLICE ? static_cast<CNineSliceData*>(object)
                                                                      : nullptr;
}

// A null pointer counts as no index, so getters may be called without arguments.
bool HasIndex(const RValue* index) { return index != nullptr && index->v64 != int64_t(ARRAY_INDEX_NO_INDEX); }

// The getter of a plain number property: no index allowed.
template <int32_t CNineSliceData::*Field>
void GetInset(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  CNineSliceData* data = NineSliceOf(self);
  if (data == nullptr) return;
  if (HasIndex(arguments)) {
    QJError("trying to index a property which is not an array");
    return;
  }
  RValue_SetReal(&result, double(data->*Field));
}

// One body serves the four insets, with the field chosen at compile time. The value sits in
// arguments[0] and the index in arguments[1], so a caller must supply both slots.
template <int32_t CNineSliceData::*Field>
void SetInset(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  CNineSliceData* data = NineSliceOf(self);
  if (data == nullptr || arguments == nullptr) return;
  if (HasIndex(&arguments[1])) {
    QJError("trying to index a property which is not an array");
    return;
  }
  data->*Field = INT32_RValue(&arguments[0]);
  data->MarkChanged();
}

}  // namespace

void NineSlice_prop_GetEnabled(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  CNineSliceData* data = NineSliceOf(self);
  if (data == nullptr) return;
  if (HasIndex(arguments)) {
    QJError("trying to index a property which is not an array");
    return;
  }
  RValue_SetReal(&result, data->m_enabled ? 1.0 : 0.0);
}

// The layout does not depend on the flag, so the cache stays.
void NineSlice_prop_SetEnabled(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  CNineSliceData* data = NineSliceOf(self);
  if (data == nullptr || arguments == nullptr) return;
  if (HasIndex(&arguments[1])) {
    QJError("trying to index a property which is not an array");
    return;
  }
  data->m_enabled = BOOL_RValue(&arguments[0]);
}

namespace {

// The full 64-bit value is tested, not the narrowed copy: 4294967296 narrows to 0 but is still
// refused. Since out is written even on refusal, callers must go by the return value.
bool ModeIndex(const RValue* index, int& out) {
  out = int(index->v64);
  if (index->v64 >= 0 && index->v64 < kNineSliceModes) return true;
  QJError("trying to access index %d from an array with %d elements", out, kNineSliceModes);
  return false;
}

}  // namespace

void NineSlice_prop_GetTilemode(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  CNineSliceData* data = NineSliceOf(self);
  if (data == nullptr) return;
  if (HasIndex(arguments)) {
    int index = 0;
    if (ModeIndex(arguments, index)) RValue_SetReal(&result, double(data->m_tileModes[index]));
    return;
  }
  // A whole read builds a new array, so a script that edits it changes nothing here until it
  // assigns the array back.
  RefDynamicArrayOfRValue* array = ARRAY_RefAlloc(kNineSliceModes);
  array->m_Owner = g_CurrentArrayOwner;
  for (int i = 0; i < kNineSliceModes; ++i) RValue_SetReal(&array->m_Array[i], double(data->m_tileModes[i]));
  // Releases whatever result held before the array overwrites it.
  FREE_RValue(&result);
  RValue_SetArray(&result, array);
}

void NineSlice_prop_SetTilemode(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  CNineSliceData* data = NineSliceOf(self);
  if (data == nullptr || arguments == nullptr) return;
  if (HasIndex(&arguments[1])) {
    int index = 0;
    if (!ModeIndex(&arguments[1], index)) return;
    data->m_tileModes[index] = INT32_RValue(&arguments[0]);
    data->MarkChanged();
    return;
  }
  // The kind must be known before pRefArray is read. Any other value without an index is ignored
  // silently.
  if (arguments[0].Kind() != VALUE_ARRAY) return;
  const RefDynamicArrayOfRValue* array = arguments[0].pRefArray;
  // A null array counts as length 0 and so ends in the "too small" error below. Longer arrays
  // pass, and their extra elements are ignored.
  const int length = array != nullptr ? array->m_length : 0;
  if (length >= 1 && array->m_Array == nullptr) {
    QJError("Invalid array passed to tilemode property");
    return;
  }
  if (length < kNineSliceModes) {
    QJError("Array passed to tilemode property is too small - should have %d elements", kNineSliceModes);
    return;
  }
  for (int i = 0; i < kNineSliceModes; ++i) {
    int mode = INT32_RValue(&array->m_Array[i]);
    // The range test relies on stretch being the lowest mode value and hide the highest. A bad
    // element is replaced on its own, so the others still take effect.
    if (mode < NINESLICE_STRETCH || mode > NINESLICE_HIDE) {
      dbg_csol->Output(
          "Invalid mode (%d) passed to tilemode property in nineslice, defaulting to stretch mode\n", mode);
      mode = NINESLICE_STRETCH;
    }
    data->m_tileModes[i] = mode;
  }
  data->MarkChanged();
}

void NineSlice_prop_GetLeft(RValue& r, CInstance* s, CInstance* o, int n, RValue* a) {
  GetInset<&CNineSliceData::m_left>(r, s, o, n, a);
}
void NineSlice_prop_GetTop(RValue& r, CInstance* s, CInstance* o, int n, RValue* a) {
  GetInset<&CNineSliceData::m_top>(r, s, o, n, a);
}
void NineSlice_prop_GetRight(RValue& r, CInstance* s, CInstance* o, int n, RValue* a) {
  GetInset<&CNineSliceData::m_right>(r, s, o, n, a);
}
void NineSlice_prop_GetBottom(RValue& r, CInstance* s, CInstance* o, int n, RValue* a) {
  GetInset<&CNineSliceData::m_bottom>(r, s, o, n, a);
}
void NineSlice_prop_SetLeft(RValue& r, CInstance* s, CInstance* o, int n, RValue* a) {
  SetInset<&CNineSliceData::m_left>(r, s, o, n, a);
}
void NineSlice_prop_SetTop(RValue& r, CInstance* s, CInstance* o, int n, RValue* a) {
  SetInset<&CNineSliceData::m_top>(r, s, o, n, a);
}
void NineSlice_prop_SetRight(RValue& r, CInstance* s, CInstance* o, int n, RValue* a) {
  SetInset<&CNineSliceData::m_right>(r, s, o, n, a);
}
void NineSlice_prop_SetBottom(RValue& r, CInstance* s, CInstance* o, int n, RValue* a) {
  SetInset<&CNineSliceData::m_bottom>(r, s, o, n, a);
}

namespace {
// Adding a row means raising kNineSliceProperties as well; raising the constant alone would leave
// an empty entry at the end.
PropListEntry g_nineSliceProperties[kNineSliceProperties] = {
    {"left", NineSlice_prop_GetLeft, NineSlice_prop_SetLeft},
    {"top", NineSlice_prop_GetTop, NineSlice_prop_SetTop},
    {"right", NineSlice_prop_GetRight, NineSlice_prop_SetRight},
    {"bottom", NineSlice_prop_GetBottom, NineSlice_prop_SetBottom},
    {"enabled", NineSlice_prop_GetEnabled, NineSlice_prop_SetEnabled},
    {"tilemode", NineSlice_prop_GetTilemode, NineSlice_prop_SetTilemode},
};
}  // namespace

// The table is static, so the caller must not free it; its length is kNineSliceProperties.
PropListEntry* NineSlice_Properties() { return g_nineSliceProperties; }
