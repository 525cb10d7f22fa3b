// asset_get_index, asset_get_type and asset_get_ids: names and references of
// every asset kind through the asset lookup.
#include <vector>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/AssetLookup.h"
#include "Files/Code/RefTypes.h"
#include "Files/Function/Common/ArrayResults.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Function/Resource/ResourceHandlers.h"

namespace {

// Other kinds of reference exist besides assets; the group bits in the type tell them apart.
bool IsAssetReference(const RValue& value) {
  return value.Kind() == VALUE_REF && (RefTypeOf(value.v64) & REFTYPE_ASSET_GROUP) != 0;
}

}  // namespace

// A reference answers its bare index, read as unsigned, so an index of -1 comes out as 4294967295.
// A reference that is no asset gives -1, and other values are looked up as a name.
void F_AssetGetIndex(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  SetRealResult(result, -1.0);
  if (arguments[0].Kind() == VALUE_REF) {
    if (IsAssetReference(arguments[0])) SetRealResult(result, double(uint32_t(RefIndexOf(arguments[0].v64))));
    return;
  }
  Code_Constant_Find(QJGetString(arguments, 0), &result);
}

void F_AssetGetType(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  SetRealResult(result, -1.0);
  if (arguments[0].Kind() == VALUE_REF) {
    // The low byte of the reference type is the asset kind, the same number that asset_get_ids
    // combines with the group bits.
    if (IsAssetReference(arguments[0])) SetRealResult(result, double(RefTypeOf(arguments[0].v64) & 0xFF));
    return;
  }
  // Only the kind is wanted here; the index that the lookup returns is dropped.
  int kind = -1;
  ResourceGetTypeIndex(QJGetString(arguments, 0), &kind);
  SetRealResult(result, kind);
}

void F_AssetGetIds(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  const int kind = QJGetInt32(arguments, 0);
  std::vector<int> indices;
  ResourceListIds(kind, indices);
  RefDynamicArrayOfRValue* array = NewResultArray(result);
  // Sized before the loop to the number of assets found; none found leaves an empty array.
  SizeResultArray(array, int(indices.size()));
  for (size_t i = 0; i < indices.size(); ++i) {
    RValue element;
    RValue_SetRef(&element, REFTYPE_ASSET_GROUP | uint32_t(kind), indices[i]);
    WriteArrayElement(array, int(i), &element);
  }
}
