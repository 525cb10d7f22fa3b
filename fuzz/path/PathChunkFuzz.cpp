// Arbitrary bytes as a PATH chunk whose image is the chunk itself, so every
// record, name and point list is checked against it; then positions,
// transforms of whatever loaded, and drawing of the first two paths.
#include <cstdint>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Path/Path.h"
#include "Files/Path/PathMain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  g_fInhibitDefaultOutput = true;
  // An exact-size copy: any read past the end is caught by the sanitizer.
  std::vector<uint8_t> image(data, data + size);
  Wad_SetImage(image.data(), uint32_t(size));
  if (Path_Load(image.data(), uint32_t(size), image.data())) {
    std::vector<int> indices;
    Path_List(indices);
    // A long path draws up to a million strip vertices, and every offset of
    // the list may name the same record: beyond the first two paths, drawing
    // only repeats that work, a thousand times over in a 4 KB input.
    int drawn = 0;
    for (int index : indices) {
      CPath* path = Path_Data(index);
      (void)Path_Name(index);
      (void)path->GetPosition(0.5f);
      (void)path->GetPosition(0.999f);
      if (drawn++ < 2) path->Draw(0.0f, 0.0f, false);
      path->Reverse();
      path->Rotate(30.0f);
      path->SetKind(PATH_KIND_SMOOTH);
    }
  }
  Path_Quit();
  Wad_SetImage(nullptr, 0);
  return 0;
}
