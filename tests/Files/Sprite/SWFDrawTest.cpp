// Drawing SWF frames and vector drawings on a recording back end that keeps
// every vertex request with the stencil states requested when it was made:
// colours through the transform, fringes and batch runs, frame choice,
// clipping, tiling, masks across calls, the point test, and the seams of
// the sprite's drawing members and of sprite_add.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics/VectorAntiAlias.h"
#include "Files/Graphics/ViewArea.h"
#include "Files/Sprite/SWFMesh.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteAdd.h"
#include "SWFTestSupport.h"
#include "SpriteTestSupport.h"
#include "tests/Files/Graphics/TextureBackEnd.h"
#include "tests/Files/IO/LoadSaveTestSupport.h"
#include "tests/common/graphics/CapturedConsole.h"
#include "tools/gamedata/SWFWriter.h"

namespace {

using swf_test::Place;

using swf_test::Square;

using gamedata::SWFItemSpec;
using gamedata::SWFObjectSpec;
using gamedata::SWFSpec;
using gamedata::SWFSubShapeSpec;

// The stencil and colour-write states requested through g_States at the moment of one vertex
// request. The tests compare the raw numbers: func 3 is equal and 8 always; pass 1 keeps, 7
// increments and 8 decrements.
struct StencilAtDraw {
  uint32_t enable, func, pass, ref, colourWrite;
};

// Adds a state snapshot to each vertex request the base class records. The tests read stencil[i]
// and requests[i] as the same draw, so the two lists must be cleared together wherever a later
// check uses both.
class StencilBackEnd : public TextureBackEnd {
 public:
  std::vector<StencilAtDraw> stencil;  // one per vertex request
  // Every vertex drawn, read in the layout it was written in (16 or 24 bytes).
  std::vector<BatchVertex> Drawn() const {
    std::vector<BatchVertex> all;
    for (const VertexRequest& r : requests) {
      const auto* bytes = reinterpret_cast<const uint8_t*>(r.vertices.data());
      for (size_t i = 0; i < r.vertices.size(); ++i) {
        // Zeroed first, because a 16-byte vertex fills only the front of the struct; the fields
        // past it then read as 0. The format value serves as both the stride and the copy length.
        BatchVertex v = {};
        std::memcpy(&v, bytes + i * size_t(r.format), size_t(r.format));
        all.push_back(v);
      }
    }
    return all;
  }
  void* AllocVerts(int type, void* texture, int format, int count) override {
    // Taken before the request is passed on, while the states are those the caller has just set.
    // Reading them after the frame would show only the restored values.
    stencil.push_back({g_States.GetRenderState(eRenderState_StencilEnable),
                       g_States.GetRenderState(eRenderState_StencilFunc),
                       g_States.GetRenderState(eRenderState_StencilPass),
                       g_States.GetRenderState(eRenderState_StencilRef),
                       g_States.GetRenderState(eRenderState_ColourWriteEnable)});
    return TextureBackEnd::AllocVerts(type, texture, format, count);
  }
};

// A shape item holding one square filled with one colour. The side is in twips, 20 to a pixel, so
// the default of 200 draws 10 pixels wide. Kind 1 marks a shape; the bitmap items in these tests
// use 2.
SWFItemSpec SolidSquare(int id, uint32_t colour, float side = 200) {
  SWFItemSpec item;
  item.kind = 1;
  item.id = id;
  item.shape.groups.resize(1);
  item.shape.groups[0].fills = {gamedata::SolidFill(colour)};
  item.shape.groups[0].subshapes = {Square(side)};
  return item;
}

// Gives each test a recording back end and one sprite to fill. The back end, the render states,
// the anti-alias settings and the cull flag are global, so SetUp puts them in a known state and
// TearDown detaches the back end before it is destroyed with the fixture.
class SWFDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Graphics_SetBackEnd(&backEnd);
    GR_Texture_Init();
    g_States.Reset();
    VectorAntiAlias_Reset();
    CSprite::ms_ignoreCull = true;
  }
  void TearDown() override {
    // The sprite is emptied while the texture table and the back end still exist. Its own
    // destructor runs only after TearDown, when both are gone.
    sprite.Clear();
    CSprite::ms_ignoreCull = false;
    VectorAntiAlias_Reset();
    GR_Texture_End();
    Graphics_SetBackEnd(nullptr);
  }
  // Turns a spec into the binary block and loads it as a game's sprite data would be. The block is
  // held in a member so that it outlives this call, and the kind is set by hand because the loader
  // is called directly.
  void Build(const SWFSpec& spec) {
    bytes = gamedata::WriteSWFBlock(spec);
    ASSERT_TRUE(sprite.BuildSWFData(bytes.data(), bytes.size(), 0, 0));
    sprite.i_kind = SPRITE_KIND_SWF;
  }
  void BuildVector(const gamedata::VectorSpec& spec) {
    bytes = gamedata::WriteVectorBlock(spec);
    ASSERT_TRUE(sprite.BuildVectorData(bytes.data(), bytes.size(), 0, 0));
    sprite.i_kind = SPRITE_KIND_VECTOR;
  }
  // The colours of every vertex drawn since the last call.
  std::vector<uint32_t> TakeColours() {
    std::vector<uint32_t> colours;
    for (const BatchVertex& v : backEnd.Drawn()) colours.push_back(v.colour);
    // Both lists are emptied so that index 0 means the next draw in each of them.
    backEnd.requests.clear();
    backEnd.stencil.clear();
    return colours;
  }

  StencilBackEnd backEnd;
  CSprite sprite;
  std::vector<uint8_t> bytes;
};

