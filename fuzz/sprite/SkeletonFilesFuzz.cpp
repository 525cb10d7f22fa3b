// A ".json" and ".atlas" pair of any bytes in the bundle, added as a sprite:
// the first two bytes give the atlas text's length, the rest after it is the
// JSON. A pair that loads is a skeleton sprite with a pose; one that does not
// leaves nothing behind (the path is then tried as an image).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Files/Base/Console.h"
#include "Files/IO/LoadSave.h"
#include "Files/Sprite/SkeletonSprite.h"
#include "Files/Sprite/Sprite.h"
#include "fuzz/FuzzScratch.h"

namespace {

const std::string& Bundle() {
  static const std::string folder = [] {
    std::string made = MakeFuzzScratchFolder("skeleton_files") + "/";
    std::ofstream(made + "game.ios") << "FORM";
    LoadSave::SetGamePath((made + "game.ios").c_str());
    g_fInhibitDefaultOutput = true;
    return made;
  }();
  return folder;
}

void Put(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::string& bundle = Bundle();
  const size_t atlasLength = std::min<size_t>(size - 2, size_t(data[0]) | size_t(data[1]) << 8);
  Put(bundle + "hero.atlas", data + 2, atlasLength);
  Put(bundle + "hero.json", data + 2 + atlasLength, size - 2 - atlasLength);
  CSprite sprite;
  if (sprite.LoadFromFile("hero.json", 1, false, false, false, false, 0, 0, false)) {
    if (sprite.i_kind == SPRITE_KIND_SKELETON) {
      if (sprite.i_skeleton == nullptr || !sprite.i_skeleton->HasData()) std::abort();
      if (sprite.i_width < 0 || sprite.i_height < 0) std::abort();
      for (int page = -1; page <= sprite.i_skeleton->GetNumAtlasTextures(); ++page)
        (void)sprite.i_skeleton->GetAtlasTextureID(page);
    }
  }
  return 0;
}
