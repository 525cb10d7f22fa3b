/*
 * Draws shapes, lines, health bars and vertex-by-vertex primitives against a recording texture
 * back end and checks the vertex requests that arrive there. Points turns a request's vertices, in
 * either layout, into plain points, and Span measures how far they reach. The drawing functions
 * depend on shared state such as the draw colour, alpha and circle precision, which the fixture
 * resets between tests. Requests pile up in the back end, so a test empties the list before it
 * reads a later draw by index.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Files/Graphics/ColourArrays.h"
#include "Files/Graphics/ColourConversions.h"
#include "Files/Graphics/DrawColour.h"
#include "Files/Graphics/DrawPrimitives.h"
#include "Files/Graphics/DrawShapes.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics/Transforms3D.h"
#include "Files/Graphics/UserPrimitives.h"
#include "TextureBackEnd.h"

namespace {

// A request's vertices as x, y, colour, whatever its layout.
struct Point {
  float x, y;
  uint32_t colour;
  // Stay 0 for the 16-byte layout, from which only position and colour are copied.
  float u = 0, v = 0;
};

// The request stores BatchVertex elements whatever the format, and 16-byte vertices lie packed
// from the start of that storage: vertex 2 begins at byte 32, not at element 2. The element count
// is still the vertex count in both layouts. The copy through memcpy avoids reading the storage as
// a type it was not declared with.
std::vector<Point> Points(const VertexRequest& request) {
  std::vector<Point> out;
  const auto* bytes = reinterpret_cast<const uint8_t*>(request.vertices.data());
  for (size_t i = 0; i < request.vertices.size(); ++i) {
    if (request.format == 16) {
      PrimVertex16 v;
      std::memcpy(&v, bytes + 16 * i, 16);
      out.push_back({v.x, v.y, v.colour});
    } else {
      const BatchVertex& v = request.vertices[i];
      out.push_back({v.x, v.y, v.colour, v.u, v.v});
    }
  }
  return out;
}

class DrawShapesTest : public ::testing::Test {
 protected:
  // The back end is installed before the texture table starts and removed after it ends, so the
  // table has one to call throughout its life.
  void SetUp() override {
    Graphics_SetBackEnd(&backEnd);
    GR_Texture_Init();
    DrawColour_Reset();
    GR_Depth = 0.0f;
  }
  void TearDown() override {
    // The precision test leaves 64 behind, while the circle counts in the stream table hold only
    // for 24.
    GR_Draw_Circle_Precision(24);
    DrawColour_Reset();
    GR_Texture_End();
    Graphics_SetBackEnd(nullptr);
  }
  // The smallest and largest x and y over every vertex of a request.
  static void Span(const VertexRequest& r, float& minX, float& maxX, float& minY, float& maxY) {
    // The request must hold at least one vertex, as the first one seeds all four limits.
    const std::vector<Point> p = Points(r);
    minX = maxX = p[0].x;
    minY = maxY = p[0].y;
    for (const Point& q : p) {
      minX = std::min(minX, q.x);
      maxX = std::max(maxX, q.x);
      minY = std::min(minY, q.y);
      maxY = std::max(maxY, q.y);
    }
  }

  TextureBackEnd backEnd;
};

TEST_F(DrawShapesTest, ColourStateClampsAlphaAndKeepsTheTopByteInStep) {
  EXPECT_EQ(Draw_Color, 0xFF000000u);
  QJKZL_draw_set_alpha(2.0f);
  EXPECT_EQ(Draw_Alpha, 255);
  QJKZL_draw_set_alpha(-1.0f);
  EXPECT_EQ(Draw_Alpha, 0);
  EXPECT_EQ(Draw_Color >> 24, 0u);
  // Half alpha is 0.5 x 255 = 127.5, kept as 127 or 0x7F. Setting the colour afterwards replaces
  // the low 24 bits and leaves that top byte alone.
  QJKZL_draw_set_alpha(0.5f);
  QJKZL_draw_set_colour(0x123456);
  EXPECT_EQ(Draw_Color, 0x7F123456u);
  // The three-channel form puts red high, the reverse of the script layout.
  GR_Draw_Set_Color3(1, 2, 3);
  EXPECT_EQ(Draw_Color, 0x7F010203u);
  EXPECT_EQ(GR_Draw_Get_Color_Red(), 1);
  EXPECT_EQ(GR_Draw_Get_Color_Blue(), 3);
  // Here red goes into the low byte and blue into the high one. Only the low eight bits of a
  // channel count, so 0x101 becomes 0x01.
  EXPECT_EQ(GR_Draw_Create_Color(0x101, 2, 3), 0x030201);
}

// Every shape's stream in one table: request kinds, counts and extents.
TEST_F(DrawShapesTest, ShapesEmitTheirVertexStreams) {
  struct Case {
    const char* name;
    void (*draw)();
    std::vector<std::pair<int, int>> requests;  // (type, count) per request
    std::vector<int> formats;
  };
  // Formats are bytes per vertex. A filled circle at the default precision of 24 takes 24
  // triangles, 72 vertices, and its outline 24 points plus one that closes it. An outlined
  // rectangle is a closed strip of 5 and then 4 separate corner points. With no length, a plain
  // line still sends its two vertices, while a wide line or an arrow has no direction to build
  // from and sends nothing.
  const Case cases[] = {
      {"filled rectangle", [] { QJKZL_draw_rectangle(0, 0, 10, 10, false); }, {{4, 6}}, {24}},
      {"outline rectangle", [] { QJKZL_draw_rectangle(0, 0, 10, 10, true); }, {{3, 5}, {1, 4}}, {24, 24}},
      {"point", [] { QJKZL_draw_point(1, 2); }, {{1, 1}}, {16}},
      {"line", [] { GR_Draw_Line(1, 2, 3, 4); }, {{2, 2}}, {16}},
      {"zero-length line", [] { GR_Draw_Line(5, 5, 5, 5); }, {{2, 2}}, {16}},
      {"wide line", [] { GR_Draw_Line_Width(0, 0, 10, 0, 4); }, {{4, 6}}, {16}},
      {"zero-length wide line", [] { GR_Draw_Line_Width(5, 5, 5, 5, 4); }, {}, {}},
      {"triangle", [] { GR_Draw_Triangle(0, 0, 1, 0, 0, 1, false); }, {{4, 3}}, {24}},
      {"triangle outline", [] { GR_Draw_Triangle(0, 0, 1, 0, 0, 1, true); }, {{3, 4}}, {24}},
      {"circle", [] { GR_Draw_Circle(10, 10, 5, false); }, {{4, 72}}, {16}},
      {"circle outline", [] { GR_Draw_Circle(10, 10, 5, true); }, {{3, 25}}, {16}},
      {"round rectangle", [] { GR_Draw_RoundRect(0, 0, 20, 10, 4, 4, false); }, {{4, 24 * 3 + 12}}, {24}},
      {"round rectangle outline", [] { GR_Draw_RoundRect(0, 0, 20, 10, 4, 4, true); }, {{3, 29}}, {24}},
      {"arrow", [] { GR_Draw_Arrow(0, 0, 10, 0, 4); }, {{2, 2}, {4, 3}}, {16, 24}},
      {"zero-length arrow", [] { GR_Draw_Arrow(3, 3, 3, 3, 4); }, {}, {}},
      {"button", [] { GR_Draw_Button(0, 0, 10, 10, true); }, {{4, 3}, {4, 3}, {4, 6}}, {24, 24, 24}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backEnd.requests.clear();
    c.draw();
    // Fatal on a mismatch, because the loop below indexes the recorded requests by the expected
    // count.
    ASSERT_EQ(backEnd.requests.size(), c.requests.size());
    for (size_t i = 0; i < c.requests.size(); ++i) {
      EXPECT_EQ(backEnd.requests[i].type, c.requests[i].first);
      EXPECT_EQ(int(backEnd.requests[i].vertices.size()), c.requests[i].second);
      EXPECT_EQ(backEnd.requests[i].format, c.formats[i]);
    }
  }
}

TEST_F(DrawShapesTest, RectanglesCoverBothCornerPixelsAndOutlinesLightTheirCorners) {
  float minX, maxX, minY, maxY;
  QJKZL_draw_rectangle(0, 0, 10, 10, false);
  Span(backEnd.requests[0], minX, maxX, minY, maxY);
  EXPECT_FLOAT_EQ(minX, 0.0f);
  EXPECT_FLOAT_EQ(minY, 0.0f);
  // The far edge is 10 + 1 + 0.01: one more pixel so that pixel 10 is covered, and a small offset.
  // The near edge stays at exactly 0, whereas the outline further down shifts all its edges by
  // 0.01 and adds no pixel.
  EXPECT_FLOAT_EQ(maxX, 11.01f);
  EXPECT_FLOAT_EQ(maxY, 11.01f);
  EXPECT_EQ(Points(backEnd.requests[0])[0].colour, 0xFF000000u);

  backEnd.requests.clear();
  QJKZL_draw_rectangle(10, 10, 0, 0, true);  // corners in either order
  Span(backEnd.requests[0], minX, maxX, minY, maxY);
  EXPECT_FLOAT_EQ(minX, 0.01f);
  EXPECT_FLOAT_EQ(maxX, 10.01f);
  EXPECT_FLOAT_EQ(minY, 0.01f);
  EXPECT_FLOAT_EQ(maxY, 10.01f);
  const std::vector<Point> strip = Points(backEnd.requests[0]);
  // The fifth point repeats the first exactly, which closes the strip; the four points before it
  // are the corners the second request lights.
  EXPECT_EQ(strip.front().x, strip.back().x);
  EXPECT_EQ(strip.front().y, strip.back().y);
  const std::vector<Point> corners = Points(backEnd.requests[1]);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(corners[i].x, strip[i].x);
    EXPECT_EQ(corners[i].y, strip[i].y);
  }
}

TEST_F(DrawShapesTest, CirclePrecisionIsClampedToMultiplesOfFour) {
  EXPECT_EQ(GR_Draw_Get_Circle_Precision(), 24);
  // Values under 4 become 4, values over 64 become 64, and those between round down to a multiple
  // of 4, as 30 does to 28.
  const int cases[][2] = {{3, 4}, {66, 64}, {30, 28}, {7, 4}, {-5, 4}, {64, 64}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    GR_Draw_Circle_Precision(c[0]);
    EXPECT_EQ(GR_Draw_Get_Circle_Precision(), c[1]);
  }
  // The rim closes on its first point, at whatever precision.
  backEnd.requests.clear();
  // The last case left the precision at 64, so the rim has 64 points and the closing one. It
  // starts at the centre's x plus the radius.
  GR_Draw_Circle(0, 0, 10, true);
  const std::vector<Point> rim = Points(backEnd.requests[0]);
  ASSERT_EQ(rim.size(), 65u);
  EXPECT_EQ(rim.front().x, rim.back().x);
  EXPECT_EQ(rim.front().y, rim.back().y);
  EXPECT_FLOAT_EQ(rim.front().x, 10.0f);
}

TEST_F(DrawShapesTest, WideLineIsARectangleAroundTheOffsetLine) {
  // A current colour that must not show up, since the call names its own two. The current alpha
  // does apply and gives the 0xFF top bytes.
  QJKZL_draw_set_colour(0x0000FF);
  GR_Draw_Line_Width_Ext(0, 0, 10, 0, 4, 0x00FF00, 0xFF0000);
  const std::vector<Point> v = Points(backEnd.requests[0]);
  // Width 4 puts 2 on either side of the line, which itself sits at y = 0.01: hence 2.01 and
  // -1.99. The six vertices are two triangles sharing the diagonal from the end's lower y to the
  // start's higher y.
  const float expected[6][2] = {{0.01f, 2.01f},   {10.01f, 2.01f}, {10.01f, -1.99f},
                                {10.01f, -1.99f}, {0.01f, -1.99f}, {0.01f, 2.01f}};
  const uint32_t start = 0xFF00FF00u, end = 0xFFFF0000u;
  const uint32_t colours[6] = {start, end, end, end, start, start};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(v[i].x, expected[i][0]);
    EXPECT_FLOAT_EQ(v[i].y, expected[i][1]);
    EXPECT_EQ(v[i].colour, colours[i]);
  }
}

TEST_F(DrawShapesTest, HealthBarBlendsThroughTheMidColour) {
  const uint32_t minC = 0x0000FF, maxC = 0x00FF00, mid = GR_Color_Merge(minC, maxC, 0.5f);
  struct Case {
    float amount;
    uint32_t colour;
    // The right edge is the amount's share of 100 plus 1.01. An amount of 75 lies halfway from the
    // middle colour to the maximum, and 150 is held at 100, so the bar ends at 101.01 in the full
    // colour.
    float right;
  } cases[] = {{50, mid, 51.01f}, {75, GR_Color_Merge(mid, maxC, 0.5f), 76.01f}, {150, maxC, 101.01f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    backEnd.requests.clear();
    GR_Draw_Healthbar(0, 0, 100, 10, c.amount, 0, minC, mid, maxC, 0, false, false);
    ASSERT_EQ(backEnd.requests.size(), 1u);
    const std::vector<Point> v = Points(backEnd.requests[0]);
    EXPECT_EQ(v[0].colour, 0xFF000000u | c.colour);
    EXPECT_FLOAT_EQ(v[1].x, c.right);
  }
  backEnd.requests.clear();
  // With an amount of 0 there is no bar to draw, which leaves the background's requests alone.
  GR_Draw_Healthbar(0, 0, 100, 10, 0, 0x333333, minC, mid, maxC, 0, true, true);
  EXPECT_EQ(backEnd.requests.size(), 3u);  // back, its outline and its corner points only
}

TEST_F(DrawShapesTest, UserPrimitivesSubmitOnlyWholePrimitivesAndDropVerticesPastTheLimit) {
  // Four vertices contain one whole triangle, so the request is sent, and it carries the fourth
  // vertex as well. Two vertices, tried next, contain none and send nothing.
  ASSERT_TRUE(GR_Draw_Primitive_Begin(4, -1));
  for (int i = 0; i < 4; ++i) GR_Draw_Vertex(float(i), 0);
  GR_Draw_Primitive_End();
  ASSERT_EQ(backEnd.requests.size(), 1u);
  EXPECT_EQ(backEnd.requests[0].vertices.size(), 4u);
  EXPECT_EQ(backEnd.requests[0].texture, nullptr);

  backEnd.requests.clear();
  GR_Draw_Primitive_Begin(4, -1);
  GR_Draw_Vertex(0, 0);
  GR_Draw_Vertex(1, 0);
  GR_Draw_Primitive_End();
  EXPECT_TRUE(backEnd.requests.empty());

  GR_Draw_Primitive_Begin(1, -1);
  // The last vertex kept has x = 1000, so 1001 are stored and the final four of the 1005 are
  // dropped without disturbing the earlier ones.
  for (int i = 0; i < 1005; ++i) GR_Draw_Vertex_Color(float(i), 0, 0x0000FF, 0.5f);
  GR_Draw_Primitive_End();
  ASSERT_EQ(backEnd.requests.size(), 1u);
  EXPECT_EQ(int(backEnd.requests[0].vertices.size()), kMaxPrimVertices);
  EXPECT_EQ(backEnd.requests[0].vertices.back().x, 1000.0f);
  EXPECT_EQ(backEnd.requests[0].vertices.back().colour, 0x7F0000FFu);
}

TEST_F(DrawShapesTest, UserPrimitiveTexturesResolveOnlyIdsAndHandedOutHandles) {
  const int page = GR_Texture_Create_Empty(64, 32, false, false, eTextureFormat_RGBA8);
  const QJTPageEntry entry{16, 8, 6, 4, 0, 0, 6, 4, 6, 4, int16_t(page)};
  const int64_t handle = GR_Texture_Handle(&entry);

  ASSERT_TRUE(GR_Draw_Primitive_Begin(4, handle));
  // Coordinates are relative to the entry and get mapped onto its page: u is 1.0 x 6 + 16 = 22 of
  // 64 pixels, v is 0.5 x 4 + 8 = 10 of 32.
  for (int i = 0; i < 3; ++i) GR_Draw_Vertex_Texture(0, 0, 1.0f, 0.5f);
  GR_Draw_Primitive_End();
  ASSERT_EQ(backEnd.requests.size(), 1u);
  EXPECT_EQ(backEnd.requests[0].texture, GR_Texture_Get_Surface(page));
  EXPECT_FLOAT_EQ(backEnd.requests[0].vertices[0].u, (6 + 16) / 64.0f);
  EXPECT_FLOAT_EQ(backEnd.requests[0].vertices[0].v, (2 + 8) / 32.0f);

  EXPECT_TRUE(GR_Draw_Primitive_Begin(4, page));
  // A number nobody handed out is never read as an address.
  const QJTPageEntry stray = entry;
  // The copy holds the same values as the registered entry, so only its address can be the reason
  // for refusal.
  EXPECT_FALSE(GR_Draw_Primitive_Begin(4, int64_t(reinterpret_cast<intptr_t>(&stray))));
  EXPECT_FALSE(GR_Draw_Primitive_Begin(4, 16385));
  EXPECT_FALSE(GR_Draw_Primitive_Begin(4, -2));
  // Forgetting the entry makes a handle that worked above invalid, although the entry itself still
  // exists.
  GR_Texture_ForgetHandle(&entry);
  EXPECT_FALSE(GR_Draw_Primitive_Begin(4, handle));
}

TEST_F(DrawShapesTest, ResourcePrimitivesGoIntoTheBatchUnlessReplaced) {
  const float xy[] = {0, 0, 5, 5, 10, 0};
  DrawPrimitives_Get()->LineStrip(xy, 3);
  DrawPrimitives_Get()->FilledRectangle(0, 0, 4, 4, 0x00FF00);
  ASSERT_EQ(backEnd.requests.size(), 2u);
  EXPECT_EQ(backEnd.requests[0].type, 3);
  EXPECT_EQ(backEnd.requests[0].vertices.size(), 3u);
  EXPECT_EQ(Points(backEnd.requests[1])[0].colour, 0xFF00FF00u);
}

}  // namespace
