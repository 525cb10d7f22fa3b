// Bounds and size of skeleton sprites from the attachments their skeletons show.
#include <cmath>
#include <vector>

#include "Files/Animation/SkelSkeleton.h"
#include "Files/Sprite/SkeletonSprite.h"
#include "Files/Sprite/Sprite.h"

namespace {

constexpr float kNoBound = 2147483648.0f;

// Both sides of an axis are tested separately because the first point has to set both: starting
// from the inverted box, x = 5 makes left and right 5.
void Widen(tagQJRECT& box, float x, float y) {
  // A NaN leaves the bound as it was: every comparison with it is false.
  if (x < box.left) box.left = x;
  if (x > box.right) box.right = x;
  if (y < box.top) box.top = y;
  if (y > box.bottom) box.bottom = y;
}

// The setup pose's bounds, else those of the first skin that shows anything.
bool SkinSearch(const CSprite& sprite, skel::Skeleton* skeleton, tagQJRECT* out) {
  if (skeleton == nullptr) return false;
  skeleton->UpdateWorldTransform();
  if (sprite.GetSkeletonBounds(skeleton, out)) return true;
  // Each skin is shown as selecting it would: its setup attachments.
  for (const auto& skin : skeleton->data->skins) {
    skeleton->SetSkin(skin.get());
    skeleton->SetSlotsToSetupPose();
    skeleton->UpdateWorldTransform();
    if (sprite.GetSkeletonBounds(skeleton, out)) return true;
  }
  return false;
}

}  // namespace

bool CSprite::GetSkeletonBounds(skel::Skeleton* skeleton, tagQJRECT* out) const {
  if (skeleton == nullptr || out == nullptr) return false;
  // The box starts inside out, so any ordinary first corner replaces all four sides.
  tagQJRECT box = {kNoBound, kNoBound, -kNoBound, -kNoBound};
  bool found = false;
  std::vector<float> vertices;
  // Only regions and meshes widen the box; slots showing other kinds of attachment are passed
  // over.
  for (const skel::Slot& slot : skeleton->slots) {
    const skel::Attachment* attachment = slot.attachment;
    if (attachment == nullptr) continue;
    if (attachment->type == skel::AttachmentType::Region) {
      float corners[8];
      skel::RegionAttachment_ComputeWorldVertices(*static_cast<const skel::RegionAttachment*>(attachment),
                                                  *slot.bone, corners, 0, 2);
      for (int i = 0; i < 8; i += 2) Widen(box, corners[i], corners[i + 1]);
      found = true;
    } else if (attachment->type == skel::AttachmentType::Mesh) {
      const auto& mesh = *static_cast<const skel::MeshAttachment*>(attachment);
      if (mesh.worldVerticesLength <= 0) continue;
      vertices.assign(size_t(mesh.worldVerticesLength), 0.0f);
      skel::VertexAttachment_ComputeWorldVertices(mesh, slot, *skeleton, 0, mesh.worldVerticesLength,
                                                  vertices.data(), 0, 2);
      for (size_t i = 0; i + 1 < vertices.size(); i += 2) Widen(box, vertices[i], vertices[i + 1]);
      found = true;
    }
  }
  // When nothing was found, out keeps its old contents rather than receiving the inverted box.
  if (found) *out = box;
  return found;
}

bool CSprite::GetSkeletonSpriteBounds(skel::Skeleton* skeleton, tagQJRECT* out) const {
  tagQJRECT box{};
  if (!SkinSearch(*this, skeleton, &box)) return false;
  if (out != nullptr) *out = box;
  return true;
}

void CSprite::GetSkeletonSpriteSize(skel::Skeleton* skeleton, int& w, int& h) const {
  tagQJRECT box{};
  if (!SkinSearch(*this, skeleton, &box)) return;
  // Adding a half before the cast rounds to the nearest whole: -10.25 to 20.5 is 30.75 wide and
  // gives 31. When no skin shows anything, w and h keep the caller's values.
  w = int(box.right - box.left + 0.5f);
  h = int(box.bottom - box.top + 0.5f);
}