TEST(SWFColourTransform, ClampsAndScalesEachChannel) {
  struct Case {
    const char* name;
    uint32_t source;
    // Index 0 is the lowest byte of the colour and index 3 the alpha. A factor of 256 leaves a
    // channel as it is, since each product is shifted down by 8 bits.
    int32_t draw[4], multiply[4], add[4];
    uint32_t expected;
  };
  // Worked through: 255 * 255 >> 8 is 254, hence 0xFE; 128 + 200 is 328 and clamps to 255; 128 -
  // 300 clamps to 0; 64 * 128 >> 8 is 32. In the last case 254 * INT32_MAX does not fit in 32
  // bits, yet the channel must still end at 255 and not wrap.
  const Case cases[] = {
      {"white through 255 and 256 loses a step",
       0xFFFFFFFF,
       {255, 255, 255, 255},
       {256, 256, 256, 256},
       {},
       0xFEFEFEFE},
      {"add past 255 clamps",
       0xFF808080,
       {256, 256, 256, 256},
       {256, 256, 256, 256},
       {200, 0, 0, 0},
       0xFF8080FF},
      {"negative add clamps at 0",
       0xFF808080,
       {256, 256, 256, 256},
       {256, 256, 256, 256},
       {0, -300, 0, 0},
       0xFF800080},
      {"half multiply", 0xFF404040, {256, 256, 256, 256}, {128, 128, 128, 256}, {}, 0xFF202020},
      {"huge terms stay in range",
       0xFFFFFFFF,
       {255, 255, 255, 255},
       {INT32_MAX, INT32_MIN, 0, 0},
       {0, 0, 0, INT32_MAX},
       0xFF0000FF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SWF_TransformColour(c.source, c.draw, c.multiply, c.add), c.expected);
  }
}

