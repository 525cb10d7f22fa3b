// Arbitrary bytes as a font file given to font_add: the face is opened from
// memory, its glyph table built and text drawn into a checked batch through
// a cache too small for it, so glyphs are rendered (and the batch flushed)
// midway through a string.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Font/Font.h"
#include "Files/Font/FontTable.h"
#include "Files/IO/LoadSave.h"
#include "fuzz/FuzzScratch.h"
#include "fuzz/font/CheckedBatch.h"

namespace {
std::string Bundle() {
  static const std::string folder = [] { return MakeFuzzScratchFolder("fuzz_font_add"); }();
  return folder;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_fInhibitDefaultOutput = true;
  CheckedBatch::Install();
  const std::string path = Bundle() + "/face.ttf";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  LoadSave::SetBundleDirectory(Bundle());
  g_nFontTextureSize = 128;
  Font_Init();
  const int index = Font_Add("face.ttf", 11, false, false, 32, 127);
  if (CFontKZ* font = Font_Data(index)) {
    const uint32_t text[] = {'H', 'e', 'y', 0x25AF, 0xFFFF, 0};
    const uint32_t many[] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P',
                             'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', 'a', 'b', 'c', 'd', 0};
    font->Draw_String(0, 0, text, 0xFFFFFF, 1);
    font->Draw_String(0, 0, many, 0xFFFFFF, 1);
    font->Draw_String(0, 0, text, 0xFFFFFF, 1);
    font->EnableSDFRendering(true);
    font->Draw_String(0, 0, text, 0xFFFFFF, 1);
  }
  FINALIZE_Font_Main();
  return 0;
}
