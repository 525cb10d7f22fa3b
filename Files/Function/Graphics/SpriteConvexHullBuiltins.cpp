// sprite_get_convex_hull(sprite [, max points]): the hull of the sprite's
// first frame as a flat array x0, y0, x1, y1, ... in frame pixels.
#include "Files/Function/Graphics/SpriteConvexHullBuiltins.h"

#include "Files/Code/ArgReaders.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Sprite/SpriteConvexHull.h"

namespace {
constexpr int kNoLimit = -1;

void F_SpriteGetConvexHull(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  if (argumentCount != 1 && argumentCount != 2)
    QJError("sprite_get_convex_hull takes 1 or 2 parameters, called with %d\n", argumentCount);
  std::vector<HullPt> hull;
  // With errors suppressed a wrong count goes on with the first argument and
  // no limit; without any argument there is no sprite to read.
  if (argumentCount >= 1) {
    const int sprite = QJGetRef(arguments, 0, REFTYPE_SPRITE, 0, nullptr, true);
    const int maxPoints = argumentCount == 2 ? QJGetInt32(arguments, 1) : kNoLimit;
    hull = GenConvHull(sprite, maxPoints);
  }
  RefDynamicArrayOfRValue* array = ARRAY_RefAlloc(int32_t(hull.size() * 2));
  array->m_Owner = g_CurrentArrayOwner;
  for (size_t i = 0; i < hull.size(); ++i) {
    RValue_SetReal(&array->m_Array[2 * i], hull[i].x);
    RValue_SetReal(&array->m_Array[2 * i + 1], hull[i].y);
  }
  FREE_RValue(&result);
  RValue_SetArray(&result, array);
}
}  // namespace

void InstallSpriteConvexHullFunctions() { Function_Replace("sprite_get_convex_hull", F_SpriteGetConvexHull); }