TEST_F(SWFDrawTest, ShapeWithoutGroupsDrawsNothingAndAFringeOnlyWithAA) {
  Vector_Shape empty;
  ShapeDrawParams p;
  p.matrix = SWF_MatrixFrom(1, 0, 0, 0, 1, 0);
  // The return value is the number of triangles drawn, which the later checks rely on too.
  EXPECT_EQ(SWF_DrawShapeMesh(sprite, empty, p), 0);
  EXPECT_TRUE(backEnd.requests.empty());

  Vector_Shape shape;
  shape.groups.resize(1);
  shape.groups[0].fillStyles.resize(1);
  shape.groups[0].fillStyles[0].kind = FILL_SOLID;
  shape.groups[0].fillStyles[0].colour = 0xFF0000FF;
  Vector_SubShape s;
  s.fillStyle = 0;
  s.fillVerts = {0, 0, 10, 0, 10, 10};
  s.fillTris = {0, 1, 2};
  // Edges are pairs of vertex indices, and normals hold one x, y pair for each vertex, not for
  // each edge. Vertex 1 has the normal (1, 0), so at width 2 its fringe point is (10 + 2, 0).
  s.fillAAEdges = {0, 1, 1, 2, 2, 0};
  s.fillAANormals = {0, -1, 1, 0, 0, 1};
  shape.groups[0].subshapes = {s};
  EXPECT_EQ(SWF_DrawShapeMesh(sprite, shape, p), 1);
  EXPECT_EQ(backEnd.Drawn().size(), 3u);
  backEnd.requests.clear();
  p.aa = true;
  p.aaWidth = 2;
  // Three edges give two fringe triangles each, plus the fill triangle: 7 triangles, 21 vertices.
  // The fringe is drawn first, so the fill's vertices are the last three.
  EXPECT_EQ(SWF_DrawShapeMesh(sprite, shape, p), 7);
  const std::vector<BatchVertex> v = backEnd.Drawn();
  ASSERT_EQ(v.size(), 21u);
  // Edge (0, 1): V0, V1, F0, F0, V1, F1, with the fringe pushed 2 units along the normals.
  EXPECT_FLOAT_EQ(v[2].y, -2.0f);
  EXPECT_FLOAT_EQ(v[5].x, 12.0f);
  // The inner side of the fringe has the fill's own alpha, 255 * 255 >> 8 = 254, and fades to 0 at
  // the outer side.
  EXPECT_EQ(v[0].colour >> 24, 254u);
  EXPECT_EQ(v[2].colour >> 24, 0u);  // the fringe colour's alpha
}

TEST_F(SWFDrawTest, VertexLimitAndBatchRuns) {
  struct Case {
    uint32_t verts;
    bool drawn;
  };
  // 65,536 vertices are the most that a 16-bit index can reach, the last being 65535. One more and
  // the whole subshape is refused.
  for (const Case& c : {Case{65536, true}, Case{65537, false}}) {
    SCOPED_TRACE(c.verts);
    Vector_Shape shape;
    shape.groups.resize(1);
    shape.groups[0].fillStyles.resize(1);
    shape.groups[0].fillStyles[0].kind = FILL_SOLID;
    shape.groups[0].lineStyles = {0xFFFFFFFF};
    Vector_SubShape s;
    s.fillStyle = 0;
    s.lineStyle = 0;
    // Two floats make a vertex, so the array is twice the vertex count.
    s.fillVerts.assign(size_t(c.verts) * 2, 1.0f);
    s.fillTris = {0, 1, 65535};
    s.lineVerts = {0, 0, 1, 0, 0, 1};
    s.lineTris = {0, 1, 2};
    shape.groups[0].subshapes = {s};
    CapturedConsole console;
    backEnd.requests.clear();
    // One fill triangle and one stroke triangle when accepted. The stroke has only three vertices
    // of its own, but it is dropped along with a fill that is too large.
    EXPECT_EQ(SWF_DrawShapeMesh(sprite, shape, ShapeDrawParams{}),
              c.drawn ? 2 : 0);  // the stroke goes with it
    EXPECT_EQ(console.lines.empty(), c.drawn);
    if (!c.drawn) {
      EXPECT_EQ(console.lines[0], "SWF/Vector subshape has too many verts!!");
    }
  }
  // 3,000 fringe edges and 6,000 triangles: runs of 2,730 edges and 5,461 triangles.
  Vector_Shape big;
  big.groups.resize(1);
  big.groups[0].fillStyles.resize(1);
  big.groups[0].fillStyles[0].kind = FILL_SOLID;
  Vector_SubShape s;
  s.fillStyle = 0;
  s.fillVerts.assign(8, 0.0f);
  s.fillAANormals.assign(8, 0.0f);
  for (int i = 0; i < 6000; ++i) s.fillTris.insert(s.fillTris.end(), {0, 1, 2});
  for (int i = 0; i < 3000; ++i) s.fillAAEdges.insert(s.fillAAEdges.end(), {0, 1});
  big.groups[0].subshapes = {s};
  backEnd.requests.clear();
  ShapeDrawParams p;
  p.aa = true;
  // 3,000 edges at two triangles each, then the 6,000 fill triangles.
  EXPECT_EQ(SWF_DrawShapeMesh(sprite, big, p), 6000 + 6000);
  std::vector<size_t> sizes;
  for (const VertexRequest& r : backEnd.requests) sizes.push_back(r.vertices.size());
  // A run stops at a whole edge or triangle: 2,730 * 6 = 16,380 and 5,461 * 3 = 16,383 are the
  // largest such counts within 16,384 vertices. The fringe runs all come before the fill runs.
  EXPECT_EQ(sizes, (std::vector<size_t>{2730 * 6, 270 * 6, 5461 * 3, 539 * 3}));
}

