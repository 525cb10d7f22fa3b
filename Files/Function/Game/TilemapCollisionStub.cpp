#include "Files/Function/Game/TilemapCollisionStub.h"

bool Tilemap_PointPlace(float, float, int, CDS_List*) { return false; }
bool Tilemap_InstancePlace(CInstance*, float, float, int, CDS_List*, bool) { return false; }
bool Tilemap_ElementPosition(int, float*, float*) { return false; }
