// Builds SWF and vector sprites from their blocks. The block may come from
// a ".qjs" file in the save area, so nothing in it is trusted: every count
// and length is checked against the bytes left, every index the drawers
// will follow against the array it names, and a block that fails any check
// builds nothing (textures made on the way are freed) and says why on the
// debug console.
#include "Files/Sprite/SWFBlockReader.h"

#include <algorithm>
#include <cmath>

#include "Files/Base/Console.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Sprite/SWFData.h"
#include "Files/Sprite/Sprite.h"

namespace {

constexpr uint32_t kVersionFlag = 0x80000000u;
// The version decides which fields are expected. From 5 on, subshape headers add the fill edge
// counts, from 6 the line edge counts too, and from 8 gradients and bitmaps carry a tpageIndex,
// the bitmaps in place of their image data.
constexpr int32_t kPlainVersion = 4;
constexpr int32_t kFirstFillAAVersion = 5;
constexpr int32_t kFirstLineAAVersion = 6;
constexpr int32_t kFirstPackedVersion = 8;
constexpr size_t kMatrixBytes = 36;
// Smallest sizes handed to Count, so that a claimed count is held against the bytes left before
// any array is sized by it. An object is 16 bytes of ints, 16 each for multiply, add and bounds,
// and 36 for the matrix: 100. A frame head is a count and four floats, and the shortest subshape
// header is nine ints.
constexpr size_t kObjectBytes = 100;
constexpr size_t kFrameHeadBytes = 20;
constexpr size_t kSubShapeMinBytes = 36;
constexpr uint32_t kIndexSpace = 65536;  // indices keep their low 16 bits

// State shared by the nested read functions. The cursor is a reference, so each of them moves the
// same position on, and the order of their calls has to match the order of the block.
struct Reader {
  SWFBlockCursor& c;
  bool vector;
  int32_t version;
  // The items read before the current one: bitmap fills look their ids up here.
  const std::vector<SWF_DictionaryItem>* earlier;
  const uint8_t* jpegTables;
  uint32_t jpegTablesLength;
};

// Nine floats are consumed but only the first six are used. The last three must still be read, or
// everything after the matrix would be read 12 bytes too early.
bool ReadMatrix(SWFBlockCursor& c, qjMatrix& out) {
  float v[9];
  for (float& f : v)
    if (!c.F32(f)) return false;
  out = SWF_MatrixFrom(v[0], v[1], v[2], v[3], v[4], v[5]);
  return true;
}

// The caller must have ruled out a negative count, which the cast would turn into an enormous
// size.
bool ReadFloats(SWFBlockCursor& c, int32_t pairs, std::vector<float>& out) {
  out.resize(size_t(pairs) * 2);
  for (float& f : out)
    if (!c.F32(f)) return false;
  return true;
}

// `count` records of `per` indices, each below `limit` once cut to 16 bits.
bool ReadIndices(SWFBlockCursor& c, int32_t count, int per, uint32_t limit, std::vector<uint16_t>& out,
                 const char* what) {
  out.resize(size_t(count) * size_t(per));
  for (uint16_t& index : out) {
    uint32_t word = 0;
    if (!c.U32(word)) return false;
    // Only the low half counts: a word of 65539 becomes index 3, and it is 3 that is compared with
    // the limit.
    index = uint16_t(word & 0xFFFF);
    if (index >= limit) return c.Fail(what);
  }
  return true;
}

bool ReadFill(Reader& r, Vector_FillStyle& fill) {
  SWFBlockCursor& c = r.c;
  int32_t kind = 0;
  if (!c.I32(kind)) return false;
  switch (kind) {
    case FILL_SOLID:
      fill.kind = kind;
      return c.U32(fill.colour);
    case FILL_GRADIENT: {
      fill.kind = kind;
      if (!c.I32(fill.gradientType)) return false;
      // The field exists only in vector blocks and in SWF blocks from version 8; reading it from
      // an older one would shift the matrix and all that follows.
      if ((r.vector || r.version >= kFirstPackedVersion) && !c.I32(fill.tpageIndex)) return false;
      int32_t count = 0;
      if (!ReadMatrix(c, fill.matrix) ||
          !c.Count(count, 8, "a gradient claims more records than the block holds"))
        return false;
      fill.records.resize(size_t(count));
      for (Vector_GradientRecord& record : fill.records)
        if (!c.I32(record.ratio) || !c.U32(record.colour)) return false;
      // Runs once the records are complete, so a gradient cut short makes no texture. Vector fills
      // get none here, which BuildVectorData relies on when it refuses a block.
      if (!r.vector) CSprite::SetupGradientTexture(&fill);
      return true;
    }
    case FILL_BITMAP: {
      fill.kind = kind;
      if (!c.I32(fill.bitmapType) || !c.I32(fill.bitmapId) || !ReadMatrix(c, fill.matrix)) return false;
      // Stays -1 when no earlier item has the id, or when there is no dictionary, as in vector
      // blocks. If several items share the id, the first one wins.
      fill.bitmapIndex = -1;
      if (r.earlier != nullptr) {
        for (size_t i = 0; i < r.earlier->size(); ++i) {
          if ((*r.earlier)[i].id != fill.bitmapId) continue;
          fill.bitmapIndex = int32_t(i);
          break;
        }
      }
      return true;
    }
    default:
      fill.kind = FILL_NONE;  // a kind we do not know: the subshape draws its stroke
      return true;
  }
}

bool ReadSubShape(Reader& r, Vector_SubShape& s, size_t fillCount, size_t lineCount) {
  SWFBlockCursor& c = r.c;
  // Header ints a block does not have stay zero in h, so their arrays come out empty: a version 5
  // block reads 11 ints and has no line edges or line normals.
  const int headerInts = r.vector || r.version >= kFirstLineAAVersion ? 13
                         : r.version >= kFirstFillAAVersion           ? 11
                                                                      : 9;
  int32_t h[13] = {};
  for (int i = 0; i < headerInts; ++i)
    if (!c.I32(h[i])) return false;
  s.reserved = h[0];
  s.fillStyle = h[1];
  s.lineStyle = h[2];
  // Counts, in the order of the arrays: bytes per record of each.
  static constexpr size_t kBytes[10] = {8, 4, 8, 12, 8, 12, 8, 8, 8, 8};
  // Summed in 64 bits, as ten large counts would overflow 32. The check comes before any resize,
  // so a false count cannot force a huge allocation: 1000 fill vertices and 1000 colours need
  // 12000 bytes still in the block.
  uint64_t total = 0;
  for (int i = 0; i < 10; ++i) {
    if (h[3 + i] < 0) return c.Fail("a subshape has a negative count");
    total += uint64_t(h[3 + i]) * kBytes[i];
  }
  if (total > c.Left()) return c.Fail("a subshape claims more data than the block holds");
  // A negative style passes and means none is named; only a style at or past the end of its
  // group's list is refused.
  if (s.fillStyle >= 0 && size_t(s.fillStyle) >= fillCount)
    return c.Fail("a subshape names a missing fill style");
  if (s.lineStyle >= 0 && size_t(s.lineStyle) >= lineCount)
    return c.Fail("a subshape names a missing line style");
  const uint32_t fillVerts = uint32_t(h[3]), lineVerts = uint32_t(h[7]);
  // An index holds 16 bits, so vertices past 65536 cannot be reached. With 70000 fill vertices the
  // limit is 65536, and that many colours are enough. With no vertices the limit is 0 and any
  // index is refused.
  const uint32_t fillLimit = std::min(fillVerts, kIndexSpace), lineLimit = std::min(lineVerts, kIndexSpace);
  // Colours and normals are picked by vertex index: each array is empty or covers the vertices.
  if (h[4] != 0 && uint32_t(h[4]) < fillLimit)
    return c.Fail("a subshape has fewer vertex colours than vertices");
  if (h[10] != 0 && uint32_t(h[10]) < fillLimit)
    return c.Fail("a subshape has fewer fill normals than vertices");
  if (h[12] != 0 && uint32_t(h[12]) < lineLimit)
    return c.Fail("a subshape has fewer line normals than vertices");
  const char* badIndex = "a subshape's index lies past its vertices";
  if (!ReadFloats(c, h[3], s.fillVerts)) return false;
  s.vertColours.resize(size_t(h[4]));
  for (uint32_t& colour : s.vertColours)
    if (!c.U32(colour)) return false;
  // The arrays lie in the block in the order of their counts, so these calls cannot be rearranged.
  // Pairs get the largest limit, which no 16-bit index reaches, and so are not held against the
  // vertices.
  return ReadIndices(c, h[5], 2, UINT32_MAX, s.pairs, badIndex) &&
         ReadIndices(c, h[6], 3, fillLimit, s.fillTris, badIndex) && ReadFloats(c, h[7], s.lineVerts) &&
         ReadIndices(c, h[8], 3, lineLimit, s.lineTris, badIndex) &&
         ReadIndices(c, h[9], 2, fillLimit, s.fillAAEdges, badIndex) &&
         ReadFloats(c, h[10], s.fillAANormals) &&
         ReadIndices(c, h[11], 2, lineLimit, s.lineAAEdges, badIndex) &&
         ReadFloats(c, h[12], s.lineAANormals);
}

bool ReadGroups(Reader& r, std::vector<Vector_StyleGroup>& groups) {
  SWFBlockCursor& c = r.c;
  int32_t count = 0;
  if (!c.Count(count, 12, "a shape claims more style groups than the block holds")) return false;
  groups.resize(size_t(count));
  for (Vector_StyleGroup& g : groups) {
    int32_t fills = 0, lines = 0, subshapes = 0;
    if (!c.Count(fills, 4, "a style group claims more fill styles than the block holds") ||
        !c.Count(lines, 4, "a style group claims more line styles than the block holds") ||
        !c.Count(subshapes, kSubShapeMinBytes, "a style group claims more subshapes than the block holds"))
      return false;
    // Fills and lines are read before the subshapes, whose style numbers are checked against the
    // sizes of these two lists.
    g.fillStyles.resize(size_t(fills));
    for (Vector_FillStyle& fill : g.fillStyles)
      if (!ReadFill(r, fill)) return false;
    g.lineStyles.resize(size_t(lines));
    for (uint32_t& colour : g.lineStyles)
      if (!c.U32(colour)) return false;
    g.subshapes.resize(size_t(subshapes));
    for (Vector_SubShape& s : g.subshapes)
      if (!ReadSubShape(r, s, g.fillStyles.size(), g.lineStyles.size())) return false;
  }
  return true;
}

bool ReadBitmap(Reader& r, SWF_Bitmap& bitmap) {
  SWFBlockCursor& c = r.c;
  int32_t type = 0, width = 0, height = 0;
  if (!c.I32(type) || !c.I32(width) || !c.I32(height)) return false;
  // From version 8 the bitmap ends with this index: the type and size just read are dropped and no
  // texture is made here.
  if (r.version >= kFirstPackedVersion) return c.I32(bitmap.tpageIndex);
  int32_t lengths[3] = {};
  for (int32_t& length : lengths) {
    if (!c.I32(length)) return false;
    length = std::max(length, 0);  // below 1: the part is absent
  }
  // The three parts lie back to back and only their sum is padded: lengths 5, 0 and 5 take 10
  // bytes, and the cursor moves on by 12.
  const uint64_t total = uint64_t(lengths[0]) + uint64_t(lengths[1]) + uint64_t(lengths[2]);
  if (total > c.Left()) return c.Fail("a bitmap claims more data than the block holds");
  const uint8_t* parts[3] = {};
  const uint8_t* at = c.Here();
  for (int i = 0; i < 3; ++i) {
    parts[i] = lengths[i] > 0 ? at : nullptr;
    at += lengths[i];
  }
  CSprite::SetupBitmapTexture(&bitmap, type, width, height, parts[0], lengths[0], parts[1], lengths[1],
                              parts[2], lengths[2], r.jpegTables, r.jpegTablesLength);
  return c.Skip(std::min<uint64_t>((total + 3) & ~uint64_t(3), c.Left()));  // the last part may end unpadded
}

bool ReadDictionary(Reader& r, std::vector<SWF_DictionaryItem>& items) {
  SWFBlockCursor& c = r.c;
  int32_t count = 0;
  if (!c.Count(count, 8, "the dictionary claims more items than the block holds")) return false;
  items.reserve(size_t(count));
  // Points at the growing list itself, so a shape's fills see the items read so far and a bitmap
  // stored after the shape is not found.
  r.earlier = &items;
  for (int32_t i = 0; i < count; ++i) {
    int32_t kind = 0, id = 0;
    if (!c.I32(kind) || !c.I32(id)) return false;
    // An item of another kind is still added, without its kind or id, so that later items keep the
    // positions that frames and bitmap fills refer to.
    SWF_DictionaryItem item;
    bool read = true;
    if (kind == SWF_ITEM_SHAPE) {
      item.kind = kind;
      item.id = id;
      for (float& f : item.shape.bounds) read = read && c.F32(f);
      // The shape's fills search the items before it: it joins them afterwards.
      read = read && ReadGroups(r, item.shape.groups);
    } else if (kind == SWF_ITEM_BITMAP) {
      item.kind = kind;
      item.id = id;
      read = ReadBitmap(r, item.bitmap);
    }
    items.push_back(std::move(item));  // also when refused: its textures are freed with the rest
    if (!read) return false;
  }
  return true;
}

float Twips(float value) { return value * kSWFTwipScale; }

// The four floats are the two horizontal edges, then the two vertical ones. SWF timelines and
// objects store twips and are scaled here; vector shapes are taken as they are.
bool ReadBounds(SWFBlockCursor& c, float (&bounds)[4], bool twips) {
  for (float& f : bounds) {
    if (!c.F32(f)) return false;
    if (twips) f = Twips(f);
  }
  return true;
}

bool ReadFrames(SWFBlockCursor& c, int32_t frameCount, size_t itemCount, SWF_Timeline& timeline) {
  timeline.frames.resize(size_t(frameCount));
  for (SWF_Frame& frame : timeline.frames) {
    int32_t objects = 0;
    if (!c.Count(objects, kObjectBytes, "a frame claims more objects than the block holds") ||
        !ReadBounds(c, frame.bounds, true))
      return false;
    frame.objects.resize(size_t(objects));
    for (SWF_TimelineObject& o : frame.objects) {
      if (!c.I32(o.placement) || !c.I32(o.itemIndex) || !c.I32(o.depth) || !c.I32(o.clipDepth)) return false;
      for (int32_t& m : o.multiply)
        if (!c.I32(m)) return false;
      for (int32_t& a : o.add)
        if (!c.I32(a)) return false;
      if (!ReadBounds(c, o.bounds, true) || !ReadMatrix(c, o.matrix)) return false;
      // The item index is followed only for a placed object, so with placement 0 it may hold
      // anything. The dictionary has to be read first for itemCount to be final.
      if (o.placement != 0 && (o.itemIndex < 0 || size_t(o.itemIndex) >= itemCount))
        return c.Fail("a frame places an item the dictionary does not have");
      // The fringe shares the object's green, blue and alpha add terms; red
      // too, so a tinted object keeps its tint along its edges.
      for (int k = 0; k < 4; ++k) o.fringeAdd[k] = o.add[k];
    }
  }
  return true;
}

// The pointers lead into the block instead of owning copies, so the block must stay alive until
// the masks have been decoded.
struct MaskStreams {
  int32_t width = 0, height = 0;
  std::vector<const uint8_t*> data;
  std::vector<int> lengths;
};

bool ReadMasks(SWFBlockCursor& c, int32_t count, MaskStreams& masks) {
  masks.data.resize(size_t(count));
  masks.lengths.resize(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    int32_t length = 0;
    if (!c.Count(length, 1, "a collision mask claims more bytes than the block holds")) return false;
    masks.data[size_t(i)] = c.Here();
    masks.lengths[size_t(i)] = length;
    // Each mask is padded to four bytes, so one of 5 bytes moves the cursor by 8. The cut to the
    // bytes left lets the final mask end without padding.
    if (!c.Skip(std::min<uint64_t>((uint64_t(length) + 3) & ~uint64_t(3), c.Left()))) return false;
  }
  return true;
}

// The id is reset to -1 after freeing, so a second pass over the same shape does not free a
// texture twice.
void FreeShapeTextures(Vector_Shape& shape) {
  for (Vector_StyleGroup& g : shape.groups)
    for (Vector_FillStyle& fill : g.fillStyles) {
      if (fill.gradientTextureId >= 0) GR_Texture_Free(fill.gradientTextureId);
      fill.gradientTextureId = -1;
      fill.gradientTexture = nullptr;
    }
}

// Runs over complete and half-read items alike, which works because a negative id marks a texture
// that was not made.
void FreeDictionary(std::vector<SWF_DictionaryItem>& items) {
  for (SWF_DictionaryItem& item : items) {
    if (item.bitmap.textureId >= 0) GR_Texture_Free(item.bitmap.textureId);
    FreeShapeTextures(item.shape);
  }
  items.clear();
}

// A float truncated to an int, pinned to the int range (NaN: 0).
int32_t TruncatedInt(double value) {
  // Only NaN differs from itself. It is caught before the clamp, and the clamp comes before the
  // cast, because converting NaN or an out-of-range value to an int is undefined.
  if (!(value == value)) return 0;
  return int32_t(std::clamp(value, -2147483648.0, 2147483647.0));
}

// The distance from the origin to the farthest corner bounds the drawing at any rotation: a box
// from 0,0 to 30,40 with its origin at 0,0 gives 50.
double LongestCorner(const tagQJRECT& box, double ox, double oy) {
  double best = 0;
  for (double x : {double(box.left), double(box.right)})
    for (double y : {double(box.top), double(box.bottom)})
      best = std::max(best, std::sqrt((x - ox) * (x - ox) + (y - oy) * (y - oy)));
  return best;
}

// A cursor without a recorded problem simply ran out of bytes, hence the fallback text.
void Refuse(const char* what, const SWFBlockCursor& c) {
  dbg_csol->Output("%s: %s\n", what, c.Problem() != nullptr ? c.Problem() : "the block ends early");
}

}  // namespace

