// Replaced when the resource tables land: no asset exists yet.
#include "Files/Code/ResourceStub.h"

const char* ResourceGetName(int, int) { return nullptr; }

int ResourceGetTypeIndex(const char*, int* assetKind) {
  if (assetKind) *assetKind = -1;
  return -1;
}
