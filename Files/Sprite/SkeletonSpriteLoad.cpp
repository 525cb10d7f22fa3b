// The skeleton payload of a sprite record becomes the sprite's skeleton.
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "Files/Animation/SkelSkeleton.h"
#include "Files/Base/Console.h"
#include "Files/Base/SpineErrors.h"
#include "Files/Sprite/SkeletonSprite.h"
#include "Files/Sprite/Sprite.h"

namespace {

constexpr char kErrorRule[] = "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!";
static_assert(sizeof kErrorRule - 1 == 77);

// Keeps the report as the last skeleton error (start-up shows it when errors
// were counted) and prints it between two pairs of rules.
void ReportSpriteSkeletonError(const char* spriteName) {
  char text[sizeof g_lastSpineError];
  std::snprintf(text, sizeof text, "Spine Error Detected: %s - %s\n", spriteName != nullptr ? spriteName : "",
                g_pLastSpineError != nullptr ? g_pLastSpineError : "");
  std::memcpy(g_lastSpineError, text, sizeof text);
  rel_csol->Output("%s\n%s\n", kErrorRule, kErrorRule);
  rel_csol->Output("%s", text);
  rel_csol->Output("%s\n%s\n", kErrorRule, kErrorRule);
}

}  // namespace

bool CSprite::LoadSkeletonPayload(const uint8_t* payload, const char* name) {
  SkeletonPayload read;
  if (payload == nullptr || !SkeletonPayload_Read(payload, read)) {
    dbg_csol->Output("Sprite '%s': its skeleton data leaves the game data file\n",
                     name != nullptr ? name : "");
    return false;
  }
  if (read.format < 2) {
    i_skeleton = new CSkeletonSprite(read.json, read.jsonLength, read.atlas, read.atlasLength, read.image,
                                     read.imageSize, read.imageWidth, read.imageHeight);
  } else if (read.format < kSkeletonFormatCount) {
    // Page i is drawn from the sprite's entry i; pages past the entries have none.
    for (size_t i = 0; i < read.pages.size(); ++i)
      read.pages[i].entry = int(i) < m_entryCount ? i_pageEntries[i] : nullptr;
    i_skeleton = new CSkeletonSprite(read.json, read.jsonLength, read.atlas, read.atlasLength, read.pages);
  }
  if (i_skeleton == nullptr || !i_skeleton->HasData()) ReportSpriteSkeletonError(name);
  return true;
}

bool CSprite::LoadSkeletonFromFile(const char* path) {
  const size_t length = std::strlen(path);
  if (length <= 4 || strcasecmp(path + length - 5, ".json") != 0) return false;
  auto* skeleton = new CSkeletonSprite(path, -1);
  if (!skeleton->HasData()) {
    delete skeleton;
    return false;
  }
  delete i_skeleton;
  i_skeleton = skeleton;
  i_numFrames = kSkeletonFrameCount;
  i_kind = SPRITE_KIND_SKELETON;
  // The size of a fresh pose: the default skin's setup attachments.
  skel::Skeleton pose(skeleton->Data());
  pose.SetSkin(skeleton->Data()->defaultSkin);
  GetSkeletonSpriteSize(&pose, i_width, i_height);
  i_bboxMode = BBOX_MODE_FULL;
  i_collisionKind = COLLISION_KIND_BOX;
  ComputeBoundingBox();
  return true;
}
