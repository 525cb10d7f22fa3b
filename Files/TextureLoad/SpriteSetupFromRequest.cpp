// The sprite of a decoded asynchronous add: one texture over the image file
// as it was read, the request's trimmed entries on it, its box. Kept with
// the load manager, whose request it takes apart.
#include "Files/Animation/SkelSkeleton.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/ImageMemory.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Sprite/SkeletonSprite.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/TextureLoad/SpriteLoadRequest.h"

namespace {

// Each registered page takes a texture made from its image file (the texture
// keeps the bytes); a page whose image did not come has none.
bool FixupTexturesFromAsyncRequest(SSpriteLoadRequest* request) {
  CSkeletonSprite* skeleton = request->skeleton;
  if (skeleton == nullptr || skeleton->GetAtlas() == nullptr) return false;
  for (size_t i = 0; i < skeleton->PendingPages().size() && i < request->pageData.size(); ++i) {
    auto* data = reinterpret_cast<unsigned char*>(request->pageData[i]);
    if (data == nullptr) continue;
    request->pageData[i] = nullptr;
    skeleton->SetPageTexture(i, GR_Texture_Create_From_File(data, request->pageSizes[i]));
  }
  return skeleton->HasData();
}

}  // namespace

bool CSprite::SetupSkeletonFromRequest(SSpriteLoadRequest* request) {
  Clear();
  if (!FixupTexturesFromAsyncRequest(request)) return false;
  i_skeleton = request->skeleton;
  request->skeleton = nullptr;
  i_kind = SPRITE_KIND_SKELETON;
  i_numFrames = kSkeletonFrameCount;
  skel::Skeleton pose(i_skeleton->Data());
  pose.SetSkin(i_skeleton->Data()->defaultSkin);
  GetSkeletonSpriteSize(&pose, i_width, i_height);
  i_bboxMode = BBOX_MODE_FULL;
  i_collisionKind = COLLISION_KIND_BOX;
  ComputeBoundingBox();
  // Clear dropped the table's name and index.
  Sprite_Bind(request->sprite);
  Sprite_MarkInstancesDirty(request->sprite);
  return true;
}

bool CSprite::SetupFromRequest(SSpriteLoadRequest* request) {
  if (request == nullptr) return false;
  if (request->skeleton != nullptr) return SetupSkeletonFromRequest(request);
  Clear();
  const int frames = request->FrameCount();
  const int width = request->pixelWidth.load(), height = request->pixelHeight.load();
  if (request->fileData.load() == nullptr || request->entries.load() == nullptr) return false;
  i_transparent = false;
  i_smooth = false;
  i_numFrames = frames;
  i_width = width / frames;
  i_height = height;
  i_bboxMode = BBOX_MODE_AUTOMATIC;
  i_preload = true;
  i_collisionKind = COLLISION_KIND_BOX;
  i_xorigin = request->xorigin;
  i_yorigin = request->yorigin;

  // The texture keeps the file's bytes.
  const uint32_t size = request->fileSize.exchange(0);
  auto* data = reinterpret_cast<unsigned char*>(request->fileData.exchange(nullptr));
  const int texture = GR_Texture_Create_From_File(data, size);
  i_textures.assign(1, texture);
  if (char* pixels = request->prefetch ? request->pixels.exchange(nullptr) : nullptr) {
    const TextureTableEntry* entry = GR_Texture_Get_NoLoad(texture);
    if (entry != nullptr && entry->texture != nullptr)
      Graphics::PrefetchTextureWithData(entry->texture, pixels, width, height);
    ImageMemory::Free(pixels);
  }

  i_pageEntries = request->entries.exchange(nullptr);
  for (int i = 0; i < frames; ++i) i_pageEntries[i]->tp = int16_t(texture);
  i_ownsPageEntries = true;
  i_numLocalPageEntries = frames;
  m_entryCount = frames;

  ComputeCullRadius();
  i_bbox = {request->left, request->top, request->right, request->bottom};
  // Clear dropped the table's name and index.
  Sprite_Bind(request->sprite);
  Sprite_MarkInstancesDirty(request->sprite);
  return true;
}
