// The tilemap built-ins ("layer_tilemap_get_id" ... "tile_get_rotate"):
// scripts create tilemaps, read and write cells by cell or by pixel, resize
// and clear them, draw tilemaps and single tiles, set the masks, and build
// or take apart tile words. They act on the room the layer functions target.
#pragma once

// Puts the handlers in place of the layer group's registered names (the
// group registers them, with their counts, in its fixed order).
void InstallTilemapFunctions();
// The tile word and global mask part of the above (TileWordBuiltins.cpp).
void InstallTileWordFunctions();
