/*
 * Holds the mask tests currently in use and hands them to callers, starting with the null tests so
 * that a caller can use the result unchecked.
 */
#include "Files/Instance/SpriteMaskTests.h"

namespace {
class NullMaskTests final : public ISpriteMaskTests {
 public:
  bool Point(const MaskPlacement&, float, float, bool) override { return true; }
  bool Rectangle(const MaskPlacement&, float, float, float, float, bool) override { return true; }
  bool Ellipse(const MaskPlacement&, float, float, float, float) override { return true; }
  bool Line(const MaskPlacement&, float, float, float, float, bool) override { return true; }
  bool Instances(const MaskPlacement&, const MaskPlacement&, bool) override { return true; }
};

NullMaskTests g_nullMaskTests;
ISpriteMaskTests* g_maskTests = &g_nullMaskTests;
}  // namespace

ISpriteMaskTests* SpriteMaskTests_Get() { return g_maskTests; }

// Only the pointer is kept, so the installed object must live until another one is set.
void SpriteMaskTests_Set(ISpriteMaskTests* tests) {
  g_maskTests = tests != nullptr ? tests : &g_nullMaskTests;
}
