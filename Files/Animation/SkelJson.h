#pragma once

// Reader of version-4 skeleton JSON into SkeletonData. docs/skeleton-formats.md
// lists every key read and its default. Constraints (ik, transform, path,
// physics) are not posed by this runtime: they are skipped with one console
// line per skeleton. A text that cannot be read gives no data, an error text,
// and a report through ReportSpineError.

#include <cstddef>
#include <memory>
#include <string>

#include "Files/Animation/SkelAttachmentLoader.h"
#include "Files/Animation/SkelData.h"

namespace skel {

class SkeletonJson {
 public:
  // The loader turns attachment entries into attachments; not owned.
  explicit SkeletonJson(AttachmentLoader* loader) : m_loader(loader) {}

  // Reads at most length bytes: the top-level object must end within them
  // (bytes after it are ignored). Null on failure, with Error() set.
  std::unique_ptr<SkeletonData> ReadSkeletonData(const char* json, size_t length);
  const std::string& Error() const { return m_error; }

 private:
  AttachmentLoader* m_loader;
  std::string m_error;
};

}  // namespace skel
