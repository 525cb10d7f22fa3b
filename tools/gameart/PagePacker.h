#pragma once

#include <string>
#include <vector>

namespace gameart {

// A rectangle to place on a texture page.
struct PackItem {
  int width = 0;
  int height = 0;
};

// Where an item landed: its page and the top-left corner of its pixels.
struct Placement {
  int page = 0;
  int x = 0;
  int y = 0;
};

struct PackedPages {
  std::vector<Placement> placements;  // one per item, in item order
  std::vector<std::pair<int, int>> pageSizes;
};

// Packs items into pages of pageSize x pageSize with `padding` empty pixels
// around each item, tallest first (ties by width, then item order), on shelves
// filled left to right. An item too large for a page gets a page of its own,
// exactly its padded size. The same items always pack the same way.
PackedPages PackItems(const std::vector<PackItem>& items, int pageSize, int padding);

}  // namespace gameart
