/*
 * Fills slots of the sprite table at run time from files, inline text, raw pixels, other sprites
 * and downloads. Local sources load before the call returns: the loader call goes as a lambda to
 * AddLoaded, which takes the new slot back on failure, or to ReplaceLoaded, which keeps the slot.
 * A URL goes to StartDownload, which hands a heap record to the HTTP request; a completion
 * callback builds the sprite from it and the clean-up callback frees it. The ticket in the record
 * ties a download to its claim, so an outdated arrival still answers the event but leaves the slot
 * alone.
 */
#include "Files/Sprite/SpriteAdd.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Files/AsyncEvent/AsyncPost.h"
#include "Files/AsyncEvent/HttpRequest.h"
#include "Files/Base/Console.h"
#include "Files/DataStructures/DsService.h"
#include "Files/Http/HttpLoadSave.h"
#include "Files/IO/LoadSave.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"

namespace {

// What a download needs to build its sprite when it arrives.
struct SpriteDownload {
  // Kept as an index, not a sprite pointer, because the slot may hold another sprite, or none, by
  // the time the data arrives.
  int index;
  int frames;
  int xorigin;
  int yorigin;
  int flags;        // kFlag*
  uint32_t ticket;  // the claim on the slot (Sprite_NewLoadTicket)
  std::string url;  // as given: a redirect changes the record's
};

enum : int { kFlagPrecise = 1, kFlagRemoveBack = 2, kFlagSmooth = 4, kFlagFourth = 8 };

bool IsURL(const char* name) {
  return std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0;
}

bool IsDataText(const char* name) { return std::strncmp(name, "data:", 5) == 0; }

// A file in the save area or the bundle.
bool IsFile(const char* name) { return LoadSave::SaveFileExists(name) || LoadSave::BundleFileExists(name); }

// Where LoadFromFile will find the name: a "data:" text, the save area or the bundle.
bool Resolves(const char* name) { return IsDataText(name) || IsFile(name); }

// SWF files (".qjs"), in any letter case, load through the SWF reader.
bool IsSWFName(const char* name) {
  // The length test keeps the pointer from starting before the text when the name has fewer than
  // four characters.
  const size_t length = std::strlen(name);
  return length >= 4 && strncasecmp(name + length - 4, ".qjs", 4) == 0;
}

// Null until the maker is installed; Sprite_CreatePlaceholder then answers -1.
SpriteSlotMaker g_placeholderMaker = nullptr;

// Starts the download of a URL into the slot; its claim voids earlier ones.
// With `placeholder` a failed download fills the slot with the placeholder.
void StartDownload(int index, const char* url, int frames, bool precise, bool removeBackground, bool smooth,
                   bool fourth, int xorigin, int yorigin, bool placeholder) {
  // Each option has its own bit, so precise with smooth packs to 1 | 4 = 5 and is tested bit by
  // bit on arrival.
  const int flags = (precise ? kFlagPrecise : 0) | (removeBackground ? kFlagRemoveBack : 0) |
                    (smooth ? kFlagSmooth : 0) | (fourth ? kFlagFourth : 0);
  // The ticket is drawn before the request starts, so the record already carries its claim
  // whenever the callback runs. The record must outlive this function; ASYNCFunc_SpriteCleanup
  // deletes it.
  auto* download =
      new SpriteDownload{index, frames, xorigin, yorigin, flags, Sprite_NewLoadTicket(index), url};
  LoadSave::HTTP_Get(url, placeholder ? ASYNCFunc_SpriteAddOrCreatePlaceholder : ASYNCFunc_SpriteAdd,
                     ASYNCFunc_SpriteCleanup, download, LoadSave::HTTP_ConnectTimeout());
}

bool LoadInto(CSprite* sprite, const char* name, int frames, bool precise, bool removeBackground, bool smooth,
              bool fourth, int xorigin, int yorigin) {
  // The frame count and the option flags have no effect on SWF files; just the origin is passed
  // on.
  if (IsSWFName(name)) return sprite->LoadFromQJSFile(name, xorigin, yorigin);
  return sprite->LoadFromFile(name, frames, precise, removeBackground, smooth, fourth, xorigin, yorigin,
                              !removeBackground);
}

// Crop sizes of entries trimmed from scaled pages, as their kept originals had them.
void ScaleCrops(CSprite* copy, const std::vector<QJTPageEntry>& kept) {
  for (size_t i = 0; i < kept.size() && int(i) < copy->i_numLocalPageEntries; ++i) {
    QJTPageEntry* entry = copy->i_pageEntries[i];
    // Entries with no kept original stay as they are, and a kept width of 0 would make the
    // division below fail.
    if (entry == nullptr || kept[i].w == 0) continue;
    // The factor is whole and comes from the widths alone. A kept crop of 64 over a page width of
    // 32 gives 2, so a trimmed crop of 30 x 20 becomes 60 x 40, and ow and oh follow it.
    const int factor = kept[i].CropWidth / kept[i].w;
    entry->CropWidth = int16_t(entry->CropWidth * factor);
    entry->CropHeight = int16_t(entry->CropHeight * factor);
    entry->ow = entry->CropWidth;
    entry->oh = entry->CropHeight;
  }
}

// A new slot filled by `load`; -1, and the table as it was, when it fails.
template <typename Load>
int AddLoaded(Load load) {
  // Sprite_DropLast removes whichever slot is last, so a loader passed in here must not append
  // sprites of its own.
  const int index = Sprite_AddEmpty();
  if (!load(Sprite_Data(index))) {
    Sprite_DropLast();
    return -1;
  }
  Sprite_Bind(index);
  return index;
}

// The slot's pending loads ended, then the slot (a sprite made in an empty
// one) filled by `load`; its answer.
template <typename Load>
bool ReplaceLoaded(int index, Load load) {
  // Done before loading, as a download still under way could otherwise overwrite the new image
  // later. A load that then fails does not bring the ended downloads back.
  Sprite_EndPendingLoads(index);
  const bool loaded = load(Sprite_Occupy(index));
  Sprite_Occupy(index);  // the load cleared the name: registered again
  return loaded;
}

}  // namespace

