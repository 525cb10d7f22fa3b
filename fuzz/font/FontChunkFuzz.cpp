// Arbitrary bytes as a FONT chunk whose image is the chunk itself, read in
// the layout the first byte picks, so every record, glyph and kerning list is
// checked against it; then lookups, kerning and measuring over what loaded.
#include <cstdint>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Font/Font.h"
#include "Files/Font/FontTable.h"
#include "Files/GameReader/GameImage.h"
#include "Files/GameReader/HeaderFields.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 0xFFFFFFFFu) return 0;
  g_fInhibitDefaultOutput = true;
  g_wadVersion = (data[0] & 1) != 0 ? 16 : 17;
  // An exact-size copy: any read past the end is caught by the sanitizer.
  std::vector<uint8_t> image(data + 1, data + size);
  Wad_SetImage(image.data(), uint32_t(image.size()));
  Font_Init();
  if (Font_Load(image.data(), uint32_t(image.size()), image.data())) {
    std::vector<int> indices;
    Font_List(indices);
    const uint32_t text[] = {'A', 'V', 0x25AF, 0x10041, ' ', 'a', 0};
    for (int index : indices) {
      CFontKZ* font = Font_Data(index);
      (void)Font_Find(Font_Name(index));
      for (const uint32_t* p = text; *p != 0; ++p)
        (void)CFontKZ::GetKerning('A', font->GetGlyph(int(*p), true));
      (void)font->TextWidth(text, 1.5f);
      (void)font->TextWidthN(text, 4, -2);
      font->Draw_String(0, 0, text, 0xFFFFFF, 1);
    }
  }
  FINALIZE_Font_Main();
  Wad_SetImage(nullptr, 0);
  return 0;
}