// Spreads a 2D affine transform over a 4x4 matrix: the scales go to 0 and 5, the skews to 4 and 1
// and the translation to 12 and 13, while z and w stay as in the identity.
qjMatrix SWF_MatrixFrom(float sx, float kx, float tx, float ky, float sy, float ty) {
  qjMatrix m = {};
  m.m[0] = sx;
  m.m[4] = kx;
  m.m[12] = tx;
  m.m[1] = ky;
  m.m[5] = sy;
  m.m[13] = ty;
  m.m[10] = m.m[15] = 1.0f;
  return m;
}

// Without masks the size is the timeline's far corner, not its extent.
void CSprite::FinishVectorGeometry(const float (&bounds)[4], int32_t maskWidth, int32_t maskHeight,
                                   const uint8_t* const* masks, const int* lengths, int maskCount,
                                   int xOrigin, int yOrigin, bool sizeFromExtent) {
  // A sprite from the game data keeps the box, origin and collision kind it already has, and the
  // origin passed in is ignored.
  if (!i_fromGameData) {
    // The box first, so the masks are decoded against this drawing's box.
    i_bboxMode = BBOX_MODE_AUTOMATIC;
    i_preload = true;
    i_bbox = {bounds[0], bounds[2], bounds[1], bounds[3]};
    i_xorigin = xOrigin;
    i_yorigin = yOrigin;
  }
  if (maskCount > 0) {
    i_width = maskWidth;
    i_height = maskHeight;
    if (!i_fromGameData) i_collisionKind = COLLISION_KIND_PRECISE;
    SetupSWFCollisionMasks(masks, lengths, maskCount);
  } else {
    // With horizontal bounds of 10 and 110, the extent gives a width of 100 and the far corner
    // gives 110. The subtraction is done in doubles and pinned to the int range.
    i_width = sizeFromExtent ? TruncatedInt(double(bounds[1]) - double(bounds[0])) : TruncatedInt(bounds[1]);
    i_height = sizeFromExtent ? TruncatedInt(double(bounds[3]) - double(bounds[2])) : TruncatedInt(bounds[3]);
    if (!i_fromGameData) i_collisionKind = COLLISION_KIND_BOX;
  }
  i_transparent = true;
}