TEST_F(SWFDrawTest, FrameIndexWrapsThroughTheFrameCount) {
  SWFSpec spec;
  const uint32_t colours[4] = {0xFF000040, 0xFF000080, 0xFF0000C0, 0xFF0000FF};
  for (int f = 0; f < 4; ++f) {
    spec.items.push_back(SolidSquare(f + 1, colours[f]));
    // Place takes the item's position in the list, not its id, followed by the depth and an
    // optional clip depth. Here item f has the id f + 1.
    spec.frames.push_back({{Place(f, 1)}, {}});
  }
  Build(spec);
  struct Case {
    int frame, drawn;
  };
  // The remainder must come out non-negative: -5 % 4 is -1 in C++, which has to become frame 3,
  // while -4 % 4 is 0 and must stay 0 rather than become 4.
  for (const Case& c : {Case{-1, 3}, Case{9, 1}, Case{4, 0}, Case{-4, 0}, Case{-5, 3}}) {
    SCOPED_TRACE(c.frame);
    sprite.DrawSWF(c.frame, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    const std::vector<uint32_t> drawn = TakeColours();
    ASSERT_FALSE(drawn.empty());
    // The frames differ only in the low byte, which loses a step to the draw colour: 0x40 becomes
    // 64 * 255 / 256 = 63.
    EXPECT_EQ(drawn[0] & 0xFF, (colours[c.drawn] & 0xFF) * 255 / 256);
  }
}

TEST_F(SWFDrawTest, AlphaByteClampsAndColourComesFromItsBytes) {
  SWFSpec spec;
  spec.items = {SolidSquare(1, 0xFFFFFFFF)};
  spec.frames = {{{Place(0, 1)}, {}}};
  Build(spec);
  struct Case {
    float alpha;
    uint32_t alphaByte;
  };
  // The alpha is scaled by 255 and cut down, not rounded: 0.5 gives 127.5 and so 127. NaN needs
  // its own case because it fails every ordered comparison, so a plain pair of limit checks could
  // let it through.
  for (const Case& c : {Case{1.5f, 255}, Case{-0.1f, 0}, Case{0.5f, 127}, Case{NAN, 0}}) {
    SCOPED_TRACE(c.alpha);
    sprite.DrawSWF(0, 0, 0, 0, 0, 1, 1, 0, 0x804020, c.alpha);
    const std::vector<uint32_t> drawn = TakeColours();
    // Even an alpha of 0 must produce vertices; the draw is not skipped for being invisible.
    ASSERT_FALSE(drawn.empty());
    // White through the draw colour, then multiply 256: (255 * d) >> 8.
    EXPECT_EQ(drawn[0], (255 * c.alphaByte >> 8) << 24 | (255 * 0x80 >> 8) << 16 | (255 * 0x40 >> 8) << 8 |
                            (255 * 0x20 >> 8));
  }
}

// A clip at depth 1 with clip depth 5 masks the objects of depths 2 to 5
// and ends before the first of depth 6; the stencil is written up and down
// the same number of times.
TEST_F(SWFDrawTest, ClipsDrawIntoTheStencilAndCloseAtTheirDepth) {
  SWFSpec spec;
  spec.items = {SolidSquare(1, 0xFF000010), SolidSquare(2, 0xFF000020), SolidSquare(3, 0xFF000030)};
  spec.frames = {{{Place(0, 1, 5), Place(1, 2), Place(1, 5), Place(2, 6)}, {}}};
  Build(spec);
  // A value other than the 0 used while a clip is written, so that a missing restore would show in
  // the checks below.
  g_States.SetRenderState(eRenderState_ColourWriteEnable, 15);
  sprite.DrawSWF(0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
  // In order: the clip going up, the objects at depths 2 and 5, the clip coming down, and the
  // object at depth 6.
  ASSERT_EQ(backEnd.stencil.size(), 5u);
  const StencilAtDraw& open = backEnd.stencil[0];
  EXPECT_EQ(open.enable, 1u);
  EXPECT_EQ(open.func, 8u);  // always
  EXPECT_EQ(open.pass, 7u);  // increment
  EXPECT_EQ(open.colourWrite, 0u);
  for (int i : {1, 2}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(backEnd.stencil[size_t(i)].func, 3u);  // equal
    EXPECT_EQ(backEnd.stencil[size_t(i)].ref, 1u);
    EXPECT_EQ(backEnd.stencil[size_t(i)].pass, 1u);  // keep
    EXPECT_EQ(backEnd.stencil[size_t(i)].colourWrite, 15u);
  }
  const StencilAtDraw& close = backEnd.stencil[3];
  EXPECT_EQ(close.pass, 8u);  // decrement
  EXPECT_EQ(close.colourWrite, 0u);
  // The clip's own colour after the usual lost step, 0x10 * 255 >> 8 = 0x0F, which tells its
  // redraw apart from the other items.
  EXPECT_EQ(backEnd.requests[3].vertices[0].colour & 0xFF, 0x0Fu);  // the clip shape again
  EXPECT_EQ(backEnd.stencil[4].enable, 0u);                         // depth 6 draws unclipped
  EXPECT_EQ(backEnd.requests[4].vertices[0].colour & 0xFF, 0x2Fu);
  // Every state is as before the frame.
  EXPECT_EQ(g_States.GetRenderState(eRenderState_StencilEnable), 0u);
  EXPECT_EQ(g_States.GetRenderState(eRenderState_ColourWriteEnable), 15u);
}

TEST_F(SWFDrawTest, AClipStillOpenAfterTheLastObjectIsTakenOutAgain) {
  SWFSpec spec;
  spec.items = {SolidSquare(1, 0xFF000001), SolidSquare(2, 0xFF000002)};
  // The second clip opens at depth 3, while the first still holds. The object at depth 4 ends the
  // first, whose clip depth is 3, but not the second, which reaches to 9. The outer clip thus
  // closes while the inner one stays open.
  spec.frames = {{{Place(1, 1), Place(0, 2, 3), Place(0, 3, 9), Place(1, 4)}, {}}};
  Build(spec);
  const uint32_t pass = g_States.GetRenderState(eRenderState_StencilPass);
  const uint32_t ref = g_States.GetRenderState(eRenderState_StencilRef);
  sprite.DrawSWF(0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
  int up = 0, down = 0;
  for (const StencilAtDraw& s : backEnd.stencil) {
    // Masked objects test for equal, so func 8 together with the pass value picks out just the
    // draws that change the stencil.
    if (s.func == 8 && s.pass == 7) ++up;
    if (s.func == 8 && s.pass == 8) ++down;
  }
  EXPECT_EQ(up, 2);
  EXPECT_EQ(down, 2);  // the one ended by depth 4 and the one open at the end
  EXPECT_EQ(backEnd.stencil.back().pass, 8u);
  EXPECT_EQ(g_States.GetRenderState(eRenderState_StencilPass), pass);
  EXPECT_EQ(g_States.GetRenderState(eRenderState_StencilRef), ref);
}

TEST_F(SWFDrawTest, TiledPlacesTilesAndPinsTheUntiledAxis) {
  SWFSpec spec;
  spec.items = {SolidSquare(1, 0xFFFFFFFF, 20)};  // one pixel
  spec.frames = {{{Place(0, 1)}, {}}};
  Build(spec);
  // The tile step comes from these fields, not from the shape, so a one-pixel square is repeated
  // every 64 pixels.
  sprite.i_width = 64;
  sprite.i_height = 20;
  sprite.i_xorigin = 10;
  sprite.i_yorigin = 0;
  // xscale -1: ox = -10 + 64 = 54; px = 0 - 54 wraps to 10; x0 = 54 + 10 - 64 = 0.
  sprite.DrawSWFTiled(0, 0, 5, -1, 1, true, false, 0, 0, 64, 100, 0xFFFFFF, 1);
  std::vector<std::pair<float, float>> corners;
  // Each tile makes one request, whose first vertex is the shape's corner (0, 0).
  for (const VertexRequest& r : backEnd.requests) corners.push_back({r.vertices[0].x, r.vertices[0].y});
  // The shape's corner (0, 0) lands at tile x + 10 (the origin, mirrored);
  // the untiled axis is wrapped into one tile of 0: 5 - 20 = -15.
  EXPECT_EQ(corners, (std::vector<std::pair<float, float>>{{10, -15}, {74, -15}}));
  backEnd.requests.clear();
  // A scale of 0 gives tiles without width, and no number of them would fill the area, so nothing
  // may be drawn.
  sprite.DrawSWFTiled(0, 0, 5, 0, 1, true, true, 0, 0, 64, 100, 0xFFFFFF, 1);
  EXPECT_TRUE(backEnd.requests.empty());
}

TEST_F(SWFDrawTest, DrawShapeMasksAcrossCallsUntilTheEndOfThePass) {
  SWFSpec spec;
  spec.items = {SolidSquare(1, 0xFF000001), SolidSquare(2, 0xFF000002)};
  spec.frames = {{{Place(0, 1)}, {}}};
  Build(spec);
  g_States.SetRenderState(eRenderState_ColourWriteEnable, 15);
  // An id of -1 starts a pass and -2 ends it; the calls between them share the mask state. The
  // arguments after the id are the depth and the clip depth, and the id is the item's own, not its
  // position in the list.
  sprite.DrawShape(-1, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 0, 1);
  sprite.DrawShape(1, 1, 3, 0, 0, 1, 1, 0, 0xFFFFFF, 0, 1);   // opens a mask to depth 3
  sprite.DrawShape(2, 2, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 0, 1);   // inside it
  sprite.DrawShape(77, 4, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 0, 1);  // no such item: still ends the mask
  sprite.DrawShape(2, 5, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 0, 1);   // unmasked
  sprite.DrawShape(-2, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 0, 1);
  // The calls with -1, -2 and 77 draw no item themselves. The third request is the mask's redraw,
  // set off by depth 4 being past clip depth 3.
  ASSERT_EQ(backEnd.stencil.size(), 4u);
  EXPECT_EQ(backEnd.stencil[0].pass, 7u);
  EXPECT_EQ(backEnd.stencil[1].func, 3u);
  EXPECT_EQ(backEnd.stencil[1].ref, 1u);
  EXPECT_EQ(backEnd.stencil[1].colourWrite, 15u);
  EXPECT_EQ(backEnd.stencil[2].pass, 8u);  // the mask drawn again to close it
  EXPECT_EQ(backEnd.stencil[3].enable, 0u);
  EXPECT_EQ(g_States.GetRenderState(eRenderState_ColourWriteEnable), 15u);
  EXPECT_EQ(g_States.GetRenderState(eRenderState_StencilEnable), 0u);

  // A mask still open at the end of the pass is closed by -2.
  TakeColours();
  sprite.DrawShape(-1, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 0, 1);
  sprite.DrawShape(1, 1, 9, 0, 0, 1, 1, 0, 0xFFFFFF, 0, 1);
  sprite.DrawShape(-2, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 0, 1);
  ASSERT_EQ(backEnd.stencil.size(), 2u);
  EXPECT_EQ(backEnd.stencil[1].pass, 8u);
  EXPECT_EQ(g_States.GetRenderState(eRenderState_StencilEnable), 0u);
}

TEST_F(SWFDrawTest, VectorDrawingIgnoresTheFrameAndUsesPixels) {
  gamedata::VectorSpec spec;
  // Vector drawings are measured in pixels, so 10 here is ten pixels wide, where an SWF spec would
  // need 200.
  spec.shape.bounds[1] = spec.shape.bounds[3] = 10;
  spec.shape.groups.resize(1);
  spec.shape.groups[0].fills = {gamedata::SolidFill(0xFF00FF00)};
  spec.shape.groups[0].subshapes = {Square(10)};
  BuildVector(spec);
  sprite.i_xorigin = 5;
  std::vector<std::vector<float>> pictures;
  // A frame past the end and one both negative and fractional must give the same picture as frame
  // 0.
  for (float frame : {0.0f, 3.0f, -7.5f}) {
    sprite.Draw(frame, 100, 50, 2, 1, 0, 0xFFFFFF, 1);
    std::vector<float> xy;
    for (const BatchVertex& v : backEnd.Drawn()) xy.insert(xy.end(), {v.x, v.y});
    pictures.push_back(xy);
    backEnd.requests.clear();
  }
  EXPECT_EQ(pictures[0], pictures[1]);
  EXPECT_EQ(pictures[0], pictures[2]);
  // Two triangles, six vertices, with x and y for each. The square's right side lands at (10 - 5)
  // * 2 + 100 = 110.
  ASSERT_EQ(pictures[0].size(), 12u);
  EXPECT_FLOAT_EQ(pictures[0][0], 90);  // (0 - 5) * 2 + 100
  EXPECT_FLOAT_EQ(pictures[0][2], 110);
  tagQJRECT box;
  sprite.GetBoundingBoxImg(&box, 0);
  EXPECT_FLOAT_EQ(box.right, 10);
}

TEST_F(SWFDrawTest, SpriteMembersReachTheSWFDrawer) {
  SWFSpec spec;
  spec.items = {SolidSquare(1, 0xFF0000FF)};
  spec.frames = {{{Place(0, 1)}, {}}};
  Build(spec);
  // Stretching divides the wanted size by these and tiling steps by them, so they must match the
  // 10-pixel square for the results below to hold.
  sprite.i_width = sprite.i_height = 10;
  sprite.Draw(0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
  EXPECT_EQ(backEnd.Drawn().size(), 6u);
  backEnd.requests.clear();
  sprite.DrawSimple(0, 0, 0);
  EXPECT_EQ(backEnd.Drawn().size(), 6u);
  backEnd.requests.clear();
  sprite.DrawStretched(0, 0, 0, 20, 20, 0xFFFFFF, 1);
  ASSERT_EQ(backEnd.Drawn().size(), 6u);
  EXPECT_FLOAT_EQ(backEnd.Drawn()[2].x, 20);  // the 10-pixel square stretched to 20
  backEnd.requests.clear();
  sprite.DrawTiled(0, 0, 0, 1, 1, true, true, 0, 0, 10, 10, 0xFFFFFF, 1);
  // The area is exactly one tile each way, yet two tiles per axis are expected, just as the
  // 64-pixel area above gets tiles at 0 and 64.
  EXPECT_EQ(backEnd.requests.size(), 4u);  // 2 x 2 tiles
}

TEST_F(SWFDrawTest, PointTestFollowsTheTriangleEdgeRule) {
  SWFSpec spec;
  SWFItemSpec shape;
  shape.kind = 1;
  shape.id = 4;
  shape.shape.groups.resize(1);
  shape.shape.groups[0].fills = {gamedata::SolidFill(0xFFFFFFFF)};
  shape.shape.groups[0].lineStyles = {0xFFFFFFFF};
  SWFSubShapeSpec tri;
  tri.fillStyle = 0;
  tri.fillVerts = {0, 0, 400, 0, 0, 400};  // (0, 0), (20, 0), (0, 20) pixels
  tri.fillTris = {0, 1, 2};
  SWFSubShapeSpec stroke;
  stroke.lineStyle = 0;
  // In pixels this is (100, 100), (120, 100), (100, 120), so the point (101, 101) lies inside the
  // stroke. It must still miss, because only fill triangles count.
  stroke.lineVerts = {2000, 2000, 2400, 2000, 2000, 2400};
  stroke.lineTris = {0, 1, 2};
  shape.shape.groups[0].subshapes = {tri, stroke};
  SWFItemSpec bitmap;
  bitmap.kind = 2;
  bitmap.id = 5;
  bitmap.bitmap.tpageIndex = 0;
  spec.items = {shape, bitmap};
  spec.frames = {{{Place(0, 1)}, {}}};
  Build(spec);
  struct Case {
    const char* name;
    int id;
    float px, py;
    bool hit;
  };
  // With the point written as first vertex + u * first side + v * second side, the results fit u
  // >= 0, v >= 0 and u + v < 1. (10, 0) has u = 0.5 and v = 0 and hits; (10, 10) has u + v = 1 and
  // misses.
  const Case cases[] = {
      {"inside", 4, 2, 2, true},
      {"on the edge from the first vertex to the second", 4, 10, 0, true},
      {"on the edge from the first vertex to the third", 4, 0, 10, true},
      {"on the edge opposite the first vertex", 4, 10, 10, false},
      {"outside", 4, 30, 30, false},
      {"under the stroke of an unfilled subshape", 4, 101, 101, false},
      {"a bitmap item", 5, 2, 2, false},
      {"no such item", 6, 2, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sprite.Collision(c.id, 0, 0, 0, 1, 1, c.px, c.py), c.hit);
  }
  // Placed at (100, 100) at twice the size and turned.
  EXPECT_TRUE(sprite.Collision(4, 100, 100, 0, 2, 2, 130, 101));
  EXPECT_FALSE(sprite.Collision(4, 100, 100, 180, 2, 2, 130, 101));
}

TEST_F(SWFDrawTest, QJSFilesInTheSaveAreaAddAsSWFSprites) {
  LoadSaveFolders folders;
  folders.SetUp();
  SWFSpec spec;
  spec.items = {SolidSquare(1, 0xFFFFFFFF)};
  spec.frames = {{{Place(0, 1)}, {}}, {{Place(0, 1)}, {}}};
  // Bounds are in twips here, so 200 is the width of 10 checked below.
  spec.bounds[1] = spec.bounds[3] = 200;
  const std::vector<uint8_t> block = gamedata::WriteSWFBlock(spec);
  // The upper-case extension checks that the file type is recognised whatever its case; the other
  // file has it in lower case.
  LoadSaveFolders::Put(folders.Save() + "movie.QJS", std::string(block.begin(), block.end()));
  LoadSaveFolders::Put(folders.Save() + "broken.qjs", "FWS");
  Sprite_Init();
  const int added = Sprite_Add("movie.QJS", 1, false, false, false, false, 3, 4, false);
  ASSERT_GE(added, 0);
  const CSprite* loaded = Sprite_Data(added);
  EXPECT_EQ(loaded->i_kind, SPRITE_KIND_SWF);
  EXPECT_EQ(loaded->i_numFrames, 2);
  EXPECT_EQ(loaded->i_xorigin, 3);
  EXPECT_EQ(loaded->i_width, 10);
  {
    CapturedConsole console;
    // Three bytes are too few for a block. The add must report -1, and the capture takes in
    // whatever the failure prints.
    EXPECT_EQ(Sprite_Add("broken.qjs", 1, false, false, false, false, 0, 0, false), -1);
  }
  // The failed add must leave no entry behind, so the good sprite is still the last one.
  EXPECT_EQ(Sprite_Number(), added + 1);
  // The sprite table is released here, before the fixture's TearDown ends the texture table.
  FINALIZE_Sprite_Main();
  folders.TearDown();
}

}  // namespace
