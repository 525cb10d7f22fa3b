// Whole texture groups as scripts load and unload them, and their status.
#include "Files/Base/Console.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/TextureLoad/TextureLoadManager.h"

// Loads and unloads a whole texture group by index or name and reports how far it has come.
// Loading builds one group request and lets the manager's state machine run it, at once or over
// later passes; unloading first aborts what is queued, then frees the pages and refreshes the
// group's flags. The name versions only look up the index and pass it on.
bool TextureLoadManager::LoadGroup(int index, bool prefetch, bool async) {
  TextureGroupInfo* group = TextureGroupInfo_GetFromIndex(index);
  if (group == nullptr) {
    rel_csol->Output("TextureLoadManager::LoadGroup(): Texture group with index %d not found\n", index);
    return false;
  }
  if (group->loadType == kTextureGroupDefault) {
    rel_csol->Output(
        "TextureLoadManager::LoadGroup(): Only dynamic groups can be loaded with texturegroup_load() - "
        "\"%s\" is of "
        "type Default\n",
        group->name);
    return true;
  }
  // With prefetch, being loaded is not enough: the pages must have been fetched too.
  if (group->loaded && (!prefetch || group->fetched)) return true;
  // A prefetch load is held back only by another prefetch request, so it can be queued beside a
  // plain one; a plain load is held back by either kind. False here means nothing new was queued.
  if (GetTextureGroupLoadRequestInProgress(index, prefetch) != -1) return false;
  auto* request = new STextureGroupLoadRequest(index, prefetch);
  // The manager's list owns the request from here on, and true means queued, not loaded.
  if (async) return ProcessTextureGroupLoadRequest(request, true);
  ProcessTextureGroupLoadRequest(request, false);
  delete request;
  // The synchronous answer comes from the group's own flags, not from the request's result.
  return group->loaded && (!prefetch || group->fetched);
}

bool TextureLoadManager::LoadGroup(const char* name, bool prefetch, bool async) {
  int index = -1;
  if (TextureGroupInfo_Find(name, &index) == nullptr) {
    rel_csol->Output("TextureLoadManager::LoadGroup(): Texture group %s not found\n",
                     name != nullptr ? name : "");
    return false;
  }
  return LoadGroup(index, prefetch, async);
}

bool TextureLoadManager::UnloadGroup(int index) {
  TextureGroupInfo* group = TextureGroupInfo_GetFromIndex(index);
  if (group == nullptr) {
    rel_csol->Output("TextureLoadManager::UnloadGroup(): Texture group with index %d not found\n", index);
    return false;
  }
  if (group->loadType == kTextureGroupDefault) {
    rel_csol->Output("TextureLoadManager::UnloadGroup(): Texture group %s is in WAD and can't be unloaded\n",
                     group->name);
    return false;
  }
  // Aborting comes first, or a queued request would find a freed page not resident and load it
  // again. Reads already under way still call back; the next step then drops their data.
  AbortTextureGroupLoadRequests(index, true);
  // Vertices already batched may still sample the pages.
  Graphics::Flush();
  for (int id : group->textures) {
    const TextureTableEntry* entry = GR_Texture_Get_NoLoad(id);
    // Only the data file's own pages: they keep their slots for a later load.
    if (entry != nullptr && entry->fileIndex >= 0) GR_Texture_Free(id);
  }
  // Done after the last page is freed, since the loaded and fetched flags that LoadGroup and the
  // status rely on must follow the pages.
  TextureGroupInfo_RefreshTextureState(index);
  return true;
}

bool TextureLoadManager::UnloadGroup(const char* name) {
  int index = -1;
  if (TextureGroupInfo_Find(name, &index) == nullptr) {
    rel_csol->Output("TextureLoadManager::UnloadGroup(): Texture group %s not found\n",
                     name != nullptr ? name : "");
    return false;
  }
  return UnloadGroup(index);
}

// The highest stage reached wins: 3 fetched, 2 loaded, 1 queued, 0 none of these, and -1 for an
// unknown group or no manager. A loaded group with a prefetch request still queued therefore
// reports 2, not 1.
int TextureGroupInfo_GetStatus(int index) {
  const TextureGroupInfo* group = TextureGroupInfo_GetFromIndex(index);
  if (group == nullptr || g_pTexLoadMan == nullptr) return -1;
  if (group->fetched) return 3;
  const int request = g_pTexLoadMan->GetTextureGroupLoadRequestInProgress(index, false);
  const bool queued = request != -1 && g_pTexLoadMan->GetTextureGroupLoadRequest(request) != nullptr;
  if (group->loaded) return 2;
  return queued ? 1 : 0;
}
