// Asset names and lookups of the resource layer.
#pragma once

// The name of asset index of the given asset kind, or null.
const char* ResourceGetName(int index, int assetKind);
// The index of the asset with that name (kind in assetKind), or -1.
int ResourceGetTypeIndex(const char* name, int* assetKind);
