/*
 * Builds a bare attachment object of the requested kind, leaving size, vertices and colour at
 * their defaults. Regions and meshes also get a pointer into the atlas, which keeps owning the
 * region, so the atlas must outlive them.
 */
#include "Files/Animation/SkelAttachmentLoader.h"

namespace skel {

std::shared_ptr<Attachment> AtlasAttachmentLoader::CreateAttachment(const Skin*, AttachmentType type,
                                                                    const std::string& name,
                                                                    const std::string& path,
                                                                    std::string& error) {
  switch (type) {
    case AttachmentType::Region: {
      const AtlasRegion* region = m_atlas != nullptr ? m_atlas->FindRegion(path) : nullptr;
      if (region == nullptr) {
        error = "Region not found in atlas: " + path + " (region attachment: " + name + ")";
        return nullptr;
      }
      auto attachment = std::make_shared<RegionAttachment>(name);
      attachment->path = path;
      attachment->region = region;
      // Texture coordinates depend on the region alone, so they can be set now; the corner offsets
      // also need size, scale and rotation, which are still defaults.
      RegionAttachment_UpdateUVs(*attachment);
      return attachment;
    }
    case AttachmentType::Mesh:
    case AttachmentType::LinkedMesh: {
      const AtlasRegion* region = m_atlas != nullptr ? m_atlas->FindRegion(path) : nullptr;
      if (region == nullptr) {
        error = "Region not found in atlas: " + path + " (mesh attachment: " + name + ")";
        return nullptr;
      }
      auto mesh = std::make_shared<MeshAttachment>(name);
      mesh->path = path;
      mesh->region = region;
      return mesh;
    }
    case AttachmentType::BoundingBox:
      return std::make_shared<BoundingBoxAttachment>(name);
    case AttachmentType::Clipping:
      return std::make_shared<ClippingAttachment>(name);
    // Null with error left untouched tells these kinds apart from a failed lookup.
    case AttachmentType::Path:
    case AttachmentType::Point:
      return nullptr;
  }
  return nullptr;
}

}  // namespace skel
