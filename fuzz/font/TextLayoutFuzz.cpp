// Arbitrary bytes as text (any UTF-8, valid or not) broken into lines with
// the built-in font, measured and drawn into a checked batch: the first byte
// picks the width (0, small, huge or none) and the box layout's alignment;
// the rest is the text.
#include <cstdint>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Font/TextLayout.h"
#include "fuzz/font/CheckedBatch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  g_fInhibitDefaultOutput = true;
  CheckedBatch::Install();
  constexpr int kWidths[] = {0, 1, 9, 37, 200, 10000000, 2147483647, -1};
  const int width = kWidths[data[0] & 7];
  const int align = (data[0] >> 3 & 3) | (data[0] >> 5 & 3) << 8;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  TStringList list;
  Split_TextBlock(text.c_str(), width, &list);
  (void)GR_Text_Width(text.c_str(), -1, width);
  (void)GR_Text_Height(text.c_str(), 3, width);
  GR_Text_Draw(0, 0, text.c_str(), -1, width);
  float w = 0, h = 0;
  Split_TextBlock_IDEstyle(text.c_str(), &list, width, 100, align, (data[0] & 0x80) != 0, 1.5f, 2, 3, &w, &h);
  GR_StringList_Draw_IDEstyle(0, 0, &list, 1.5f, nullptr, true);
  return 0;
}
