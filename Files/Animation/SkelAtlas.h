#pragma once

// Texture atlas of a skeleton: the page images its attachments are cut from
// and the named regions on those pages, read from the atlas text that comes
// beside a skeleton (docs/skeleton-formats.md lists the keys read).
//
// The host makes page textures: the reader calls the host's CreatePage once a
// page's header has been read (before its regions, so the host may set the
// page's real size and the regions' texture coordinates follow it), and
// DisposePage for every page when the atlas is destroyed.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace skel {

struct AtlasPage {
  std::string name;
  int width = 0;
  int height = 0;
  bool premultiplied = false;  // "pma: true"
  // Whatever the host hangs on the page (its texture record); the host owns it.
  void* rendererObject = nullptr;
  int index = 0;
};

struct AtlasRegion {
  std::string name;
  AtlasPage* page = nullptr;
  int x = 0, y = 0;           // position on the page
  int width = 0, height = 0;  // stored (possibly trimmed) size, as it lies unrotated
  float u = 0, v = 0, u2 = 0, v2 = 0;
  float offsetX = 0, offsetY = 0;  // trim offsets, from the bottom-left
  int originalWidth = 0, originalHeight = 0;
  int degrees = 0;  // 0 or 90: stored turned a quarter anticlockwise
  int index = -1;
};

class Atlas;

// Page texture hooks of an atlas's owner. Both may be null.
struct AtlasHost {
  virtual ~AtlasHost() = default;
  // path = the atlas directory joined with the page's image name.
  virtual void CreatePage(Atlas& atlas, AtlasPage& page, const std::string& path) = 0;
  virtual void DisposePage(Atlas& atlas, AtlasPage& page) = 0;
};

class Atlas {
 public:
  Atlas() = default;
  ~Atlas();
  Atlas(const Atlas&) = delete;
  Atlas& operator=(const Atlas&) = delete;

  // Reads length bytes of atlas text. directory is prefixed to page names for
  // the host (give it with its trailing separator, or empty). rendererObject
  // is stored for the host before any page is made. Never fails: lines it
  // cannot read are skipped; an empty text gives an atlas without pages.
  static std::unique_ptr<Atlas> Parse(const char* text, size_t length, const std::string& directory,
                                      AtlasHost* host, void* rendererObject);

  // Adds a page made by code (run-time attachments); no host call.
  AtlasPage* AddPage(std::unique_ptr<AtlasPage> page);
  AtlasRegion* AddRegion(std::unique_ptr<AtlasRegion> region);

  const AtlasRegion* FindRegion(const std::string& name) const;
  size_t PageCount() const { return m_pages.size(); }
  AtlasPage* Page(size_t i) const { return i < m_pages.size() ? m_pages[i].get() : nullptr; }
  size_t RegionCount() const { return m_regions.size(); }
  const AtlasRegion* Region(size_t i) const { return i < m_regions.size() ? m_regions[i].get() : nullptr; }

  void* rendererObject = nullptr;

 private:
  AtlasHost* m_host = nullptr;
  std::vector<std::unique_ptr<AtlasPage>> m_pages;
  std::vector<std::unique_ptr<AtlasRegion>> m_regions;
};

// Texture coordinates of a region from its place on its page.
void AtlasRegion_UpdateUVs(AtlasRegion& region);

}  // namespace skel