void Sprite_PostImageLoaded(const char* name, int id, int httpStatus, int status) {
  // Entries are passed as key, number, text; the numeric ones give nullptr as text. A null name is
  // posted as an empty string.
  const int map = CreateDsMap(4, "filename", 0.0, name != nullptr ? name : "", "id", double(id), nullptr,
                              "http_status", double(httpStatus), nullptr, "status", double(status), nullptr);
  CreateAsynEventWithDSMap(map, kImageLoadedEvent);
}

int ASYNCFunc_SpriteAdd(HTTP_REQ_CONTEXT* context, void* userData, int* mapIndex) {
  const auto* download = static_cast<const SpriteDownload*>(userData);
  // Limits the byte count to what the buffer can hold: 5000 received with a capacity of 4096
  // counts as 4096, and a missing buffer as 0.
  const int32_t held =
      context->m_pData == nullptr ? 0 : std::clamp(context->m_Received, 0, context->m_Capacity);
  *mapIndex = CreateDsMap(4, "filename", 0.0, download->url.c_str(), "id", double(download->index), nullptr,
                          "http_status", double(context->m_HttpStatus), nullptr, "status",
                          double(held > 0 ? kImageLoaded : kImageNoData), nullptr);
  CSprite* sprite = Sprite_Data(download->index);
  // Checked after the map is built, so the event still reports a download whose slot was emptied
  // or claimed again. The "status" entry looks at the byte count alone: a 404 with a 300-byte body
  // posts status 0, yet builds no sprite.
  if (sprite == nullptr || !Sprite_LoadTicketHolds(download->index, download->ticket))
    return kImageLoadedEvent;
  if (context->m_HttpStatus == 200 && held > 0) {
    const int flags = download->flags;
    if (!sprite->LoadFromBuffer(context->m_pData, held, download->frames, (flags & kFlagPrecise) != 0,
                                (flags & kFlagRemoveBack) != 0, (flags & kFlagSmooth) != 0, download->xorigin,
                                download->yorigin, (flags & kFlagRemoveBack) == 0))
      dbg_csol->Output("Failed to decode data in Sprite_Add %s\n", download->url.c_str());
  }
  // Reached after a failed download or decode as well, not just after a successful load.
  Sprite_Bind(download->index);
  Sprite_MarkInstancesDirty(download->index);
  return kImageLoadedEvent;
}

int ASYNCFunc_SpriteAddOrCreatePlaceholder(HTTP_REQ_CONTEXT* context, void* userData, int* mapIndex) {
  if (context->m_HttpStatus == 200) return ASYNCFunc_SpriteAdd(context, userData, mapIndex);
  const auto* download = static_cast<const SpriteDownload*>(userData);
  // The same claim check as in ASYNCFunc_SpriteAdd, needed here because this path does not go
  // through it; without it a late failure would draw the placeholder over a newer sprite.
  if (Sprite_Data(download->index) != nullptr && Sprite_LoadTicketHolds(download->index, download->ticket)) {
    Sprite_CreatePlaceholder(download->index);
    Sprite_Bind(download->index);
    Sprite_MarkInstancesDirty(download->index);
  }
  return kImageLoadedEvent;
}

void Sprite_SetPlaceholderMaker(SpriteSlotMaker maker) { g_placeholderMaker = maker; }

int Sprite_CreatePlaceholder(int index) {
  return g_placeholderMaker != nullptr ? g_placeholderMaker(index) : -1;
}

