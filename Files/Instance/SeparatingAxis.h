// Separating-axis tests for rotated-rectangle masks. A corner set is four
// points around the outline (eight floats); projections are closed
// intervals, so shapes that only touch collide. Single precision throughout
// and no allocation: these run for every overlapping pair of a step.
#pragma once

class CInstance;

// The instance's collision-sprite box turned with the instance, corners
// (L,T), (R,T), (R,B), (L,B); false when it has no collision sprite.
bool getPoints(CInstance* instance, float corners[8]);

bool SeparatingAxisCollision(CInstance* a, CInstance* b);
bool SeparatingAxisCollisionPoint(CInstance* instance, float x, float y);
bool SeparatingAxisCollisionBox(CInstance* instance, float x1, float y1, float x2, float y2);
bool SeparatingAxisCollisionEllipse(CInstance* instance, float x1, float y1, float x2, float y2);
bool SeparatingAxisCollisionLine(CInstance* instance, float x1, float y1, float x2, float y2);
