// Arbitrary bytes as a FEDS chunk whose image is the chunk itself, so every
// record, name and JSON text offset is checked against it; each definition
// that loaded is then looked up by name.
#include <cstdint>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Effects/EffectInfo.h"
#include "Files/Effects/EffectsManager.h"
#include "Files/GameReader/GameImage.h"
#include "tests/Files/Code/ObjectSweepForTest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  g_fInhibitDefaultOutput = true;
  EnsureTestObjectContainer();
  // An exact-size copy: any read past the end is caught by the sanitizer.
  std::vector<uint8_t> image(data, data + size);
  Wad_SetImage(image.data(), uint32_t(size));
  if (EffectDefs_Load(image.data(), uint32_t(size), image.data())) {
    for (const char* name : {"_filter_a", "effect_a", ""}) {
      const EffectInfo* info = Effects_Manager().FindEffectInfo(name);
      if (info != nullptr) (void)info->FindParameter("g_A");
    }
  }
  Effects_Manager().Reset();
  Wad_SetImage(nullptr, 0);
  SweepUnreachableForTest();
  return 0;
}
