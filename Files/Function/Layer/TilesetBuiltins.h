// The tileset built-ins "tileset_get_name", "tileset_get_info",
// "tileset_get_texture" and "tileset_get_uvs": a tileset is named by its
// index (a tileset reference gives it), with no range check.
#pragma once

// Puts the handlers in place of the registered names. The layer group
// registers the four names; call this after it.
void InstallTilesetFunctions();
