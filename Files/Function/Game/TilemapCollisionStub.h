// Stands in for the tilemap collision tests until tilemap collisions land:
// no tile is ever hit and no tilemap element is found.
#pragma once

class CDS_List;
class CInstance;

// Whether a tile of the tilemap element lies under the point; with a hit
// list a hit appends the tilemap's reference.
bool Tilemap_PointPlace(float x, float y, int tilemapId, CDS_List* hits);
// Whether self, standing at (x, y), overlaps a tile of the tilemap element.
bool Tilemap_InstancePlace(CInstance* self, float x, float y, int tilemapId, CDS_List* hits, bool precise);
// Whether a tile of the tilemap element touches the rectangle, the ellipse
// inside the rectangle, or the segment; with a hit list a hit appends the
// tilemap's reference.
bool Tilemap_CollisionRect(float x1, float y1, float x2, float y2, int tilemapId, CDS_List* hits,
                           bool precise);
bool Tilemap_CollisionEllipse(float x1, float y1, float x2, float y2, int tilemapId, CDS_List* hits,
                              bool precise);
bool Tilemap_CollisionLine(float x1, float y1, float x2, float y2, int tilemapId, CDS_List* hits,
                           bool precise);
// The tilemap element's position in the room layer functions target; false
// when there is no such element.
bool Tilemap_ElementPosition(int tilemapId, float* x, float* y);
