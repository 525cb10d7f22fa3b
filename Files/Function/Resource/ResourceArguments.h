// How the resource built-ins read an asset argument (a reference of the
// asset's kind or a plain number): strictly (an index outside the table or a
// reference of another kind raises the reference error), leniently (no range
// check) or quietly (lenient, and another kind, undefined or a struct read as
// -1 without an error).
#pragma once

#include <cstdint>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/RValue.h"

enum class AssetRead : uint8_t { kStrict, kLenient, kQuiet };

inline int ReadAsset(RValue* arguments, int index, uint32_t refType, int tableSize,
                     AssetRead how = AssetRead::kStrict) {
  return QJGetRef(arguments, index, refType, tableSize, nullptr, how != AssetRead::kStrict,
                  how == AssetRead::kQuiet);
}

// result becomes a reference of that type (index -1 for none).
inline void SetReferenceResult(RValue& result, uint32_t refType, int index) {
  FREE_RValue(&result);
  RValue_SetRef(&result, refType, index);
}
