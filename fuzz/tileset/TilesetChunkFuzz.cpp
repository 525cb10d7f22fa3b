// Arbitrary bytes as a BGND chunk whose image is the chunk itself, so every
// record, name, page entry and tile table is checked against it; then every
// lookup and every tile of every loaded tileset, at frames in and out of its
// rows.
#include <cstdint>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Tileset/Tileset.h"
#include "Files/Tileset/TilesetTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  g_fInhibitDefaultOutput = true;
  // An exact-size copy: any read past the end is caught by the sanitizer.
  std::vector<uint8_t> image(data, data + size);
  Wad_SetImage(image.data(), uint32_t(image.size()));
  Tileset_Init();
  if (Tileset_Load(image.data(), uint32_t(image.size()), image.data())) {
    std::vector<int> indices;
    Tileset_List(indices);
    for (int index : indices) {
      const CTileset* tileset = Tileset_Data(index);
      (void)Tileset_Find(Tileset_Name(index));
      const uint32_t last = uint32_t(tileset->tileCount) + 2;
      for (uint32_t tile = 0; tile < last && tile < 4096; ++tile)
        for (int frame = -1; frame <= tileset->frameCount && frame < 64; ++frame)
          (void)tileset->TileAt(tile, frame);
      (void)tileset->TileAt(0xFFFFFFFFu, 0);
    }
  }
  FINALIZE_Tileset();
  Wad_SetImage(nullptr, 0);
  return 0;
}
