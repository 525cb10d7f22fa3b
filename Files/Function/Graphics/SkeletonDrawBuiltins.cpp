// The skeleton drawing built-ins: a skeleton sprite by animation and skin
// names (the calling instance's own pose when the sprite is its sprite), at
// a time in seconds, as a copy of another instance's pose, and the outlines
// of its bounding boxes.
#include <cstdint>

#include "Files/Base/Console.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefTypes.h"
#include "Files/Function/Graphics/GraphicFamilies.h"
#include "Files/Instance/Instance.h"
#include "Files/Sprite/SkeletonDraw.h"
#include "Files/Sprite/SkeletonInstance.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"

namespace {

// The arguments a draw call was given: those past the count read as the
// values a plain draw would use.
struct DrawArguments {
  int count;
  RValue* args;
  // Null stands for a name that was not given: with a count of 2, Text(1) reads args[1] and
  // Text(2) is null without touching args[2].
  const char* Text(int i) const { return i < count ? QJGetString(args, i) : nullptr; }
  float Number(int i, float fallback) const { return i < count ? QJGetFloat(args, i) : fallback; }
  // The fallback is white, the same value the sprite drawers use for no tint.
  uint32_t Colour(int i) const { return i < count ? QJGetUint32(args, i) : 0xFFFFFFu; }
};

// Null covers both an empty slot and a sprite of another kind, so callers need a single test
// before drawing.
const CSprite* SkeletonSpriteArgument(RValue* args) {
  const CSprite* sprite = Sprite_Data(QJGetRef(args, 0, REFTYPE_SPRITE, Sprite_Exists, true));
  return sprite != nullptr && sprite->IsSkeleton() ? sprite : nullptr;
}

void F_SkeletonDraw(RValue& result, CInstance* self, CInstance*, int count, RValue* args) {
  // Set before any early return, so the result is -1 whether or not something was drawn.
  RValue_SetReal(&result, -1);
  // Read here as well as in the helper, which hands back only the pointer, because the test on
  // self needs the number.
  const int index = QJGetRef(args, 0, REFTYPE_SPRITE, Sprite_Exists, true);
  const CSprite* sprite = SkeletonSpriteArgument(args);
  if (sprite == nullptr) return;
  const DrawArguments a{count, args};
  // An instance showing sprite 12 lends its pose when sprite 12 is drawn; for sprite 15, or
  // without a self, this stays null.
  CSkeletonInstance* own =
      self != nullptr && self->i_spriteindex == index ? self->SkeletonAnimation() : nullptr;
  // Arguments 6, 7 and 10 fall back to 1, not 0: a call with six arguments passes 1, 1, 0, white
  // and 1 for the rest.
  SkeletonDraw_Named(sprite, a.Text(1), a.Text(2), a.Number(3, 0), a.Number(4, 0), a.Number(5, 0),
                     a.Number(6, 1), a.Number(7, 1), a.Number(8, 0), a.Colour(9), a.Number(10, 1), own);
}

void F_SkeletonDrawTime(RValue& result, CInstance*, CInstance*, int count, RValue* args) {
  RValue_SetReal(&result, -1);
  const CSprite* sprite = SkeletonSpriteArgument(args);
  if (sprite == nullptr) return;
  const DrawArguments a{count, args};
  // Unlike F_SkeletonDraw, this never consults self, so no instance's pose is passed on.
  SkeletonDraw_Time(sprite, a.Text(1), a.Text(2), a.Number(3, 0), a.Number(4, 0), a.Number(5, 0),
                    a.Number(6, 1), a.Number(7, 1), a.Number(8, 0), a.Colour(9), a.Number(10, 1));
}

void F_SkeletonDrawInstance(RValue& result, CInstance*, CInstance*, int count, RValue* args) {
  RValue_SetReal(&result, -1);
  // A call without arguments looks up -1 instead of reading args[0].
  const int id = count > 0 ? QJGetInt32(args, 0) : -1;
  CInstance* instance = CInstance::Find(id);
  if (instance == nullptr) {
    // A failed lookup is reported on the console only; no script error is raised here.
    dbg_csol->Output("skeleton_draw_instance: could not find specified instance %d\n", id);
    return;
  }
  CSkeletonInstance* skeleton = instance->SkeletonAnimation();
  if (skeleton == nullptr) {
    dbg_csol->Output("skeleton_draw_instance: specified instance %d does not have skeleton data\n", id);
    return;
  }
  const CSprite* sprite = Sprite_Data(instance->i_spriteindex);
  // Having a pose is not enough: the instance's current sprite must itself be a skeleton,
  // otherwise the call ends without a message.
  if (sprite == nullptr || !sprite->IsSkeleton()) return;
  const DrawArguments a{count, args};
  // The pose is passed by reference, so the null test above has to come first.
  SkeletonDraw_Frame(sprite, *skeleton, a.Text(1), a.Text(2), a.Number(3, 0), a.Number(4, 0), a.Number(5, 0),
                     a.Number(6, 1), a.Number(7, 1), a.Number(8, 0), a.Colour(9), a.Number(10, 1));
}

void F_SkeletonDrawCollision(RValue& result, CInstance*, CInstance*, int count, RValue* args) {
  RValue_SetReal(&result, -1);
  const CSprite* sprite = SkeletonSpriteArgument(args);
  if (sprite == nullptr) return;
  const DrawArguments a{count, args};
  // Only one name is taken, so the numbers start at argument 2, and 5 and 6 are the ones that
  // default to 1.
  SkeletonDraw_Collision(sprite, a.Text(1), a.Number(2, 0), a.Number(3, 0), a.Number(4, 0), a.Number(5, 1),
                         a.Number(6, 1), a.Number(7, 0));
}

}  // namespace

// The handlers are bound without the Padded wrapper, as DrawArguments already copes with short
// calls.
void InstallSkeletonDrawFunctions() {
  Function_Replace("draw_skeleton", F_SkeletonDraw);
  Function_Replace("draw_skeleton_time", F_SkeletonDrawTime);
  Function_Replace("draw_skeleton_instance", F_SkeletonDrawInstance);
  Function_Replace("draw_skeleton_collision", F_SkeletonDrawCollision);
}
