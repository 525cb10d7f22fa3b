// Inputs whose headers claim very large images are skipped: they would only
// measure the allocator, not the parsers.
#pragma once

inline bool ReasonableSize(int width, int height) {
  return width > 0 && height > 0 && long(width) * height <= (1L << 16);
}
