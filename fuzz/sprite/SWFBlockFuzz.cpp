// Bytes as an SWF or vector sprite's block, as a ".qjs" file or a sprite
// record hands it over, and as the parts the builders decode on their own:
// a bitmap of any type and a set of run-length collision masks. The first
// byte picks the route and, for the masks, the box.
#include <cstdint>
#include <vector>

#include "Files/Sprite/Sprite.h"

namespace {

void Block(const std::vector<uint8_t>& bytes, bool vector, bool fromGameData) {
  CSprite sprite;
  sprite.i_fromGameData = fromGameData;
  if (vector)
    sprite.BuildVectorData(bytes.data(), bytes.size(), 3, 4);
  else
    sprite.BuildSWFData(bytes.data(), bytes.size(), 3, 4);
  tagQJRECT box;
  sprite.GetBoundingBoxImg(&box, 0);
  if (!vector) sprite.Collision(1, 0, 0, 30, 1, 1, 0.5f, 0.5f);
  sprite.DrawSWF(-1, 0, 0, 10, 10, 2, 2, 45, 0xFFFFFF, 1);
  sprite.DrawVector(0, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1);
}

// Three parts split at lengths taken from the first bytes.
void Bitmap(const std::vector<uint8_t>& bytes, int type) {
  if (bytes.size() < 4) return;
  const int w = bytes[0] % 17, h = bytes[1] % 17;
  const size_t l1 = bytes[2] * 4u, l2 = bytes[3];
  const uint8_t* at = bytes.data() + 4;
  const size_t left = bytes.size() - 4;
  const size_t n1 = l1 < left ? l1 : left, n2 = l2 < left - n1 ? l2 : left - n1, n3 = left - n1 - n2;
  SWF_Bitmap bitmap;
  CSprite::SetupBitmapTexture(&bitmap, type, w, h, n1 ? at : nullptr, int(n1), n2 ? at + n1 : nullptr,
                              int(n2), n3 ? at + n1 + n2 : nullptr, int(n3), nullptr, 0);
}

void Masks(const std::vector<uint8_t>& bytes, int shape) {
  CSprite sprite;
  sprite.i_collisionKind = COLLISION_KIND_PRECISE;
  sprite.i_bbox = {float(shape & 3), 0, float(shape * 5), float(shape >> 1)};
  const uint8_t* halves[2] = {bytes.data(), bytes.data() + bytes.size() / 2};
  const int lengths[2] = {int(bytes.size() / 2), int(bytes.size() - bytes.size() / 2)};
  sprite.SetupSWFCollisionMasks(halves, lengths, 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int route = data[0];
  const std::vector<uint8_t> bytes(data + 1, data + size);
  switch (route & 3) {
    case 0:
      Block(bytes, false, (route & 4) != 0);
      break;
    case 1:
      Block(bytes, true, (route & 4) != 0);
      break;
    case 2:
      Bitmap(bytes, (route >> 2) % 11);
      break;
    default:
      Masks(bytes, route >> 2);
      break;
  }
  return 0;
}
