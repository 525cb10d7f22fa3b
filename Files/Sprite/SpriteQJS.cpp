// SWF sprites added at run time from ".qjs" files: the whole file is one
// SWF block, read from the save area when it is there, else from the bundle.
#include "Files/Base/MemoryManager.h"
#include "Files/IO/LoadSave.h"
#include "Files/Sprite/Sprite.h"

bool CSprite::LoadFromQJSFile(const char* path, int xOrigin, int yOrigin) {
  if (path == nullptr) return false;
  int length = 0;
  char* bytes = nullptr;
  if (LoadSave::SaveFileExists(path))
    bytes = LoadSave::ReadSaveFile(path, &length);
  else if (LoadSave::BundleFileExists(path))
    bytes = LoadSave::ReadBundleFile(path, &length);
  if (bytes == nullptr) return false;
  const bool built =
      length > 0 && BuildSWFData(reinterpret_cast<const uint8_t*>(bytes), size_t(length), xOrigin, yOrigin);
  QJ_MEM_FREE(bytes);
  if (built) i_kind = SPRITE_KIND_SWF;
  return built;
}
