// Skeleton JSON of any bytes over a fixed atlas. The input is copied without a
// terminator so the reader must keep within the length. Whatever is read is
// posed: every slot's attachment gets its world vertices, which must stay
// within the sizes the reader promised.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Files/Animation/SkelJson.h"
#include "Files/Animation/SkelSkeleton.h"
#include "Files/Base/Console.h"

namespace {

// One plain region, one rotated and one with offsets, so attachments in the input can land on each
// form.
const char kAtlas[] =
    "hero.png\nsize: 64,64\nbody\n  bounds: 0,0,40,20\nsword\n  bounds: 0,20,8,32\n  rotate: 90\n"
    "cape\n  bounds: 16,20,16,16\n  offsets: 1,1,18,18\n";

// Poses one skeleton with each skin in turn. The setup pose and world transforms come first, as
// the vertices are computed from the bones.
void Pose(const skel::SkeletonData& data) {
  skel::Skeleton skeleton(&data);
  skeleton.x = 3;
  skeleton.y = 4;
  for (const auto& skin : data.skins) {
    skeleton.SetSkin(skin.get());
    skeleton.SetSlotsToSetupPose();
    skeleton.UpdateWorldTransform();
    // Puts on the skin's attachments whether or not the setup pose shows them. When several share
    // a slot, the last one stays and is the one computed below. The slot index is used as read, so
    // the reader must keep it in range.
    for (const skel::Skin::Entry& entry : skin->Entries())
      skeleton.slots[size_t(entry.slotIndex)].SetAttachment(entry.attachment.get());
    for (const skel::Slot& slot : skeleton.slots) {
      const skel::Attachment* attachment = slot.attachment;
      if (attachment == nullptr) continue;
      if (attachment->type == skel::AttachmentType::Region) {
        // Four corners of x and y, written from offset 0 with a stride of 2.
        float corners[8];
        skel::RegionAttachment_ComputeWorldVertices(*static_cast<const skel::RegionAttachment*>(attachment),
                                                    *slot.bone, corners, 0, 2);
      } else if (attachment->type != skel::AttachmentType::Point &&
                 attachment->type != skel::AttachmentType::Path) {
        // This cast relies on the tests above: a new attachment type that is not a
        // VertexAttachment needs a branch of its own.
        const auto& vertices = *static_cast<const skel::VertexAttachment*>(attachment);
        // Sized to exactly the promised length, so that a write beyond it leaves the allocation
        // and AddressSanitizer can catch it.
        std::vector<float> out(size_t(vertices.worldVerticesLength));
        skel::VertexAttachment_ComputeWorldVertices(vertices, slot, skeleton, 0, vertices.worldVerticesLength,
                                                    out.data(), 0, 2);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    g_fInhibitDefaultOutput = true;
    return true;
  }();
  (void)quiet;
  // Declared before the skeleton data, so it is destroyed after it.
  auto atlas = skel::Atlas::Parse(kAtlas, sizeof kAtlas - 1, "", nullptr, nullptr);
  skel::AtlasAttachmentLoader loader(atlas.get());
  skel::SkeletonJson json(&loader);
  std::vector<char> bytes(data, data + size);
  auto skeletonData = json.ReadSkeletonData(bytes.data(), bytes.size());
  // Exactly one of the two must hold: data with no error, or no data and an error that says why.
  if ((skeletonData == nullptr) == json.Error().empty()) std::abort();
  if (skeletonData != nullptr) Pose(*skeletonData);
  return 0;
}