bool CSprite::BuildSWFData(const uint8_t* data, size_t length, int xOrigin, int yOrigin) {
  if (data == nullptr) return false;
  SWFBlockCursor c(data, length);
  uint32_t first = 0;
  int32_t version = kPlainVersion;
  if (!c.U32(first)) return Refuse("SWF sprite refused", c), false;
  // A first word of 0x80000010 means a version word follows and then 16 bytes of JPEG tables.
  // Without the top bit there is no version word and the block is read as version 4.
  if ((first & kVersionFlag) != 0 && !c.I32(version)) return Refuse("SWF sprite refused", c), false;
  const uint32_t tablesLength = first & ~kVersionFlag;
  const uint8_t* tables = c.Here();
  if (!c.Skip((uint64_t(tablesLength) + 3) & ~uint64_t(3))) return Refuse("SWF sprite refused", c), false;

  Reader r{c, false, version, nullptr, tablesLength > 0 ? tables : nullptr, tablesLength};
  std::vector<SWF_DictionaryItem> items;
  auto timeline = std::make_unique<SWF_Timeline>();
  int32_t frameCount = 0, maskCount = 0;
  MaskStreams masks;
  // The chain follows the block's layout and stops at the first failure. The mask count and size
  // stand before the frames, while the mask bytes come after them.
  const bool read =
      ReadDictionary(r, items) && c.I32(timeline->reserved) &&
      c.Count(frameCount, kFrameHeadBytes, "the timeline claims more frames than the block holds") &&
      ReadBounds(c, timeline->bounds, true) &&
      c.Count(maskCount, 4, "the block claims more collision masks than it holds") && c.I32(masks.width) &&
      c.I32(masks.height) && ReadFrames(c, frameCount, items.size(), *timeline) &&
      ReadMasks(c, maskCount, masks);
  if (!read) {
    FreeDictionary(items);
    Refuse("SWF sprite refused", c);
    return false;
  }
  // The old drawing is dropped only now that the whole block has been read, so a refused block
  // leaves the sprite as it was.
  ClearSWFData();
  i_swfDictionary = std::move(items);
  i_swfTimeline = std::move(timeline);
  FinishVectorGeometry(i_swfTimeline->bounds, masks.width, masks.height, masks.data.data(),
                       masks.lengths.data(), maskCount, xOrigin, yOrigin, false);
  i_numFrames = frameCount;
  // Has to follow FinishVectorGeometry, which may have just set the box and origin used here.
  i_cullRadius = TruncatedInt(LongestCorner(i_bbox, i_xorigin, i_yorigin));
  return true;
}

