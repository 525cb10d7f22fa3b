#pragma once

// A posed skeleton: the per-instance copy of bones and slots over shared
// SkeletonData, its world transforms and the attachments' world vertices.
//
// World transforms follow screen axes when yDown is set (the runner's
// default): y grows downwards on screen while the data is authored y up, so
// the root's y axis is flipped. A bone at local y 10 under an unscaled root
// lies 10 pixels above the skeleton's position, and the picture keeps its
// authored orientation (a positive rotation still turns anticlockwise).

#include <string>
#include <vector>

#include "Files/Animation/SkelData.h"

namespace skel {

struct Bone {
  const BoneData* data = nullptr;
  Bone* parent = nullptr;
  // Local pose.
  float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
  // The local pose the last world transform used.
  float ax = 0, ay = 0, arotation = 0, ascaleX = 1, ascaleY = 1, ashearX = 0, ashearY = 0;
  // World transform: [a b; c d] and the bone's origin.
  float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
  bool active = true;  // false for a skin-required bone the shown skin does not name

  float WorldRotationX() const;  // degrees
  float WorldRotationY() const;
  float WorldScaleX() const;
  float WorldScaleY() const;
};

// The world point (worldX, worldY) in bone's local space (that of its
// children's positions). A bone whose transform cannot be inverted gives 0, 0.
void Bone_WorldToLocal(const Bone& bone, float worldX, float worldY, float& localX, float& localY);
void Bone_LocalToWorld(const Bone& bone, float localX, float localY, float& worldX, float& worldY);

struct Slot {
  const SlotData* data = nullptr;
  Bone* bone = nullptr;
  Color color;
  Color darkColor{0, 0, 0, 1};
  bool hasDarkColor = false;
  Attachment* attachment = nullptr;  // owned by a skin or the skeleton's owner
  // Deformed vertices of the shown attachment, empty for none: for an
  // unweighted one its whole vertex list, for a weighted one an x, y offset
  // per (vertex, bone) pair.
  std::vector<float> deform;
  float attachmentTime = 0;

  // Shows attachment (null: nothing); a different one clears the deform.
  void SetAttachment(Attachment* shown);
};

class Skeleton {
 public:
  explicit Skeleton(const SkeletonData* data);
  Skeleton(const Skeleton&) = delete;
  Skeleton& operator=(const Skeleton&) = delete;

  const SkeletonData* data;
  std::vector<Bone> bones;  // same order as the data's; addresses stay put
  std::vector<Slot> slots;
  std::vector<Slot*> drawOrder;
  const Skin* skin = nullptr;
  Color color;
  float x = 0, y = 0, scaleX = 1, scaleY = 1;
  bool yDown = true;

  void UpdateWorldTransform();
  void SetToSetupPose();
  void SetBonesToSetupPose();
  // Colours, attachments and the draw order back to the setup pose.
  void SetSlotsToSetupPose();

  Bone* FindBone(const std::string& name);
  Slot* FindSlot(const std::string& name);
  int FindSlotIndex(const std::string& name) const;

  // Shows newSkin (null: none). From no skin, every slot whose setup names an
  // attachment takes the new skin's attachment of that name; from another
  // skin, slots showing the old skin's attachment take the new skin's of the
  // same name. Other slots keep what they show.
  void SetSkin(const Skin* newSkin);
  // False, changing nothing, when the data has no skin of that name.
  bool SetSkinByName(const std::string& name);
  // The shown skin's attachment for (slot, name), else the default skin's.
  Attachment* GetAttachment(int slotIndex, const std::string& name) const;
  // Null name or "" clears the slot. False when the slot or attachment is missing.
  bool SetAttachment(const std::string& slotName, const char* attachmentName);

 private:
  void UpdateBone(Bone& bone) const;
};

// The four world corners of a region attachment on bone, written to
// out[offset], out[offset + stride], ... as x, y pairs (bottom-left, top-left,
// top-right, bottom-right in attachment space).
void RegionAttachment_ComputeWorldVertices(const RegionAttachment& attachment, const Bone& bone, float* out,
                                           int offset, int stride);
// World positions of count floats (2 per vertex) starting at vertex float
// start, for the attachment shown on slot (its deform applied when it has
// one of the right size). out must hold offset + count / 2 * stride floats.
void VertexAttachment_ComputeWorldVertices(const VertexAttachment& attachment, const Slot& slot,
                                           const Skeleton& skeleton, int start, int count, float* out,
                                           int offset, int stride);

}  // namespace skel
