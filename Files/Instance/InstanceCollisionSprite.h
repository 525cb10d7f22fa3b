// The sprite an instance collides with and its box under the instance's
// scales, shared by the box computation and the rotated-rectangle tests.
#pragma once

class CInstance;
class CSprite;

// The mask sprite when mask_index is 0 or more, else the sprite; null when
// that sprite does not exist.
CSprite* Instance_CollisionSprite(const CInstance* instance);

// Edges relative to the origin, scaled; right and bottom are exclusive (the
// sprite's box holds inclusive pixel edges).
struct LocalBox {
  float left, top, right, bottom;
};
LocalBox Instance_LocalBox(const CInstance* instance, const CSprite* sprite);
