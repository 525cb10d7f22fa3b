// Textures made from CPU bitmaps.
#include "Files/Graphics/Bitmap32.h"
#include "Files/Graphics/TextureTable.h"

int GR_Texture_Create_Direct(CBitmap32* bitmap) {
  if (bitmap == nullptr) return -1;
  int size = 0;
  const uint8_t* pixels = bitmap->GetData(&size);
  // Without pixels the byte count would not match the size and the table
  // would take the (absent) bytes for an image file.
  if (pixels == nullptr) return -1;
  return GR_Texture_Create_And_Fill(bitmap->GetWidth(), bitmap->GetHeight(), pixels, unsigned(size),
                                    eTextureFormat_RGBA8, 0);
}

int GR_Texture_Create_Bitmap(IBitmap* bitmap, bool removeback, bool smooth) {
  if (bitmap == nullptr) return -1;
  CBitmap32 converted(bitmap, removeback, smooth);
  return GR_Texture_Create_Direct(&converted);
}
