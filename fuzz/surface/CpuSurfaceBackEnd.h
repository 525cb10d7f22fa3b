// A graphics back end for fuzz targets that read surfaces: textures are
// records with a size and no pixels, and a read-back aborts unless its
// rectangle lies inside its texture. It answers w x h x 16 zero bytes, room
// for the widest surface format.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "Files/Base/MemoryManager.h"
#include "Files/Graphics/NullGraphicsBackEnd.h"
#include "Files/Graphics/TextureTable.h"

class CpuSurfaceBackEnd : public NullGraphicsBackEnd {
 public:
  Texture* CreateTexture(int w, int h, int, int flags, eTextureFormat format) override {
    Texture* texture = Texture_NewRecord();
    texture->m_Width = w;
    texture->m_Height = h;
    texture->m_Format = format;
    texture->m_Flags = uint32_t(flags);
    return texture;
  }
  uint8_t* Surface_GrabRect(Texture* texture, int x, int y, int w, int h) override {
    if (texture == nullptr || w <= 0 || h <= 0 || x < 0 || y < 0 || int64_t(x) + w > texture->m_Width ||
        int64_t(y) + h > texture->m_Height)
      std::abort();
    return static_cast<uint8_t*>(QJ_MEM_ALLOC(size_t(w) * size_t(h) * 16));
  }
};
