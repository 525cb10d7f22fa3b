// The room's layer list: its links, and the depth index kept with them, which
// answers the depth searches the layer manager would otherwise walk the list
// for while the list is in depth order.
#pragma once

class CLayer;
class CRoom;

void RoomLayers_LinkAfter(CRoom* room, CLayer* after, CLayer* layer);    // after null: at the front
void RoomLayers_LinkBefore(CRoom* room, CLayer* before, CLayer* layer);  // before null: at the end
void RoomLayers_Unlink(CRoom* room, CLayer* layer);
// Gives a linked layer another depth where it stands.
void RoomLayers_SetDepth(CRoom* room, CLayer* layer, int depth);
// Forgets every layer (the list is emptied without unlinking them one by one).
void RoomLayers_Reset(CRoom* room);

// An answer of the index; known false when it cannot tell and the caller
// walks the list.
struct LayerSearch {
  bool known = false;
  CLayer* layer = nullptr;
};
// The first dynamic layer of exactly this depth that a walk from the front
// meets before any deeper layer (null: none).
LayerSearch RoomLayers_DynamicAtDepth(const CRoom* room, int depth);
// The first layer behind every layer of this depth or shallower (null: the
// end of the list).
LayerSearch RoomLayers_FirstDeeper(const CRoom* room, int depth);
