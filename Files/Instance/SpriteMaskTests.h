// The per-pixel tests of a sprite's collision masks. The instance tests fix
// what is passed (frame, placement, the shape ordered or snapped); the sprite
// module installs the mask tests themselves. The null tests answer true, so
// without masks a precise test gives the box-stage answer.
#pragma once

#include "Files/Instance/Instance.h"

class CSprite;

// Where a sprite frame sits in the room.
struct MaskPlacement {
  const CSprite* sprite;
  int frame;  // integer image index, not yet wrapped to the frame count
  InstanceBox box;
  float x, y;
  float xscale, yscale, angle;
};

// In compatibility mode `original` is set and the caller has already snapped
// positions and shapes to whole pixels.
class ISpriteMaskTests {
 public:
  virtual ~ISpriteMaskTests() = default;
  virtual bool Point(const MaskPlacement& at, float x, float y, bool original) = 0;
  // The rectangle is ordered (x1 <= x2, y1 <= y2).
  virtual bool Rectangle(const MaskPlacement& at, float x1, float y1, float x2, float y2, bool original) = 0;
  virtual bool Ellipse(const MaskPlacement& at, float x1, float y1, float x2, float y2) = 0;
  virtual bool Line(const MaskPlacement& at, float x1, float y1, float x2, float y2, bool original) = 0;
  virtual bool Instances(const MaskPlacement& a, const MaskPlacement& b, bool original) = 0;
};

ISpriteMaskTests* SpriteMaskTests_Get();            // never null
void SpriteMaskTests_Set(ISpriteMaskTests* tests);  // null: back to the null tests
