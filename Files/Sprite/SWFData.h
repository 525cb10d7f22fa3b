// The in-memory form of SWF sprites (a dictionary of shapes and bitmaps and
// a timeline of frames placing them) and of vector sprites (one shape), as
// the block reader (SWFBlockReader.cpp) builds them. Shapes arrive already
// triangulated: every filled region and every stroke is a mesh, with
// optional outer edges and normals for a one-pixel anti-aliasing fringe.
//
// SWF coordinates and matrix translations are in twips (kSWFTwipScale pixels
// each); timeline, frame and object bounds are kept in pixels. Vector
// sprites are in pixels throughout. Every array is a copy: nothing points
// into the block it was read from. Every index the drawers follow (fill and
// line styles, triangle and edge vertices, items, bitmaps) was checked by
// the reader. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "Files/Base/qjMatrix.h"

struct Texture;

constexpr float kSWFTwipScale = 0.05f;
constexpr float kSWFInvTwipScale = 20.0f;

enum : int32_t { SWF_ITEM_NONE = 0, SWF_ITEM_SHAPE = 1, SWF_ITEM_BITMAP = 2 };
enum : int32_t { FILL_NONE = 0, FILL_SOLID = 1, FILL_GRADIENT = 2, FILL_BITMAP = 3 };
enum : int32_t { GRADIENT_LINEAR = 0, GRADIENT_RADIAL = 1 };

struct Vector_GradientRecord {
  int32_t ratio = 0;  // 0 to 255, ascending
  uint32_t colour = 0;
};

// One fill style of a style group. Kind FILL_NONE stands for a fill of a
// kind the reader does not know: subshapes using it draw only their stroke.
struct Vector_FillStyle {
  int32_t kind = FILL_NONE;
  uint32_t colour = 0;  // solid
  // Gradient: type, the texture-page entry it was packed onto (-1: none),
  // the matrix into the gradient square (-16384..16384), the records, and
  // the texture baked from them (-1 / null: none).
  int32_t gradientType = 0;
  int32_t tpageIndex = -1;
  std::vector<Vector_GradientRecord> records;
  int32_t gradientTextureId = -1;
  Texture* gradientTexture = nullptr;
  // Bitmap: 0 and 2 repeat, other types clamp; the id as stored and the
  // dictionary index of the first earlier item with that id (-1: none).
  int32_t bitmapType = 0;
  int32_t bitmapId = 0;
  int32_t bitmapIndex = -1;
  qjMatrix matrix = {};  // gradient or bitmap matrix
};

// One triangulated region with its outline. Positions and normals are float
// pairs, triangles index triples and edges index pairs; every index is below
// the count of the array it names.
struct Vector_SubShape {
  std::vector<float> fillVerts;
  std::vector<uint32_t> vertColours;  // empty, or one per fill vertex
  std::vector<uint16_t> pairs;        // kept, never drawn
  std::vector<uint16_t> fillTris;
  std::vector<float> lineVerts;
  std::vector<uint16_t> lineTris;
  std::vector<uint16_t> fillAAEdges;
  std::vector<float> fillAANormals;  // empty, or one per fill vertex
  std::vector<uint16_t> lineAAEdges;
  std::vector<float> lineAANormals;  // empty, or one per line vertex
  int32_t reserved = 0;
  int32_t fillStyle = -1;  // negative: no fill
  int32_t lineStyle = -1;  // negative: no stroke
  uint32_t FillVertCount() const { return uint32_t(fillVerts.size() / 2); }
  uint32_t LineVertCount() const { return uint32_t(lineVerts.size() / 2); }
};

struct Vector_StyleGroup {
  std::vector<Vector_SubShape> subshapes;
  std::vector<Vector_FillStyle> fillStyles;
  std::vector<uint32_t> lineStyles;  // colours
};

// A shape: an SWF shape item's body, or a vector sprite's drawing (whose
// bounds are min x, max x, min y, max y in pixels).
struct Vector_Shape {
  std::vector<Vector_StyleGroup> groups;
  float bounds[4] = {};
};

struct SWF_Bitmap {
  int32_t textureId = -1;  // -1: nothing decoded
  Texture* texture = nullptr;
  int32_t tpageIndex = -1;  // the sprite's page entry it was packed onto; -1: none
  int32_t width = 0, height = 0;
};

struct SWF_DictionaryItem {
  int32_t kind = SWF_ITEM_NONE;
  int32_t id = 0;
  Vector_Shape shape;  // SWF_ITEM_SHAPE
  SWF_Bitmap bitmap;   // SWF_ITEM_BITMAP
};

// One placement of a dictionary item in a frame.
struct SWF_TimelineObject {
  int32_t placement = 0;  // 0: draws nothing
  int32_t itemIndex = 0;  // below the dictionary's count
  int32_t depth = 0;
  int32_t clipDepth = 0;  // above 0: masks the following objects up to this depth
  int32_t multiply[4] = {};
  int32_t add[4] = {};
  int32_t fringeAdd[4] = {};
  float bounds[4] = {};
  qjMatrix matrix = {};
};

struct SWF_Frame {
  std::vector<SWF_TimelineObject> objects;
  float bounds[4] = {};  // min x, max x, min y, max y in pixels
};

struct SWF_Timeline {
  std::vector<SWF_Frame> frames;
  int32_t reserved = 0;
  float bounds[4] = {};  // min x, max x, min y, max y in pixels
};

// A 2-D affine matrix from its stored form (sx, kx, tx, ky, sy, ty).
qjMatrix SWF_MatrixFrom(float sx, float kx, float tx, float ky, float sy, float ty);
