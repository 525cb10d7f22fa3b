// Collisions against a tilemap element: whether a point, an instance's
// shape, a rectangle, an ellipse or a line touches a solid cell. A cell is
// solid when its word (with the tilemap's and the global mask) names a tile
// that the tileset shows at the tilemap's frame; with a precise tileset
// sprite only the set pixels of the tile's (turned) mask count. A tilemap is
// named by its element id in the room the layer functions act on; a missing
// element, one of another kind or one off any layer never hits. A hit with a
// list appends the tilemap's reference once. Main thread only.
#pragma once

class CDS_List;
class CInstance;

bool Tilemap_PointPlace(float x, float y, int tilemapId, CDS_List* hits);
// Self placed at (x, y); its position and box are as before afterwards.
bool Tilemap_InstancePlace(CInstance* self, float x, float y, int tilemapId, CDS_List* hits, bool precise);
bool Tilemap_CollisionRect(float x1, float y1, float x2, float y2, int tilemapId, CDS_List* hits,
                           bool precise);
// The ellipse inscribed in the rectangle.
bool Tilemap_CollisionEllipse(float x1, float y1, float x2, float y2, int tilemapId, CDS_List* hits,
                              bool precise);
bool Tilemap_CollisionLine(float x1, float y1, float x2, float y2, int tilemapId, CDS_List* hits,
                           bool precise);
// The tilemap element's position (its x and y plus its layer's offsets);
// false when there is no such element.
bool Tilemap_ElementPosition(int tilemapId, float* x, float* y);
