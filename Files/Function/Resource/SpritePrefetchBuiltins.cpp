/*
 * Makes the texture pages of sprites resident or drops them again, for scripts that name one
 * sprite or an array of them. The four handlers only choose a direction: Single and Multi read the
 * sprites, and HandleSprite walks the pages of each. Its Outcome tells them whether to go on, and
 * decides between the results 0 and -1. Prefetching may load a page, while flushing looks only at
 * what is already loaded and is preceded by one Graphics::Flush per call.
 */
#include "Files/Function/Resource/SpritePrefetchBuiltins.h"

#include "Files/Base/Console.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefTypes.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Function/Resource/UsableTexturePage.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Sprite/SkeletonSprite.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"

namespace {

// How one sprite's handling ended.
enum class Outcome {
  // Also the ending for a missing sprite, so one bad index does not stop an array and the call can
  // still answer 0.
  Done,     // a bitmap sprite's pages handled, or a missing sprite told
  Stopped,  // a vector or skeleton sprite: the call ends at -1
};

// One sprite; `prefix` starts the console lines ("sprite_prefetch" ...).
Outcome HandleSprite(int index, bool prefetch, const char* prefix) {
  const CSprite* sprite = Sprite_Data(index);
  // The strict reading can raise an error and still return when errors are suppressed; this line
  // then names the index.
  if (sprite == nullptr) {
    dbg_csol->Output("%s: Sprite id %d not found\n", prefix, index);
    return Outcome::Done;
  }
  if (sprite->i_kind == SPRITE_KIND_SWF || sprite->i_kind == SPRITE_KIND_VECTOR) {
    dbg_csol->Output("%s: not supported for vector sprites (sprite id %d)\n", prefix, index);
    return Outcome::Stopped;
  }
  // A skeleton sprite draws from its atlas, so its pages come from the skeleton and not from
  // FrameTextureId.
  if (sprite->i_kind == SPRITE_KIND_SKELETON) {
    const CSkeletonSprite* skeleton = sprite->i_skeleton;
    if (skeleton == nullptr || !skeleton->HasData()) {
      dbg_csol->Output("%s: spine sprite does not have skeleton (sprite id %d)\n", prefix, index);
      return Outcome::Stopped;
    }
    // The atlas pages are handled; the call still ends here (at -1).
    for (int page = 0; page < skeleton->GetNumAtlasTextures(); ++page) {
      const int texture = skeleton->GetAtlasTextureID(page);
      // An atlas page without a texture is reported and skipped, and the remaining pages are still
      // handled.
      if (texture == -1) {
        dbg_csol->Output("%s: spine sprite atlas texture not valid (sprite id %d)\n", prefix, index);
        continue;
      }
      // The lookup without loading matters: fetching a page in full only to drop it would be
      // wasted work.
      if (!prefetch) {
        if (const TextureTableEntry* entry = UsableTexturePage(GR_Texture_Get_NoLoad(texture)))
          Graphics::FlushTexture(entry->texture);
      } else if (const TextureTableEntry* entry =
                     UsableTexturePage(GR_Texture_Get(texture, false, true, false, true))) {
        Graphics::PrefetchTexture(entry->texture);
        // Refreshed for each atlas page, using that page's own group, whereas the bitmap path
        // below refreshes once after its loop.
        TextureGroupInfo_RefreshTextureState(entry->group);
      }
    }
    return Outcome::Stopped;
  }
  // Holds the group of the latest page made resident, and stays -1 while no page has been usable.
  int lastGroup = -1;
  for (int frame = 0; frame < sprite->i_numFrames; ++frame) {
    const int page = sprite->FrameTextureId(frame);
    if (!prefetch) {
      if (const TextureTableEntry* entry = UsableTexturePage(GR_Texture_Get_NoLoad(page)))
        Graphics::FlushTexture(entry->texture);
      continue;
    }
    if (const TextureTableEntry* entry = UsableTexturePage(GR_Texture_Get(page, false, true, false, true))) {
      Graphics::PrefetchTexture(entry->texture);
      lastGroup = entry->group;
    }
  }
  if (prefetch) TextureGroupInfo_RefreshTextureState(lastGroup);
  return Outcome::Done;
}

// Takes the address of one value and reads it at index 0, so it serves both an argument list and a
// single array element.
int SpriteArgument(RValue* value) { return QJGetRef(value, 0, REFTYPE_SPRITE, Sprite_Exists); }

void Single(RValue& result, RValue* arguments, bool prefetch) {
  SetRealResult(result, -1);
  const int index = SpriteArgument(arguments);
  // Comes before any page is dropped, and only when flushing.
  if (!prefetch) Graphics::Flush();
  if (HandleSprite(index, prefetch, prefetch ? "sprite_prefetch" : "sprite_flush") == Outcome::Done)
    SetRealResult(result, 0);
}

// Handles the elements in order and stops at the first vector or skeleton sprite. For a bitmap, a
// vector and another bitmap, the first is handled, the last is never reached and the result is -1.
// An empty array gives 0.
void Multi(RValue& result, RValue* arguments, bool prefetch) {
  SetRealResult(result, -1);
  const char* prefix = prefetch ? "sprite_prefetch_multi" : "sprite_flush_multi";
  if (arguments[0].Kind() != VALUE_ARRAY) {
    dbg_csol->Output("%s: parameter should be array of sprite indices\n", prefix);
    return;
  }
  // A value can be of array kind and still hold no array, so the pointer is tested before its
  // length is read.
  RefDynamicArrayOfRValue* array = arguments[0].pRefArray;
  if (array == nullptr) {
    dbg_csol->Output("%s: array parameter invalid\n", prefix);
    return;
  }
  if (!prefetch) Graphics::Flush();
  for (int i = 0; i < array->m_length; ++i)
    if (HandleSprite(SpriteArgument(&array->m_Array[i]), prefetch, prefix) == Outcome::Stopped) return;
  SetRealResult(result, 0);
}

void F_SpritePrefetch(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  Single(result, arguments, true);
}
void F_SpriteFlush(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  Single(result, arguments, false);
}
void F_SpritePrefetchMulti(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  Multi(result, arguments, true);
}
void F_SpriteFlushMulti(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  Multi(result, arguments, false);
}

}  // namespace

// Each name must match one the resource group has registered, since the handler takes over by
// name.
void InstallSpritePrefetchFunctions() {
  Function_Replace("sprite_prefetch", F_SpritePrefetch);
  Function_Replace("sprite_prefetch_multi", F_SpritePrefetchMulti);
  Function_Replace("sprite_flush", F_SpriteFlush);
  Function_Replace("sprite_flush_multi", F_SpriteFlushMulti);
}
