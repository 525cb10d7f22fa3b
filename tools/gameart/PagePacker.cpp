/*
 * Places rectangles on shelves, working with padded sizes throughout. Each item goes to the first
 * shelf with room, else to a new shelf on the first shared page with enough height left, else to a
 * new page. Results are stored under the item's original index, so the sorting does not show in
 * the output.
 */
#include "tools/gameart/PagePacker.h"

#include <algorithm>
#include <numeric>

namespace gameart {

namespace {

struct Shelf {
  int page;
  int y;
  int height;
  int used;
};

}  // namespace

PackedPages PackItems(const std::vector<PackItem>& items, int pageSize, int padding) {
  PackedPages out;
  out.placements.resize(items.size());
  std::vector<size_t> order(items.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (items[a].height != items[b].height) return items[a].height > items[b].height;
    return items[a].width > items[b].width;
  });
  std::vector<Shelf> shelves;
  std::vector<int> pageFill;  // height used by shelves, per shared page (-1 for an own page)
  for (size_t i : order) {
    const int w = items[i].width + 2 * padding;
    const int h = items[i].height + 2 * padding;
    if (w > pageSize || h > pageSize) {
      out.placements[i] = {int(out.pageSizes.size()), padding, padding};
      out.pageSizes.emplace_back(w, h);
      // The -1 keeps later shelves off this page.
      pageFill.push_back(-1);
      continue;
    }
    Shelf* shelf = nullptr;
    for (Shelf& s : shelves) {
      // Heights never grow in this order, so the free width decides.
      if (s.height >= h && s.used + w <= pageSize) {
        shelf = &s;
        break;
      }
    }
    if (!shelf) {
      int page = -1;
      for (size_t p = 0; p < pageFill.size(); ++p) {
        if (pageFill[p] >= 0 && pageFill[p] + h <= pageSize) {
          page = int(p);
          break;
        }
      }
      if (page < 0) {
        page = int(out.pageSizes.size());
        out.pageSizes.emplace_back(pageSize, pageSize);
        pageFill.push_back(0);
      }
      // With pages of 256 and padding 1, items of 100 x 50 take 102 x 52: two land at x 1 and 103,
      // the third opens a shelf at y 52.
      shelves.push_back({page, pageFill[size_t(page)], h, 0});
      pageFill[size_t(page)] += h;
      shelf = &shelves.back();
    }
    out.placements[i] = {shelf->page, shelf->used + padding, shelf->y + padding};
    shelf->used += w;
  }
  return out;
}

}  // namespace gameart
