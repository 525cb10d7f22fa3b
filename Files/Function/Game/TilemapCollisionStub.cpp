/*
 * Answers every tilemap query with false, leaving hit lists and position outputs untouched; it
 * defines the same functions as TilemapCollision.cpp, so a program can link only one of them.
 */
#include "Files/Function/Game/TilemapCollisionStub.h"

bool Tilemap_PointPlace(float, float, int, CDS_List*) { return false; }
bool Tilemap_InstancePlace(CInstance*, float, float, int, CDS_List*, bool) { return false; }
bool Tilemap_CollisionRect(float, float, float, float, int, CDS_List*, bool) { return false; }
bool Tilemap_CollisionEllipse(float, float, float, float, int, CDS_List*, bool) { return false; }
bool Tilemap_CollisionLine(float, float, float, float, int, CDS_List*, bool) { return false; }
bool Tilemap_ElementPosition(int, float*, float*) { return false; }
