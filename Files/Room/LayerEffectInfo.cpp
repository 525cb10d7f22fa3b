/*
 * Translates effect parameter types from the data file into runtime types and value storage.
 */
#include "Files/Room/LayerEffectInfo.h"

int32_t ConvertFileEffectParamType(int32_t fileType, int32_t* valueSize, int32_t* valueCount) {
  const bool sampler = fileType == 2;
  // The two outputs are written as a pair: if either pointer is null, neither is touched.
  if (valueSize != nullptr && valueCount != nullptr) {
    *valueSize = sampler ? 8 : 4;
    *valueCount = fileType == 1 ? 4 : 1;
  }
  return sampler ? kEffectParamString : kEffectParamFloat;
}
