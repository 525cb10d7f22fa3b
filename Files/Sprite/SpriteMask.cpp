// Collision masks: one bit per pixel of the sprite's box, read by every
// precise test. Masks made at run time (owned, one per frame) take the place
// of the game data file's packed masks, which are never freed here.
#include <cstring>

#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteMaskWords.h"

namespace {
// The non-negative remainder of frame by count (count > 0).
int Wrapped(int frame, int count) {
  const int i = frame % count;
  return i < 0 ? i + count : i;
}

// Box sides truncated toward zero as the layout counts them, in doubles as
// the data-file reader sized the file's masks; a reversed box has no size
// (0), so nothing is ever allocated or indexed by it.
int BoxSpan(float low, float high) {
  const double span = double(high) - double(low) + 1.0;
  if (!(span >= 1.0) || span >= 2147483647.0) return 0;
  return int(span);
}
}  // namespace

int CSprite::MaskRowBytes() const {
  const int w = BoxSpan(i_bbox.left, i_bbox.right);
  return MaskRows() == 0 ? 0 : int((unsigned(w) + 7u) >> 3);
}

int CSprite::MaskRows() const {
  if (BoxSpan(i_bbox.left, i_bbox.right) == 0) return 0;
  return BoxSpan(i_bbox.top, i_bbox.bottom);
}

void CSprite::FreeMask() {
  if (i_ownsMasks)
    for (CMask& mask : i_masks) delete[] mask.mask;
  i_masks.clear();
  i_ownsMasks = false;
  // New masks may come at the addresses of these: the copies go with them.
  m_maskWords.reset();
}

const uint8_t* CSprite::GetMaskData(int frame) const {
  if (!i_masks.empty()) {
    const CMask& mask = i_masks[i_maskPerFrame ? size_t(Wrapped(frame, int(i_masks.size()))) : 0];
    return mask.mask;
  }
  if (i_maskData == nullptr) return nullptr;
  if (!i_maskPerFrame || i_numMasks <= 0) return i_maskData;
  return i_maskData + size_t(MaskRowBytes()) * size_t(MaskRows()) * size_t(Wrapped(frame, i_numMasks));
}

bool CSprite::ColMaskSet(int x, int y, const uint8_t* data) const {
  if (data == nullptr) return true;
  if (float(x) < i_bbox.left || float(x) > i_bbox.right || float(y) < i_bbox.top || float(y) > i_bbox.bottom)
    return false;
  const int c = int(float(x) - i_bbox.left);
  const int r = int(float(y) - i_bbox.top);
  return (data[size_t(r) * size_t(MaskRowBytes()) + size_t(c >> 3)] >> (7 - (c & 7)) & 1) != 0;
}

void CSprite::SetColMaskBit(int x, int y, int rowbytes, uint8_t* buf, int len) {
  if (x < 0 || y < 0) return;
  const int64_t index = int64_t(x >> 3) + int64_t(y) * rowbytes;
  if (index < len) buf[index] |= uint8_t(0x80u >> (x & 7));
}
