// Skins, lookups of the skeleton data, and the attachment geometry that
// depends only on the attachment and its atlas region.
#include "Files/Animation/SkelData.h"

#include <cmath>
#include <numbers>

namespace skel {
namespace {

// Linear search; with duplicate names the first in the list wins. The vector keeps ownership of
// the result.
template <typename T>
T* FindByName(const std::vector<std::unique_ptr<T>>& items, const std::string& name) {
  for (const auto& item : items)
    if (item->name == name) return item.get();
  return nullptr;
}

}  // namespace

// m_index maps a key to its place in m_entries. Entries are replaced in place and not removed, so
// stored places stay valid and a replaced attachment keeps its position in the walk order.
void Skin::SetAttachment(int slotIndex, const std::string& name, std::shared_ptr<Attachment> attachment) {
  const auto key = std::make_pair(slotIndex, name);
  const auto found = m_index.find(key);
  if (found != m_index.end()) {
    m_entries[found->second].attachment = std::move(attachment);
    return;
  }
  m_index.emplace(key, m_entries.size());
  m_entries.push_back({slotIndex, name, std::move(attachment)});
}

// Null when nothing is stored under the key. The pointer is borrowed: replacing the entry may free
// the attachment.
Attachment* Skin::GetAttachment(int slotIndex, const std::string& name) const {
  const auto found = m_index.find(std::make_pair(slotIndex, name));
  return found == m_index.end() ? nullptr : m_entries[found->second].attachment.get();
}

void Skin::CopySkin(const Skin& other) {
  if (&other == this) return;
  for (const BoneData* bone : other.bones) {
    bool have = false;
    // Bones are matched by pointer, so a bone listed in both skins is added once.
    for (const BoneData* mine : bones) have = have || mine == bone;
    if (!have) bones.push_back(bone);
  }
  for (const Entry& entry : other.m_entries) SetAttachment(entry.slotIndex, entry.name, entry.attachment);
}

BoneData* SkeletonData::FindBone(const std::string& n) const { return FindByName(bones, n); }
SlotData* SkeletonData::FindSlot(const std::string& n) const { return FindByName(slots, n); }
EventData* SkeletonData::FindEvent(const std::string& n) const { return FindByName(events, n); }
Animation* SkeletonData::FindAnimation(const std::string& n) const { return FindByName(animations, n); }
Skin* SkeletonData::FindSkin(const std::string& n) const {
  for (const auto& skin : skins)
    if (skin->Name() == n) return skin.get();
  return nullptr;
}

// Applies scale, then rotation, then the move to (x, y), to a rectangle centred on the origin. The
// result is stored, so run this again after changing any of these or the region.
void RegionAttachment_UpdateOffset(RegionAttachment& a) {
  float localX = -a.width / 2 * a.scaleX, localY = -a.height / 2 * a.scaleY;
  float localX2 = a.width / 2 * a.scaleX, localY2 = a.height / 2 * a.scaleY;
  const AtlasRegion* r = a.region;
  if (r != nullptr && r->originalWidth > 0 && r->originalHeight > 0) {
    // A trimmed region covers only part of the attachment's rectangle.
    const float regionScaleX = a.width / float(r->originalWidth) * a.scaleX;
    const float regionScaleY = a.height / float(r->originalHeight) * a.scaleY;
    localX += r->offsetX * regionScaleX;
    localY += r->offsetY * regionScaleY;
    // Measured from the trimmed left edge. At scale 1, width and originalWidth 100, offsetX 20 and
    // stored width 60 give localX -50 + 20 = -30 and localX2 -30 + 60 = 30.
    localX2 = localX + float(r->width) * regionScaleX;
    localY2 = localY + float(r->height) * regionScaleY;
  }
  const float radians = a.rotation * std::numbers::pi_v<float> / 180;
  const float c = std::cos(radians), s = std::sin(radians);
  // Corners in the order bottom-left, top-left, top-right, bottom-right
  // (y up in bone space).
  const float corners[8] = {localX, localY, localX, localY2, localX2, localY2, localX2, localY};
  for (int i = 0; i < 8; i += 2) {
    a.offset[i] = corners[i] * c - corners[i + 1] * s + a.x;
    a.offset[i + 1] = corners[i] * s + corners[i + 1] * c + a.y;
  }
}

// A region stored with "rotate: 90" lies turned a quarter clockwise on its
// page: the image's top-left corner is at the page rectangle's top-right.
void RegionAttachment_UpdateUVs(RegionAttachment& a) {
  const AtlasRegion* r = a.region;
  if (r == nullptr) return;
  // Both tables follow the corner order of offset, so changing one order means changing the other.
  if (r->degrees == 90) {
    const float uvs[8] = {r->u, r->v, r->u2, r->v, r->u2, r->v2, r->u, r->v2};
    std::copy(uvs, uvs + 8, a.uvs);
  } else {
    const float uvs[8] = {r->u, r->v2, r->u, r->v, r->u2, r->v, r->u2, r->v2};
    std::copy(uvs, uvs + 8, a.uvs);
  }
}

void MeshAttachment_UpdateUVs(MeshAttachment& mesh) {
  // Sized before the region check, so a mesh without a region still has a zeroed pair for each one
  // in regionUVs.
  mesh.uvs.assign(mesh.regionUVs.size(), 0.0f);
  const AtlasRegion* r = mesh.region;
  if (r == nullptr) return;
  const float w = r->u2 - r->u, h = r->v2 - r->v;
  for (size_t i = 0; i + 1 < mesh.regionUVs.size(); i += 2) {
    const float s = mesh.regionUVs[i], t = mesh.regionUVs[i + 1];
    if (r->degrees == 90) {
      // The axes swap: s runs from v towards v2 and t runs back from u2. With u 0.5, u2 0.75, v 0,
      // v2 0.5, the point (0.5, 1) lands at (0.5, 0.25).
      mesh.uvs[i] = r->u2 - t * w;
      mesh.uvs[i + 1] = r->v + s * h;
    } else {
      mesh.uvs[i] = r->u + s * w;
      mesh.uvs[i + 1] = r->v + t * h;
    }
  }
}

}  // namespace skel
