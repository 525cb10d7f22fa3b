#include "Files/Sprite/SpriteAdd.h"

#include <cstring>
#include <vector>

#include "Files/AsyncEvent/AsyncPost.h"
#include "Files/DataStructures/DsService.h"
#include "Files/IO/LoadSave.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"

namespace {

enum : int {
  kStatusLoaded = 0,
  kStatusNoData = -1,
  kStatusNotFound = -3,
  kStatusNotFetched = -4,
  kStatusUndecodable = -5,
};

bool IsURL(const char* name) {
  return std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0;
}

bool IsDataText(const char* name) { return std::strncmp(name, "data:", 5) == 0; }

// Where LoadFromFile will find the name: a "data:" text, the save area or the bundle.
bool Resolves(const char* name) {
  return IsDataText(name) || LoadSave::SaveFileExists(name) || LoadSave::BundleFileExists(name);
}

// SWF files (".qjs") load through the SWF reader, which is not built: such
// an add fails as undecodable data does.
bool IsSWFName(const char* name) {
  const size_t length = std::strlen(name);
  return length >= 4 && strncasecmp(name + length - 4, ".qjs", 4) == 0;
}

void PostImageLoaded(const char* name, int id, int status) {
  const int map = CreateDsMap(4, "filename", 0.0, name, "id", double(id), nullptr, "http_status", 0.0,
                              nullptr, "status", double(status), nullptr);
  CreateAsynEventWithDSMap(map, kImageLoadedEvent);
}

bool LoadInto(CSprite* sprite, const char* name, int frames, bool precise, bool removeBackground, bool smooth,
              bool fourth, int xorigin, int yorigin) {
  if (IsSWFName(name)) return false;
  return sprite->LoadFromFile(name, frames, precise, removeBackground, smooth, fourth, xorigin, yorigin,
                              !removeBackground);
}

// Crop sizes of entries trimmed from scaled pages, as their kept originals had them.
void ScaleCrops(CSprite* copy, const std::vector<QJTPageEntry>& kept) {
  for (size_t i = 0; i < kept.size() && int(i) < copy->i_numLocalPageEntries; ++i) {
    QJTPageEntry* entry = copy->i_pageEntries[i];
    if (entry == nullptr || kept[i].w == 0) continue;
    const int factor = kept[i].CropWidth / kept[i].w;
    entry->CropWidth = int16_t(entry->CropWidth * factor);
    entry->CropHeight = int16_t(entry->CropHeight * factor);
    entry->ow = entry->CropWidth;
    entry->oh = entry->CropHeight;
  }
}

}  // namespace

int Sprite_Add(const char* name, int frames, bool precise, bool removeBackground, bool smooth, bool fourth,
               int xorigin, int yorigin, bool) {
  if (name == nullptr) return -1;
  if (IsURL(name)) {
    // The download would fill this slot later; the HTTP layer is not there
    // to start it, so the add ends as an unreachable host's does. A
    // placeholder image would need surfaces, which sit above sprites.
    const int index = Sprite_AddEmpty();
    PostImageLoaded(name, index, kStatusNoData);
    return index;
  }
  if (!Resolves(name)) return -1;
  const int index = Sprite_AddEmpty();
  if (!LoadInto(Sprite_Data(index), name, frames, precise, removeBackground, smooth, fourth, xorigin,
                yorigin)) {
    Sprite_DropLast();
    return -1;
  }
  Sprite_Bind(index);
  return index;
}

bool Sprite_Replace(int index, const char* name, int frames, bool precise, bool removeBackground, bool smooth,
                    bool fourth, int xorigin, int yorigin) {
  if (name == nullptr || index < 0 || index >= Sprite_Number()) return false;
  if (IsURL(name)) {
    Sprite_Occupy(index);
    PostImageLoaded(name, index, kStatusNoData);
    return false;
  }
  if (!Resolves(name)) return false;
  CSprite* sprite = Sprite_Occupy(index);
  const bool loaded =
      LoadInto(sprite, name, frames, precise, removeBackground, smooth, fourth, xorigin, yorigin);
  Sprite_Occupy(index);  // the load cleared the name: registered again
  return loaded;
}

int Sprite_Add_Async(const char* name, int frames, int xorigin, int yorigin, bool) {
  if (name == nullptr) return -1;
  if (frames < 1) frames = 1;
  if (IsURL(name)) {
    const int index = Sprite_AddEmpty();
    PostImageLoaded(name, index, kStatusNotFetched);
    return index;
  }
  if (!LoadSave::SaveFileExists(name) && !LoadSave::BundleFileExists(name)) {
    PostImageLoaded(name, -1, kStatusNotFound);
    return -1;
  }
  const int index = Sprite_AddEmpty();
  const bool loaded =
      LoadInto(Sprite_Data(index), name, frames, false, false, false, false, xorigin, yorigin);
  Sprite_Bind(index);
  PostImageLoaded(name, index, loaded ? kStatusLoaded : kStatusUndecodable);
  return index;
}

int Sprite_Add_BIN(void* pixels, int width, int height, int frames, bool precise, bool smooth, int xorigin,
                   int yorigin) {
  const int index = Sprite_AddEmpty();
  if (!Sprite_Data(index)->LoadFromData(pixels, width, height, frames, precise, false, smooth, xorigin,
                                        yorigin, true)) {
    Sprite_DropLast();
    return -1;
  }
  Sprite_Bind(index);
  return index;
}

int Sprite_Duplicate(int index) {
  CSprite* source = Sprite_Data(index);
  if (source == nullptr) return -1;
  const int copyIndex = Sprite_AddEmpty();
  CSprite* copy = Sprite_Data(copyIndex);
  copy->Assign(source);
  if (copy->i_bitmaps.empty()) {
    std::vector<QJTPageEntry> kept;
    if (copy->i_pageEntries != nullptr && copy->i_numFrames > 0) {
      for (int i = 0; i < copy->i_numFrames && i < copy->PageEntryCount(); ++i)
        kept.push_back(copy->i_pageEntries[i] != nullptr ? *copy->i_pageEntries[i] : QJTPageEntry{});
    }
    if (copy->TakeOwnFrames()) ScaleCrops(copy, kept);
  }
  Sprite_Bind(copyIndex);
  return copyIndex;
}

bool Sprite_Assign(int destination, int source) {
  CSprite* from = Sprite_Data(source);
  if (from == nullptr || destination < 0 || destination >= Sprite_Number()) return false;
  CSprite* to = Sprite_Occupy(destination);
  to->Assign(from);
  Sprite_Bind(destination);
  return true;
}
