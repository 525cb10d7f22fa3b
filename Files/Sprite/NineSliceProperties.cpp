#include "Files/Sprite/NineSliceProperties.h"

PropListEntry* NineSlice_Properties() { return nullptr; }
