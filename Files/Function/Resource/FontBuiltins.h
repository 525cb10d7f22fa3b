// The font resource built-ins ("font_exists" ... "font_set_cache_size"):
// fonts are named by a font reference or a plain number, read strictly
// (the index must lie in the table), leniently (any index) or quietly (any
// other value reads as -1).
#pragma once

// Puts the font handlers in place of the resource group's placeholders for
// their names (the group registers the names, in its fixed order).
void InstallFontFunctions();
