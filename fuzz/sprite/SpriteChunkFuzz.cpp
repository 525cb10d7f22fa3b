// Arbitrary bytes as an SPRT chunk whose image is the chunk itself, so every
// record, frame list, mask block, nine-slice block and page entry is checked
// against it; then the frames, boxes and copies of whatever loaded.
#include <cstdint>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"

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
      const int copy = Sprite_AddEmpty();
      Sprite_Data(copy)->Assign(sprite);
    }
  }
  FINALIZE_Sprite_Main();
  Wad_SetImage(nullptr, 0);
  return 0;
}
