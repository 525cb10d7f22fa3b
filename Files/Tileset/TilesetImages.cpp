// Tilesets made at run time from image files and encoded image bytes. Each
// decodes to RGBA pixels and goes through CreateFromBitmap, so a picture too
// large for a texture is handled in one place.
#include <cstring>
#include <memory>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Graphics/Bitmap.h"
#include "Files/Graphics/ImageDecode.h"
#include "Files/IO/LoadSave.h"
#include "Files/Tileset/Tileset.h"

namespace {

struct MemBlockFree {
  void operator()(char* block) const { QJ_MEM_FREE(block); }
};

bool StartsWith(const void* data, int size, const char* prefix, int count) {
  return data != nullptr && size >= count && std::memcmp(data, prefix, size_t(count)) == 0;
}

// Wraps decoded pixels in a bitmap loader and builds the tileset from its
// first frame.
bool CreateFromPixels(CTileset& tileset, const void* pixels, int width, int height, bool transparent,
                      bool smooth, bool preload, bool frameConstructor) {
  std::unique_ptr<IBitmapLoader> loader(IBitmapLoader::Create(const_cast<void*>(pixels), width, height));
  std::unique_ptr<TBitmap> image(loader->Create(0));
  return tileset.CreateFromBitmap(image.get(), transparent, smooth, preload, frameConstructor);
}

}  // namespace

bool CTileset::LoadFromData(const uint32_t* pixels, int w, int h, bool transparentOption, bool smoothOption,
                            bool preloadOption) {
  CreateFromPixels(*this, pixels, w, h, transparentOption, smoothOption, preloadOption, false);
  return true;
}

bool CTileset::LoadFromFile(const char* path, bool transparentOption, bool smoothOption, bool preloadOption,
                            bool frameConstructor) {
  if (path == nullptr) return false;
  int length = 0;
  std::unique_ptr<char, MemBlockFree> bytes;
  if (LoadSave::SaveFileExists(path))
    bytes.reset(LoadSave::ReadSaveFile(path, &length));
  else if (LoadSave::BundleFileExists(path))
    bytes.reset(LoadSave::ReadBundleFile(path, &length));
  FreeTexture();
  if (bytes == nullptr) return false;
  return LoadFromFileData(path, bytes.get(), length, transparentOption, smoothOption, preloadOption,
                          frameConstructor);
}

bool CTileset::LoadFromFileData(const char* path, const void* data, int size, bool transparentOption,
                                bool smoothOption, bool preloadOption, bool frameConstructor) {
  // A JPEG or GIF that does not decode is tried as the other kinds and ends
  // in the same message as unknown data.
  if (StartsWith(data, size, "\xFF\xD8\xFF", 3) &&
      LoadFromJPEGData(data, size, transparentOption, smoothOption, preloadOption, frameConstructor))
    return true;
  if (StartsWith(data, size, "GIF8", 4) &&
      LoadFromGIFData(data, size, transparentOption, smoothOption, preloadOption, frameConstructor))
    return true;
  if (StartsWith(data, size, "\x89PNG", 4))
    return LoadFromPNGData(data, size, transparentOption, smoothOption, preloadOption, frameConstructor);
  dbg_csol->Output("Failed to decode background data in %s\n", path != nullptr ? path : "");
  return false;
}

// A PNG that does not decode answers false, like the other kinds, rather
// than reporting an empty tileset as loaded.
bool CTileset::LoadFromPNGData(const void* data, int size, bool transparentOption, bool smoothOption,
                               bool preloadOption, bool frameConstructor) {
  int w = 0, h = 0;
  unsigned char* pixels = ReadPNGFile(data, size, &w, &h, false);
  const bool loaded = pixels != nullptr && CreateFromPixels(*this, pixels, w, h, transparentOption,
                                                            smoothOption, preloadOption, frameConstructor);
  FreePNGFile();
  return loaded;
}

bool CTileset::LoadFromJPEGData(const void* data, int size, bool transparentOption, bool smoothOption,
                                bool preloadOption, bool frameConstructor) {
  int w = 0, h = 0;
  unsigned char* pixels = ReadJPEGFile(data, size, &w, &h, false);
  if (pixels == nullptr) return false;
  const bool loaded =
      CreateFromPixels(*this, pixels, w, h, transparentOption, smoothOption, preloadOption, frameConstructor);
  FreeJPEGFile(pixels);
  return loaded;
}

bool CTileset::LoadFromGIFData(const void* data, int size, bool transparentOption, bool smoothOption,
                               bool preloadOption, bool frameConstructor) {
  int w = 0, h = 0;
  unsigned char* pixels = ReadGIFFile(data, size, &w, &h, false, false);
  if (pixels == nullptr) return false;
  const bool loaded =
      CreateFromPixels(*this, pixels, w, h, transparentOption, smoothOption, preloadOption, frameConstructor);
  FreeGIFFile(pixels);
  return loaded;
}
