// Tilemap elements as the tilemap built-ins, drawing and collisions see
// them: a tilemap found by element id,
// cells decoded from the data file on first use, resizing, and where a tile
// of the tileset lies in its image after mirror, flip and rotation.
#pragma once

#include <cstdint>

#include "Files/Sprite/SpriteTilemap.h"

class CLayer;
class CLayerTilemapElement;
class CRoom;
class CTileset;

// The tilemap element of that id in the room and, when asked, its layer;
// null for no room, no element or one of another kind.
CLayerTilemapElement* Tilemap_Find(CRoom* room, int id, CLayer** layer = nullptr);
// Cells still lying encoded in the data file become an owned array.
void Tilemap_DecodeCells(CLayerTilemapElement* tilemap);
// Sizes below 1 become 1; kept cells stay at their coordinates, new ones are 0.
void Tilemap_Resize(CLayerTilemapElement* tilemap, int width, int height);

// A word with the masks applied names the image tile drawn at the frame;
// 0 for an empty cell, a tile missing from the table or a tileset without
// columns (nothing is drawn or hit then).
uint32_t Tilemap_ImageTile(const CTileset& tileset, uint32_t maskedWord, int frame);
// Corners of image tile `tile` in image pixels, rearranged by the word's
// mirror, flip and rotation bits. Rotation code 3 (bit 31 kept by the global
// mask) is taken as three quarter turns.
void Tilemap_ImageCorners(const CTileset& tileset, uint32_t tile, uint32_t maskedWord, ColVertTex* corners);
