// The convex outline of the visible pixels of a sprite's first frame, in
// frame pixels (not moved by the origin), optionally simplified to a number
// of points by merging the ends of the shortest edge.
#pragma once

#include <vector>

struct HullPt {
  float x, y;
  float key;  // the angular sort key
};

// The hull in order, starting at the rightmost visible pixel of the lowest
// visible row and turning counter-clockwise on screen; empty for a missing
// sprite, a sprite without a first frame image or without visible pixels.
// Makes the sprite's CPU bitmaps when it has none. `maxPoints` <= 0: no
// limit. Only pixels within the sprite's box are looked at.
std::vector<HullPt> GenConvHull(int sprite, int maxPoints);

// The turn from p over q to r (0 or more: straight or inward).
float anglebetween(const HullPt& p, const HullPt& q, const HullPt& r);
// The index of the smallest entry, the first on ties; 0 for fewer than two.
int find_min_dist(const std::vector<float>& lengths);
