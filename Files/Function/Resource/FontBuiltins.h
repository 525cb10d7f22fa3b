// The font resource built-ins ("font_exists" ... "font_set_cache_size"):
// fonts are named by a font reference or a plain number, read strictly
// (the index must lie in the table), leniently (any index) or quietly (any
// other value reads as -1).
#pragma once

// Registers the names in their order; run from the "Resource.." group entry.
void InitFontFunctions();
