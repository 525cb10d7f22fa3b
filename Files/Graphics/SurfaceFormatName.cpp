/*
 * Maps a surface format code to a fixed name. The names are string literals, so callers must not
 * free them, and a code without a case gets the default name rather than null.
 */
#include "Files/Graphics/SurfaceFormatName.h"

#include "Files/Graphics/Texture.h"

const char* GetSurfaceFormatName(int format) {
  switch (format) {
    case eTextureFormat_RGBA8:
      return "surface_rgba8unorm";
    case eTextureFormat_R16F:
      return "surface_r16float";
    case eTextureFormat_R32F:
      return "surface_r32float";
    case eTextureFormat_RGBA4:
      return "surface_rgba4unorm";
    case eTextureFormat_R8:
      return "surface_r8unorm";
    case eTextureFormat_RG8:
      return "surface_rg8unorm";
    case eTextureFormat_RGBA16F:
      return "surface_rgba16float";
    case eTextureFormat_RGBA32F:
      return "surface_rgba32float";
    default:
      return "surface_unknown";
  }
}
