// The sprites' precise tests behind the instance collision code: the
// instance side has snapped positions and shapes in compatibility mode, so
// here each question only goes to the generation it belongs to.
#include "Files/Collision/SpriteMaskTestsInstalled.h"

#include "Files/Instance/SpriteMaskTests.h"
#include "Files/Sprite/Sprite.h"

namespace {
tagQJRECT Rect(const InstanceBox& box) { return {box.left, box.top, box.right, box.bottom}; }

// Keeps no fields, so one instance is enough: the placement brings the sprite, frame, position,
// scale, angle and box a test needs.
class SpriteMasks final : public ISpriteMaskTests {
 public:
  bool Point(const MaskPlacement& at, float x, float y, bool original) override {
    // The original test takes whole numbers: position and point are cut toward zero, so 2.9
    // becomes 2 and -0.5 becomes 0.
    if (original)
      return at.sprite->OrigPreciseCollisionPoint(at.frame, int(at.x), int(at.y), at.xscale, at.yscale,
                                                  at.angle, int(x), int(y));
    // Only the position is cut here; the point keeps its fraction, so 10.6 is tested as 10.6.
    return at.sprite->PreciseCollisionPoint(at.frame, int(at.x), int(at.y), at.xscale, at.yscale, at.angle, x,
                                            y);
  }
  bool Rectangle(const MaskPlacement& at, float x1, float y1, float x2, float y2, bool original) override {
    const tagQJRECT box = Rect(at.box), rect = {x1, y1, x2, y2};
    // The original call gets the position cut toward zero, while the box and the queried rectangle
    // go in unchanged.
    if (original)
      return at.sprite->OrigPreciseCollisionRectangle(at.frame, &box, int(at.x), int(at.y), at.xscale,
                                                      at.yscale, at.angle, &rect);
    return at.sprite->PreciseCollisionRectangle(at.frame, &box, at.x, at.y, at.xscale, at.yscale, at.angle,
                                                &rect);
  }
  // Takes no generation flag: one call, with the position cut to integers, serves all ellipse
  // questions.
  bool Ellipse(const MaskPlacement& at, float x1, float y1, float x2, float y2) override {
    const tagQJRECT box = Rect(at.box), rect = {x1, y1, x2, y2};
    return at.sprite->PreciseCollisionEllipse(at.frame, &box, int(at.x), int(at.y), at.xscale, at.yscale,
                                              at.angle, &rect);
  }
  bool Line(const MaskPlacement& at, float x1, float y1, float x2, float y2, bool original) override {
    const tagQJRECT box = Rect(at.box);
    // The original line test cuts the position and both end points; the other branch keeps all
    // their fractions.
    if (original)
      return at.sprite->OrigPreciseCollisionLine(at.frame, &box, int(at.x), int(at.y), at.xscale, at.yscale,
                                                 at.angle, int(x1), int(y1), int(x2), int(y2));
    return at.sprite->PreciseCollisionLine(at.frame, &box, at.x, at.y, at.xscale, at.yscale, at.angle, x1, y1,
                                           x2, y2);
  }
  // Both branches pass the positions with their fractions; a's sprite runs the test against b's.
  bool Instances(const MaskPlacement& a, const MaskPlacement& b, bool original) override {
    const tagQJRECT boxA = Rect(a.box), boxB = Rect(b.box);
    if (original)
      return a.sprite->OrigPreciseCollision(a.frame, &boxA, a.x, a.y, a.xscale, a.yscale, a.angle, b.sprite,
                                            b.frame, &boxB, b.x, b.y, b.xscale, b.yscale, b.angle);
    return a.sprite->PreciseCollision(a.frame, &boxA, a.x, a.y, a.xscale, a.yscale, a.angle, b.sprite,
                                      b.frame, &boxB, b.x, b.y, b.xscale, b.yscale, b.angle);
  }
};

SpriteMasks g_spriteMasks;
}  // namespace

// The object is static, so the pointer handed over needs no owner to free it.
void SpriteMaskTests_InstallSprites() { SpriteMaskTests_Set(&g_spriteMasks); }