void ASYNCFunc_SpriteCleanup(HTTP_REQ_CONTEXT* context) {
  // Runs as the request's clean-up, after which nothing may read the record. Clearing the pointer
  // makes a repeated call harmless, since deleting null does nothing.
  delete static_cast<SpriteDownload*>(context->m_pUserData);
  context->m_pUserData = nullptr;
}

int Sprite_Add(const char* name, int frames, bool precise, bool removeBackground, bool smooth, bool fourth,
               int xorigin, int yorigin, bool placeholderOnFailure) {
  if (name == nullptr) return -1;
  // Tested before the local lookup. A URL ending in ".qjs" therefore never reaches LoadInto; its
  // bytes go to LoadFromBuffer like those of other downloads.
  if (IsURL(name)) {
    const int index = Sprite_AddEmpty();
    StartDownload(index, name, frames, precise, removeBackground, smooth, fourth, xorigin, yorigin,
                  placeholderOnFailure);
    return index;
  }
  // An unknown name is turned away before a slot is appended, so the table is not touched.
  if (!Resolves(name)) return -1;
  return AddLoaded([&](CSprite* sprite) {
    return LoadInto(sprite, name, frames, precise, removeBackground, smooth, fourth, xorigin, yorigin);
  });
}

bool Sprite_Replace(int index, const char* name, int frames, bool precise, bool removeBackground, bool smooth,
                    bool fourth, int xorigin, int yorigin) {
  if (name == nullptr || index < 0 || index >= Sprite_Number()) return false;
  if (IsURL(name)) {
    Sprite_EndPendingLoads(index);
    Sprite_Occupy(index);
    StartDownload(index, name, frames, precise, removeBackground, smooth, fourth, xorigin, yorigin, false);
    // False here means "not loaded yet", so callers cannot tell a started download from a failure
    // by the result.
    return false;
  }
  // Comes before ReplaceLoaded so that a missing file leaves the slot's sprite and its pending
  // loads alone. An undecodable file is found out later, when both have already been given up.
  if (!Resolves(name)) return false;
  return ReplaceLoaded(index, [&](CSprite* sprite) {
    return LoadInto(sprite, name, frames, precise, removeBackground, smooth, fourth, xorigin, yorigin);
  });
}

int Sprite_Add_Alpha(const char* name, int frames, bool precise, bool fourth, int xorigin, int yorigin) {
  if (name == nullptr || !IsFile(name)) return -1;
  return AddLoaded([&](CSprite* sprite) {
    // Background removal and the last argument are both true here, whereas LoadInto passes the
    // opposite of removeBackground as the last one.
    return sprite->LoadFromFile(name, frames, precise, true, false, fourth, xorigin, yorigin, true);
  });
}

bool Sprite_Replace_Alpha(int index, const char* name, int frames, bool precise, bool fourth, int xorigin,
                          int yorigin) {
  if (name == nullptr || index < 0 || index >= Sprite_Number() || !IsFile(name)) return false;
  return ReplaceLoaded(index, [&](CSprite* sprite) {
    return sprite->LoadFromFile(name, frames, precise, true, false, fourth, xorigin, yorigin, true);
  });
}

int Sprite_Add_BIN(void* pixels, int width, int height, int frames, bool precise, bool smooth, int xorigin,
                   int yorigin) {
  // There is no name to check first, so LoadFromData alone decides whether the new slot stays.
  return AddLoaded([&](CSprite* sprite) {
    return sprite->LoadFromData(pixels, width, height, frames, precise, false, smooth, xorigin, yorigin,
                                true);
  });
}

int Sprite_Duplicate(int index) {
  CSprite* source = Sprite_Data(index);
  if (source == nullptr) return -1;
  const int copyIndex = Sprite_AddEmpty();
  CSprite* copy = Sprite_Data(copyIndex);
  copy->Assign(source);
  // Without CPU bitmaps the copy must fetch its own frames. The entries are saved by value first,
  // because ScaleCrops needs their sizes from before TakeOwnFrames. A null entry is saved as an
  // empty one, which keeps position i in the list matched to frame i.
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
  // Everything is checked before the destination is touched, so a refused call leaves its sprite
  // and pending loads intact.
  if (from == nullptr || destination < 0 || destination >= Sprite_Number()) return false;
  Sprite_EndPendingLoads(destination);
  CSprite* to = Sprite_Occupy(destination);
  to->Assign(from);
  Sprite_Bind(destination);
  return true;
}

bool Sprite_Merge(int destination, int source) {
  CSprite* to = Sprite_Data(destination);
  CSprite* from = Sprite_Data(source);
  // Unlike Sprite_Assign, the destination must already hold a sprite; none is made in an empty
  // slot.
  if (to == nullptr || from == nullptr) return false;
  Sprite_EndPendingLoads(destination);
  to->AddFromSprite(from);
  return true;
}
