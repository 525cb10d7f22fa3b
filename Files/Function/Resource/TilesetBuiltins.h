// The tileset built-ins "tileset_get_name" and "tileset_get_info": a tileset
// is named by its index (a tileset reference gives it), with no range check.
#pragma once

// Puts the handlers in place of the registered names. The layer group
// registers both names; call this after it.
void InstallTilesetFunctions();
