// Atlas text of any bytes: every region read must sit on a page of the atlas
// with finite texture coordinates, and a page host sees each page once.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Files/Animation/SkelAtlas.h"

namespace {

struct CountingHost : skel::AtlasHost {
  size_t made = 0, disposed = 0;
  void CreatePage(skel::Atlas&, skel::AtlasPage& page, const std::string&) override {
    ++made;
    page.width = page.width % 4096;  // as a host that loads a picture of another size
  }
  void DisposePage(skel::Atlas&, skel::AtlasPage&) override { ++disposed; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CountingHost host;
  {
    auto atlas = skel::Atlas::Parse(reinterpret_cast<const char*>(data), size, "dir/", &host, nullptr);
    if (host.made != atlas->PageCount()) std::abort();
    for (size_t i = 0; i < atlas->RegionCount(); ++i) {
      const skel::AtlasRegion* region = atlas->Region(i);
      if (region->page == nullptr || atlas->Page(size_t(region->page->index)) != region->page) std::abort();
      if (!std::isfinite(region->u) || !std::isfinite(region->u2) || !std::isfinite(region->v) ||
          !std::isfinite(region->v2))
        std::abort();
      if (atlas->FindRegion(region->name) == nullptr) std::abort();
    }
  }
  if (host.disposed != host.made) std::abort();
  return 0;
}
