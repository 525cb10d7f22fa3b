/*
 * Turns raw pixel bytes into script values and reads single pixels back from the render target.
 * GR_D3D_GetPixel grabs the pixel, passes its bytes and format to ConvertSurfColToRValue and frees
 * the grabbed memory. Integer formats become one real and float formats a four-element array;
 * DropPixelAlpha accepts either shape.
 */
#include "Files/Function/Graphics/GraphicsPixel.h"

#include <cmath>
#include <cstring>

#include "Files/Base/MemoryManager.h"
#include "Files/Buffer/Half.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/ViewArea.h"

namespace {

enum : int {
  kPixelRGBA8 = 6,
  kPixelR16F = 9,
  kPixelR32F = 10,
  kPixelRGBA4 = 11,
  kPixelR8 = 12,
  kPixelRG8 = 13,
  kPixelRGBA16F = 14,
  kPixelRGBA32F = 15,
};

// Low byte first: the bytes 0x34, 0x12 give 0x1234.
uint16_t PixelWord16(const uint8_t* pixel) { return uint16_t(pixel[0] | pixel[1] << 8); }

// Copied bytewise because the pixel pointer need not be aligned for a float.
float PixelFloat(const uint8_t* pixel) {
  float value;
  std::memcpy(&value, pixel, sizeof value);
  return value;
}

void SetChannels(RValue* result, const double* channels) {
  RefDynamicArrayOfRValue* array = ARRAY_RefAlloc(4);
  array->m_Owner = g_CurrentArrayOwner;
  for (int i = 0; i < 4; ++i) RValue_SetReal(&array->m_Array[i], channels[i]);
  RValue_SetArray(result, array);
}

// 4-bit channel to 8 bits, truncated.
uint32_t Widen4(uint16_t word, int shift) { return uint32_t(((word >> shift) & 15) * 255 / 15); }

}  // namespace

int ConvertSurfColToRValue(RValue* result, const uint8_t* pixel, int format) {
  RValue_SetReal(result, 0.0);
  if (pixel == nullptr) return 0;
  double channels[4] = {0, 0, 0, 0};
  switch (format) {
    case kPixelRGBA8:
      // Alpha is made unsigned before its shift, since 255 << 24 does not fit a signed int.
      RValue_SetReal(result,
                     double(uint32_t(pixel[0] | pixel[1] << 8 | pixel[2] << 16) | uint32_t(pixel[3]) << 24));
      return 1;
    case kPixelRGBA4: {
      const uint16_t word = PixelWord16(pixel);
      // Red sits in bits 8 to 11, green in 4 to 7, blue in 0 to 3 and alpha in 12 to 15. The word
      // 0xF840 gives red 136, green 68, blue 0 and alpha 255, packed as 0xFF004488.
      const uint32_t packed =
          Widen4(word, 8) | Widen4(word, 4) << 8 | Widen4(word, 0) << 16 | Widen4(word, 12) << 24;
      RValue_SetReal(result, double(packed));
      return 1;
    }
    case kPixelR8:
      RValue_SetReal(result, double(pixel[0]));
      return 1;
    case kPixelRG8:
      RValue_SetReal(result, double(PixelWord16(pixel)));
      return 1;
    case kPixelR16F:
      channels[0] = HalfToFloatValue(PixelWord16(pixel));
      break;
    case kPixelR32F:
      channels[0] = PixelFloat(pixel);
      break;
    case kPixelRGBA16F:
      for (int i = 0; i < 4; ++i) channels[i] = HalfToFloatValue(PixelWord16(pixel + 2 * i));
      break;
    case kPixelRGBA32F:
      for (int i = 0; i < 4; ++i) channels[i] = PixelFloat(pixel + 4 * i);
      break;
    default:
      return -1;
  }
  SetChannels(result, channels);
  return 1;
}

void DropPixelAlpha(RValue& pixel) {
  if (pixel.Kind() == VALUE_REAL) {
    // Goes through int64_t because a packed colour can exceed the signed 32-bit range: 4278190335
    // (0xFF0000FF) becomes 255.
    RValue_SetReal(&pixel, double(uint32_t(int64_t(pixel.val)) & 0xFFFFFFu));
    return;
  }
  if (pixel.Kind() != VALUE_ARRAY || pixel.pRefArray->m_length <= 3) return;
  RefDynamicArrayOfRValue* array = pixel.pRefArray;
  // The dropped elements are released while m_length still covers them; the length and the storage
  // shrink afterwards.
  for (int i = 3; i < array->m_length; ++i) FREE_RValue(&array->m_Array[i]);
  array->m_length = 3;
  ARRAY_ShrinkStorage(array, 3);
}

// True means that pixels came back; a format the converter does not know still answers true, with
// the real 0.
bool GR_D3D_GetPixel(int x, int y, RValue& result) {
  int width = 1, height = 1, format = kPixelRGBA8;
  uint8_t* pixels = Graphics::GrabScreenRect(region_width, region_height, x, y, &width, &height, &format);
  if (pixels == nullptr) {
    RValue_SetReal(&result, 0.0);
    return false;
  }
  ConvertSurfColToRValue(&result, pixels, format);
  if (result.Kind() == VALUE_REAL) RValue_SetReal(&result, double(uint32_t(int64_t(result.val))));
  QJ_MEM_FREE(pixels);
  return true;
}
