// Writes the blocks of SWF sprites (a dictionary of shapes and bitmaps and a
// timeline) and vector sprites (one shape), as the sprite record carries them
// after its format word and page entries, and as a ".qjs" file holds them
// whole. All values are little-endian 32-bit words. Every count the block
// holds is written from the description's arrays unless one of its override
// fields gives another, so tests can write inconsistent blocks on purpose.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace gamedata {

// A 2-D affine matrix: x' = sx x + kx y + tx, y' = ky x + sy y + ty. The
// block stores it as nine floats, the last three unread.
struct SWFMatrixSpec {
  float sx = 1, kx = 0, tx = 0, ky = 0, sy = 1, ty = 0;
};

struct SWFGradientRecordSpec {
  int32_t ratio = 0;
  uint32_t colour = 0;  // red in the low byte
};

// kind 1 solid, 2 gradient, 3 bitmap; any other kind is written as its kind word alone.
struct SWFFillSpec {
  int32_t kind = 1;
  uint32_t colour = 0;
  int32_t gradientType = 0;
  int32_t tpageIndex = -1;  // gradients from version 8 and in vector blocks
  std::vector<SWFGradientRecordSpec> records;
  int32_t bitmapType = 0;
  int32_t bitmapId = 0;
  SWFMatrixSpec matrix;
};

// Positions and normals are float pairs, triangles index triples, pairs and
// edges index pairs; indices are written as 32-bit words.
SWFFillSpec SolidFill(uint32_t colour);
SWFFillSpec GradientFill(int32_t type, std::vector<SWFGradientRecordSpec> records, int32_t tpageIndex = -1);
SWFFillSpec BitmapFill(int32_t bitmapId, int32_t bitmapType = 0);
SWFFillSpec FillOfKind(int32_t kind);

struct SWFSubShapeSpec {
  int32_t reserved = 0, fillStyle = -1, lineStyle = -1;
  std::vector<float> fillVerts;
  std::vector<uint32_t> vertColours;
  std::vector<int32_t> pairs;
  std::vector<int32_t> fillTris;
  std::vector<float> lineVerts;
  std::vector<int32_t> lineTris;
  std::vector<int32_t> fillAAEdges;
  std::vector<float> fillAANormals;
  std::vector<int32_t> lineAAEdges;
  std::vector<float> lineAANormals;
  // Claimed fill vertex count in place of the array's (the array is written as it is).
  std::optional<int32_t> fillVertCount;
};

struct SWFStyleGroupSpec {
  std::vector<SWFFillSpec> fills;
  std::vector<uint32_t> lineStyles;
  std::vector<SWFSubShapeSpec> subshapes;
};

struct SWFShapeSpec {
  float bounds[4] = {};  // SWF: stored only; vector: min x, max x, min y, max y
  std::vector<SWFStyleGroupSpec> groups;
};

// Types 0-4 carry image files in data1 (type 2 adds zlib-compressed alpha
// in data2), 5 and 8 colour indices in data1 and the colours in data3, 6, 7
// and 9 raw RGBA words in data1. From version 8 only the texture-page index
// is written.
struct SWFBitmapSpec {
  int32_t type = 3;
  int32_t width = 0, height = 0;
  std::vector<uint8_t> data1, data2, data3;
  int32_t tpageIndex = -1;
};

struct SWFItemSpec {
  int32_t kind = 1;  // 1 shape, 2 bitmap, other: the head alone
  int32_t id = 0;
  SWFShapeSpec shape;
  SWFBitmapSpec bitmap;
};

struct SWFObjectSpec {
  int32_t placement = 1, itemIndex = 0, depth = 1, clipDepth = 0;
  int32_t multiply[4] = {256, 256, 256, 256};
  int32_t add[4] = {0, 0, 0, 0};
  float bounds[4] = {};  // twips
  SWFMatrixSpec matrix;
};

struct SWFFrameSpec {
  std::vector<SWFObjectSpec> objects;
  float bounds[4] = {};  // twips: min x, max x, min y, max y
};

// Collision masks: run-length streams (EncodeMaskRuns), each written with
// its length and padded to four bytes.
struct SWFMaskSpec {
  int32_t width = 0, height = 0;
  std::vector<std::vector<uint8_t>> streams;
};

struct SWFSpec {
  // Version 4 is written without the version word (bit 31 of the first
  // word clear); later versions set bit 31 and write the version.
  int32_t version = 8;
  std::vector<uint8_t> jpegTables;
  std::vector<SWFItemSpec> items;
  int32_t reserved = 0;
  float bounds[4] = {};  // twips: min x, max x, min y, max y
  std::vector<SWFFrameSpec> frames;
  SWFMaskSpec masks;
  std::optional<int32_t> frameCount;  // claimed in place of frames.size()
};

struct VectorSpec {
  SWFShapeSpec shape;
  SWFMaskSpec masks;
};

std::vector<uint8_t> WriteSWFBlock(const SWFSpec& spec);
std::vector<uint8_t> WriteVectorBlock(const VectorSpec& spec);

// Bits (most significant first in each mask byte) as runs: a byte per run of
// 1 to 128 equal bits, bit 7 the value and bits 0-6 the length minus 1.
std::vector<uint8_t> EncodeMaskRuns(const std::vector<bool>& bits);

}  // namespace gamedata
