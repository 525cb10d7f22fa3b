#pragma once

// Makes the attachments a skeleton's skins hold. The atlas loader finds each
// region or mesh's picture in an atlas by its path; the other kinds need no
// picture.

#include <memory>
#include <string>

#include "Files/Animation/SkelData.h"

namespace skel {

class AttachmentLoader {
 public:
  virtual ~AttachmentLoader() = default;
  // Null with error set when the attachment cannot be made.
  virtual std::shared_ptr<Attachment> CreateAttachment(const Skin* skin, AttachmentType type,
                                                       const std::string& name, const std::string& path,
                                                       std::string& error) = 0;
};

class AtlasAttachmentLoader : public AttachmentLoader {
 public:
  explicit AtlasAttachmentLoader(const Atlas* atlas) : m_atlas(atlas) {}
  // Region and mesh attachments take the atlas region named by path (with
  // their texture coordinates set); bounding boxes and clipping polygons are
  // made empty. Linked meshes come back as meshes. Paths and points: null
  // without error (the skeleton reader leaves them out).
  std::shared_ptr<Attachment> CreateAttachment(const Skin* skin, AttachmentType type, const std::string& name,
                                               const std::string& path, std::string& error) override;

 private:
  const Atlas* m_atlas;
};

}  // namespace skel
