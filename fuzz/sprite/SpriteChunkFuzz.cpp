// Arbitrary bytes as an SPRT chunk whose image is the chunk itself, so every
// record, frame list, mask block, nine-slice block and page entry is checked
// against it; then the frames, boxes, copies and the precise tests over the
// file's masks of whatever loaded; unscaled, unturned pairs must answer as
// sampling every pixel centre does. Skeleton sprites answer their queries.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Files/Animation/SkelSkeleton.h"
#include "Files/Base/Console.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Sprite/SkeletonSprite.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteMaskWords.h"
#include "Files/Sprite/SpriteTable.h"

namespace {
// Instance boxes of a few pixels keep the walks short whatever the sprite's
// own box says; the masks are read wherever the placements map.
void PreciseTests(const CSprite& sprite) {
  const tagQJRECT box = {-3.5f, -2.25f, 9.75f, 7.5f}, other = {0, 0, 12, 12};
  for (int frame : {-1, 0, 1, 5}) {
    (void)sprite.GetMaskData(frame);
    for (float angle : {0.0f, 33.0f}) {
      (void)sprite.PreciseCollision(frame, &box, 0.5f, 0.25f, 1, 1, angle, &sprite, frame + 1, &other, 2, 3,
                                    1, 1, 0);
      (void)sprite.PreciseCollision(frame, &box, 0.5f, 0.25f, -2, 0.5f, angle, &sprite, frame, &other, 2, 3,
                                    1, 1, 0);
      (void)sprite.OrigPreciseCollision(frame, &box, 0.5f, 0.25f, 1, 1, angle, &sprite, frame, &other, 2, 3,
                                        1, 1, 0);
      (void)sprite.OrigPreciseCollision(frame, &box, 0.5f, 0.25f, -1, 2, 0, &sprite, frame, &other, 2, 3, 1,
                                        1, 0);
      (void)sprite.PreciseCollisionPoint(frame, 0, 0, 1, 1, angle, 3.5f, 2.5f);
      (void)sprite.OrigPreciseCollisionPoint(frame, 0, 0, -1, 1, angle, 3, 2);
      (void)sprite.PreciseCollisionRectangle(frame, &box, 0, 0, 1, 1, angle, &other);
      (void)sprite.OrigPreciseCollisionRectangle(frame, &box, 0, 0, 1, 1, angle, &other);
      (void)sprite.PreciseCollisionEllipse(frame, &box, 0, 0, 1, 1, angle, &other);
      (void)sprite.PreciseCollisionLine(frame, &box, 0, 0, 1, 1, angle, -3, -2, 9, 7);
      (void)sprite.PreciseCollisionLine(frame, &box, 0, 0, 1, 1, angle, 1, -2, 2, 7);
      (void)sprite.OrigPreciseCollisionLine(frame, &box, 0, 0, 1, 1, angle, -3, -2, 9, 7);
      (void)sprite.OrigPreciseCollisionLine(frame, &box, 0, 0, 1, 1, angle, 1, -2, 2, 7);
    }
  }
}
// Unscaled, unturned pairs at whole and fractional places, through the
// word copies of the file's masks and through sampling.
void StraightPairs(const CSprite& sprite) {
  const float places[][2] = {{0, 0}, {0.5f, 0.25f}, {-3, 2}, {7.75f, -1.5f}, {-0.49f, 31.5f}};
  for (int frame : {-1, 0, 2})
    for (const auto& a : places)
      for (const auto& b : places) {
        const tagQJRECT boxA = {a[0] - 4, a[1] - 4, a[0] + 40, a[1] + 40};
        const tagQJRECT boxB = {b[0] - 9.5f, b[1], b[0] + 20, b[1] + 24.25f};
        const bool words = sprite.PreciseCollision(frame, &boxA, a[0], a[1], 1, 1, 0, &sprite, frame + 1,
                                                   &boxB, b[0], b[1], 1, 1, 0);
        const bool sampled = SampledPairCollision(sprite, frame, &boxA, a[0], a[1], 1, 1, 0, &sprite,
                                                  frame + 1, &boxB, b[0], b[1], 1, 1, 0);
        if (words != sampled) std::abort();
      }
}
// A skeleton read from the record answers its queries and poses in every skin.
void SkeletonQueries(const CSprite& sprite) {
  const CSkeletonSprite* skeleton = sprite.i_skeleton;
  if (skeleton == nullptr || !skeleton->HasData()) return;
  for (int page = -1; page <= skeleton->GetNumAtlasTextures(); ++page)
    (void)skeleton->GetAtlasTextureID(page);
  for (const auto& slot : skeleton->Data()->slots) (void)skeleton->GetAttachmentsForSlot(slot->name.c_str());
  skel::Skeleton pose(skeleton->Data());
  int w = 0, h = 0;
  sprite.GetSkeletonSpriteSize(&pose, w, h);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  g_fInhibitDefaultOutput = true;
  // An exact-size copy: any read past the end is caught by the sanitizer.
  std::vector<uint8_t> image(data, data + size);
  Wad_SetImage(image.data(), uint32_t(size));
  Sprite_Init();
  if (Sprite_Load(image.data(), uint32_t(size), image.data())) {
    std::vector<int> indices;
    Sprite_List(indices);
    for (int index : indices) {
      CSprite* sprite = Sprite_Data(index);
      (void)Sprite_Find(Sprite_Name(index));
      tagQJRECT rect;
      sprite->GetBoundingBoxImg(&rect, 0);
      (void)sprite->GetTexture(-1);
      SkeletonQueries(*sprite);
      PreciseTests(*sprite);
      StraightPairs(*sprite);
      (void)sprite->GetScaledBoundingBox(-1.5f, 2);
      const int copy = Sprite_AddEmpty();
      Sprite_Data(copy)->Assign(sprite);
    }
  }
  FINALIZE_Sprite_Main();
  Wad_SetImage(nullptr, 0);
  return 0;
}