bool CSprite::BuildVectorData(const uint8_t* data, size_t length, int xOrigin, int yOrigin) {
  if (data == nullptr) return false;
  SWFBlockCursor c(data, length);
  // The vector flag alone selects the full 13-int subshape header and the gradient's extra field,
  // so the version can be 0.
  Reader r{c, true, 0, nullptr, nullptr, 0};
  auto shape = std::make_unique<Vector_Shape>();
  int32_t unused = 0, maskCount = 0;
  MaskStreams masks;
  const bool read = c.I32(unused) && ReadBounds(c, shape->bounds, false) && ReadGroups(r, shape->groups) &&
                    c.Count(maskCount, 4, "the block claims more collision masks than it holds") &&
                    c.I32(masks.width) && c.I32(masks.height) && ReadMasks(c, maskCount, masks);
  // Nothing has to be freed here, since reading a vector block makes no textures; the half-read
  // shape goes with its pointer.
  if (!read) {
    Refuse("Vector sprite refused", c);
    return false;
  }
  ClearVectorData();
  i_vectorShape = std::move(shape);
  FinishVectorGeometry(i_vectorShape->bounds, masks.width, masks.height, masks.data.data(),
                       masks.lengths.data(), maskCount, xOrigin, yOrigin, true);
  i_numFrames = 1;
  const float* b = i_vectorShape->bounds;
  // Measured from the shape's own bounds, not from i_bbox, which a game data sprite keeps
  // unchanged. Rounding up keeps a fractional corner inside the radius: 50.2 gives 51.
  i_cullRadius = TruncatedInt(std::ceil(LongestCorner({b[0], b[2], b[1], b[3]}, i_xorigin, i_yorigin)));
  return true;
}

void CSprite::ClearSWFData() {
  FreeDictionary(i_swfDictionary);
  i_swfTimeline.reset();
}

// Textures are freed before the shape is released, because their ids are stored in its fills.
// Calling this with no shape set does nothing.
void CSprite::ClearVectorData() {
  if (i_vectorShape != nullptr) FreeShapeTextures(*i_vectorShape);
  i_vectorShape.reset();
}
