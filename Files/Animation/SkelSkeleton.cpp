/*
 * Turns local poses into world matrices, and those into world vertices. The constructor ties bones
 * and slots to their data by index and applies the setup pose. After a change to local values,
 * UpdateWorldTransform has to run before the vertex and point conversions, which only read the
 * matrices it stored. Parent, slot and draw-order pointers point into the skeleton's own vectors,
 * so resizing those after construction would leave them dangling.
 */
#include "Files/Animation/SkelSkeleton.h"

#include <cmath>
#include <numbers>

namespace skel {
namespace {

constexpr float kDegRad = std::numbers::pi_v<float> / 180;
constexpr float kRadDeg = 180 / std::numbers::pi_v<float>;

}  // namespace

// (a, c) is where the local x axis ends up and (b, d) the local y axis. The angle is taken in
// world axes: with yDown and unit scales, a root rotated by 30 has a negated c and reads -30.
float Bone::WorldRotationX() const { return std::atan2(c, a) * kRadDeg; }
float Bone::WorldRotationY() const { return std::atan2(d, b) * kRadDeg; }
// An axis length carries no sign, so a root with scaleX -2 in an unscaled skeleton reads 2.
float Bone::WorldScaleX() const { return std::sqrt(a * a + c * c); }
float Bone::WorldScaleY() const { return std::sqrt(b * b + d * d); }

void Bone_WorldToLocal(const Bone& bone, float worldX, float worldY, float& localX, float& localY) {
  const float det = bone.a * bone.d - bone.b * bone.c;
  // The determinant is 0 when an axis is scaled to 0 or both axes are parallel; the finite test
  // also stops NaN and infinity from spreading into the result.
  if (det == 0 || !std::isfinite(det)) {
    localX = localY = 0;
    return;
  }
  const float x = worldX - bone.worldX, y = worldY - bone.worldY;
  // Inverse of the 2x2 matrix applied to the offset from the origin. With a 2, d -1, b and c 0 and
  // origin (10, 20), world (14, 17) gives the offset (4, -3), det -2 and local (2, 3).
  localX = (x * bone.d - y * bone.b) / det;
  localY = (y * bone.a - x * bone.c) / det;
}

void Bone_LocalToWorld(const Bone& bone, float localX, float localY, float& worldX, float& worldY) {
  worldX = localX * bone.a + localY * bone.b + bone.worldX;
  worldY = localX * bone.c + localY * bone.d + bone.worldY;
}

void Slot::SetAttachment(Attachment* shown) {
  // Showing the same attachment again must keep its deform and time.
  if (shown == attachment) return;
  attachment = shown;
  // The deform belongs to the old attachment's vertices; another one with an equal vertex count
  // would pass the size check and be bent by it.
  deform.clear();
  attachmentTime = 0;
}

Skeleton::Skeleton(const SkeletonData* skeletonData) : data(skeletonData) {
  // Sized in full before any address is taken, since growing the vector later would move the bones
  // that parent and slot pointers refer to.
  bones.resize(data->bones.size());
  for (size_t i = 0; i < bones.size(); ++i) {
    bones[i].data = data->bones[i].get();
    const BoneData* parent = data->bones[i]->parent;
    bones[i].parent = parent != nullptr ? &bones[size_t(parent->index)] : nullptr;
  }
  slots.resize(data->slots.size());
  for (size_t i = 0; i < slots.size(); ++i) {
    slots[i].data = data->slots[i].get();
    slots[i].bone = &bones[size_t(data->slots[i]->bone->index)];
  }
  SetToSetupPose();
}

// The local matrix is rotation and shear turned into axes scaled by the
// bone's scale; the parent's matrix carries it into the world. Transform
// modes other than Normal keep only part of the parent's matrix: its
// translation (OnlyTranslation), its axis lengths (NoRotationOrReflection) or
// its unit axes (NoScale; NoScaleOrReflection also drops a reflection the
// parent adds beyond the skeleton's own).
void Skeleton::UpdateBone(Bone& bone) const {
  bone.ax = bone.x, bone.ay = bone.y, bone.arotation = bone.rotation;
  bone.ascaleX = bone.scaleX, bone.ascaleY = bone.scaleY, bone.ashearX = bone.shearX,
  bone.ashearY = bone.shearY;
  const float rx = (bone.rotation + bone.shearX) * kDegRad;
  // The y axis stands 90 degrees from the x axis and each has its own shear, so shearX tilts only
  // x and shearY only y. With no rotation or shear and unit scale the matrix is the identity.
  const float ry = (bone.rotation + 90 + bone.shearY) * kDegRad;
  const float la = std::cos(rx) * bone.scaleX, lb = std::cos(ry) * bone.scaleY;
  const float lc = std::sin(rx) * bone.scaleX, ld = std::sin(ry) * bone.scaleY;
  const float sx = scaleX, sy = yDown ? -scaleY : scaleY;

  const Bone* parent = bone.parent;
  if (parent == nullptr) {
    // The skeleton's scale multiplies whole rows, so it stretches along world axes after the
    // bone's own rotation. Child bones don't apply it to their position again: it reaches them
    // through the parent's matrix.
    bone.a = la * sx, bone.b = lb * sx, bone.c = lc * sy, bone.d = ld * sy;
    bone.worldX = bone.x * sx + x;
    bone.worldY = bone.y * sy + y;
    return;
  }
  const float pa = parent->a, pb = parent->b, pc = parent->c, pd = parent->d;
  // The position uses the parent's full matrix in every transform mode; the modes below change
  // only the axes.
  bone.worldX = pa * bone.x + pb * bone.y + parent->worldX;
  bone.worldY = pc * bone.x + pd * bone.y + parent->worldY;
  float ma = pa, mb = pb, mc = pc, md = pd;
  switch (bone.data->transformMode) {
    case TransformMode::Normal:
      break;
    case TransformMode::OnlyTranslation:
      ma = sx, mb = 0, mc = 0, md = sy;
      break;
    case TransformMode::NoRotationOrReflection:
      // A length is never negative, so the skeleton's own sign is put back; otherwise the yDown
      // flip would be lost here.
      ma = std::sqrt(pa * pa + pc * pc) * (sx < 0 ? -1.0f : 1.0f);
      md = std::sqrt(pb * pb + pd * pd) * (sy < 0 ? -1.0f : 1.0f);
      mb = mc = 0;
      break;
    case TransformMode::NoScale:
    case TransformMode::NoScaleOrReflection: {
      const float lx = std::sqrt(pa * pa + pc * pc), ly = std::sqrt(pb * pb + pd * pd);
      // A parent axis scaled to 0 has no direction, so the plain unit axis stands in and the
      // division by zero is avoided.
      ma = lx > 0 ? pa / lx : 1, mc = lx > 0 ? pc / lx : 0;
      mb = ly > 0 ? pb / ly : 0, md = ly > 0 ? pd / ly : 1;
      if (bone.data->transformMode == TransformMode::NoScaleOrReflection) {
        // A negative determinant means a mirrored matrix. With yDown and positive scales the
        // skeleton itself mirrors, so a plain root parent matches and nothing changes; a root
        // parent with scaleX -1 has a positive determinant, differs, and gets its y axis reversed.
        const bool parentFlips = (pa * pd - pb * pc) < 0, skeletonFlips = (sx * sy) < 0;
        if (parentFlips != skeletonFlips) mb = -mb, md = -md;
      }
      break;
    }
  }
  bone.a = ma * la + mb * lc;
  bone.b = ma * lb + mb * ld;
  bone.c = mc * la + md * lc;
  bone.d = mc * lb + md * ld;
}

void Skeleton::UpdateWorldTransform() {
  // The data lists parents before their children, so one pass in order works.
  for (Bone& bone : bones) {
    bool active = !bone.data->skinRequired;
    if (!active && skin != nullptr)
      for (const BoneData* needed : skin->bones) active = active || needed == bone.data;
    // An inactive parent switches off its whole subtree, even a child the skin names. The matrix
    // is still computed for inactive bones.
    bone.active = active && (bone.parent == nullptr || bone.parent->active);
    UpdateBone(bone);
  }
}

void Skeleton::SetToSetupPose() {
  SetBonesToSetupPose();
  SetSlotsToSetupPose();
}

// Only local values change; the world matrices stay as they were until the next
// UpdateWorldTransform.
void Skeleton::SetBonesToSetupPose() {
  for (Bone& bone : bones) {
    const BoneData& d = *bone.data;
    bone.x = d.x, bone.y = d.y, bone.rotation = d.rotation;
    bone.scaleX = d.scaleX, bone.scaleY = d.scaleY, bone.shearX = d.shearX, bone.shearY = d.shearY;
  }
}

void Skeleton::SetSlotsToSetupPose() {
  drawOrder.clear();
  for (Slot& slot : slots) drawOrder.push_back(&slot);
  for (size_t i = 0; i < slots.size(); ++i) {
    Slot& slot = slots[i];
    slot.color = slot.data->color;
    slot.hasDarkColor = slot.data->hasDarkColor;
    if (slot.hasDarkColor) slot.darkColor = slot.data->darkColor;
    const std::string& name = slot.data->attachmentName;
    // A name found in neither the shown nor the default skin gives null and so empties the slot.
    slot.SetAttachment(name.empty() ? nullptr : GetAttachment(int(i), name));
  }
}

Bone* Skeleton::FindBone(const std::string& name) {
  for (Bone& bone : bones)
    if (bone.data->name == name) return &bone;
  return nullptr;
}

Slot* Skeleton::FindSlot(const std::string& name) {
  const int index = FindSlotIndex(name);
  return index < 0 ? nullptr : &slots[size_t(index)];
}

int Skeleton::FindSlotIndex(const std::string& name) const {
  for (size_t i = 0; i < slots.size(); ++i)
    if (slots[i].data->name == name) return int(i);
  return -1;
}

void Skeleton::SetSkin(const Skin* newSkin) {
  if (newSkin == skin) return;
  if (newSkin != nullptr) {
    if (skin != nullptr) {
      for (const Skin::Entry& entry : skin->Entries()) {
        Slot& slot = slots[size_t(entry.slotIndex)];
        // Compared by pointer, not name, so a slot that has since been given another attachment is
        // left alone.
        if (slot.attachment != entry.attachment.get()) continue;
        if (Attachment* replacement = newSkin->GetAttachment(entry.slotIndex, entry.name);
            replacement != nullptr)
          slot.SetAttachment(replacement);
      }
    } else {
      for (size_t i = 0; i < slots.size(); ++i) {
        const std::string& name = slots[i].data->attachmentName;
        if (name.empty()) continue;
        if (Attachment* shown = newSkin->GetAttachment(int(i), name); shown != nullptr)
          slots[i].SetAttachment(shown);
      }
    }
  }
  // Assigned last because the loop above still needs the old skin's entries. A null newSkin
  // changes no slot, so attachments of the old skin stay shown.
  skin = newSkin;
}

bool Skeleton::SetSkinByName(const std::string& name) {
  const Skin* found = data->FindSkin(name);
  if (found == nullptr) return false;
  SetSkin(found);
  return true;
}

// The fallback is per attachment, so a skin need only hold what differs from the default one.
Attachment* Skeleton::GetAttachment(int slotIndex, const std::string& name) const {
  if (skin != nullptr)
    if (Attachment* found = skin->GetAttachment(slotIndex, name); found != nullptr) return found;
  return data->defaultSkin != nullptr ? data->defaultSkin->GetAttachment(slotIndex, name) : nullptr;
}

bool Skeleton::SetAttachment(const std::string& slotName, const char* attachmentName) {
  const int index = FindSlotIndex(slotName);
  if (index < 0) return false;
  Slot& slot = slots[size_t(index)];
  if (attachmentName == nullptr || *attachmentName == '\0') {
    slot.SetAttachment(nullptr);
    return true;
  }
  Attachment* found = GetAttachment(index, attachmentName);
  if (found == nullptr) return false;
  slot.SetAttachment(found);
  return true;
}

void RegionAttachment_ComputeWorldVertices(const RegionAttachment& attachment, const Bone& bone, float* out,
                                           int offset, int stride) {
  // With offset 0 and stride 8 the corners land at out[0], out[8], out[16] and out[24], each
  // followed by its y.
  for (int i = 0; i < 4; ++i) {
    const float ox = attachment.offset[i * 2], oy = attachment.offset[i * 2 + 1];
    Bone_LocalToWorld(bone, ox, oy, out[offset], out[offset + 1]);
    offset += stride;
  }
}

void VertexAttachment_ComputeWorldVertices(const VertexAttachment& attachment, const Slot& slot,
                                           const Skeleton& skeleton, int start, int count, float* out,
                                           int offset, int stride) {
  // One past the last output step: offset 2, count 8 and stride 5 give 22, so vertices are written
  // at 2, 7, 12 and 17.
  const int end = offset + count / 2 * stride;
  if (attachment.bones.empty()) {
    // Unweighted: positions in the slot's bone space, deformed in place.
    const bool deformed = slot.deform.size() == attachment.vertices.size();
    // A deform of another size is ignored and the attachment's own vertices are used.
    const float* vertices = deformed ? slot.deform.data() : attachment.vertices.data();
    const size_t available = attachment.vertices.size();
    for (int v = start, w = offset; w < end && size_t(v) + 1 < available; v += 2, w += stride)
      Bone_LocalToWorld(*slot.bone, vertices[v], vertices[v + 1], out[w], out[w + 1]);
    return;
  }
  // Weighted: skip the vertices before start, then sum each vertex's
  // position under every bone it names.
  size_t b = 0, f = 0;  // position in bones; in vertices (triples)
  // bones holds, per vertex, a count n and then n bone indices; vertices holds x, y, weight for
  // each of those. With bones 2, 4, 7, 1, 4 and start 2, the first vertex is skipped and b becomes
  // 3, f 6.
  for (int i = 0; i < start && b < attachment.bones.size(); i += 2) {
    const int n = attachment.bones[b];
    b += size_t(n) + 1;
    f += size_t(n) * 3;
  }
  // A weighted deform moves each (vertex, bone) position on its own.
  const bool deformed = slot.deform.size() == attachment.vertices.size() / 3 * 2;
  for (int w = offset; w < end && b < attachment.bones.size(); w += stride) {
    float wx = 0, wy = 0;
    const int n = attachment.bones[b++];
    for (int k = 0; k < n; ++k, ++b, f += 3) {
      const Bone& bone = skeleton.bones[size_t(attachment.bones[b])];
      float vx = attachment.vertices[f], vy = attachment.vertices[f + 1];
      const float weight = attachment.vertices[f + 2];
      // The deform has two floats where vertices has three, so f 6 reads deform[4] and deform[5].
      // It is added before the bone's matrix, in that bone's space.
      if (deformed) vx += slot.deform[f / 3 * 2], vy += slot.deform[f / 3 * 2 + 1];
      // The sum isn't divided by the total weight, so a vertex's weights need to add up to 1 for
      // it to stay in place.
      wx += (vx * bone.a + vy * bone.b + bone.worldX) * weight;
      wy += (vx * bone.c + vy * bone.d + bone.worldY) * weight;
    }
    out[w] = wx;
    out[w + 1] = wy;
  }
}

}  // namespace skel
