// Submitting vertex buffers: how an unfrozen buffer is cut into batch
// requests (on a back end that records them), and the pixels a buffer draws
// before and after freezing (on Mesa).
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptException.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/NullGraphicsBackEnd.h"
#include "Files/OpenGL/VertexBatch.h"
#include "Files/Vertex/VertexDraw.h"
#include "Files/Vertex/VertexWrite.h"
#include "OpenGLFixtures.h"
#include "common/graphics/CapturedConsole.h"
#include "tests/Files/Vertex/VertexTestSupport.h"

namespace {

// Keeps every batch request and the bytes written into it.
class RequestRecorder : public NullGraphicsBackEnd {
 public:
  struct Request {
    int type, format, count;
    void* texture;
    std::vector<uint8_t> bytes;
  };
  std::vector<Request> requests;

  void* AllocVerts(int type, void* texture, int format, int count) override {
    Take();
    m_open = Request{type, format, count, texture,
                     std::vector<uint8_t>(size_t(count) * VertexFormats_Size(format))};
    m_hasOpen = true;
    return m_open.bytes.data();
  }
  void Flush() override { Take(); }
  // The last request's bytes are final once another request or flush comes.
  void Take() {
    if (m_hasOpen) requests.push_back(m_open);
    m_hasOpen = false;
  }

 private:
  Request m_open;
  bool m_hasOpen = false;
};

std::string ErrorOf(void (*call)(int), int argument) {
  try {
    call(argument);
  } catch (const QJKZLException& e) {
    return e.message();
  }
  return "";
}

class VertexSubmit : public VertexTest {
 protected:
  void SetUp() override {
    VertexTest::SetUp();
    VertexFormats_Init();
    Graphics_SetBackEnd(&recorder);
  }
  void TearDown() override {
    Graphics_SetBackEnd(nullptr);
    VertexTest::TearDown();
  }
  // A closed buffer of `count` vertices of float1 elements numbered from 0.
  int Filled(const VertexFormat& format, int count) {
    const int index = AllocBufferVertex(256);
    QJKZL_vertex_begin(index, format.m_ID);
    for (int i = 0; i < count; ++i)
      for (int e = 0; e < format.m_NumElements; ++e) QJKZL_vertex_float1(index, float(i));
    QJKZL_vertex_end(index);
    return index;
  }
  static float FirstFloat(const RequestRecorder::Request& request, int vertex, int stride) {
    float value = 0;
    std::memcpy(&value, request.bytes.data() + size_t(vertex) * size_t(stride), 4);
    return value;
  }

  RequestRecorder recorder;
  CapturedConsole console;
};

TEST_F(VertexSubmit, ARangeIsCutToTheVerticesHeld) {
  const VertexFormat* format = MakeFormat({{kVertexFloat1, 1}, {kVertexFloat1, 1}, {kVertexFloat1, 1}});
  const int index = Filled(*format, 9);
  QJKZL_Vertex_Submit(index, kPrimTriangleList, -1, 2, 100);
  recorder.Take();
  ASSERT_EQ(recorder.requests.size(), 1u);
  EXPECT_EQ(recorder.requests[0].count, 7);
  EXPECT_EQ(recorder.requests[0].format, format->m_ID);
  EXPECT_EQ(recorder.requests[0].texture, nullptr);
  EXPECT_EQ(FirstFloat(recorder.requests[0], 0, 12), 2.0f);
  EXPECT_EQ(FirstFloat(recorder.requests[0], 6, 12), 8.0f);
  // Nothing to draw: a start past the end, a negative start, a bad type.
  QJKZL_Vertex_Submit(index, kPrimTriangleList, -1, 9, -1);
  QJKZL_Vertex_Submit(index, kPrimTriangleList, -1, -3, -1);
  QJKZL_Vertex_Submit(index, 0, -1, 0, -1);
  QJKZL_Vertex_Submit(index, 7, -1, 0, -1);
  recorder.Take();
  EXPECT_EQ(recorder.requests.size(), 1u);
}

TEST_F(VertexSubmit, LargeListsGoInChunksOfWholePrimitivesAndStripsAreRefused) {
  // 36-byte vertices: 589824 / 36 = 16384 vertices, cut to 16383 triangles' worth.
  std::initializer_list<std::pair<int, int>> nine = {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1},
                                                     {1, 1}, {1, 1}, {1, 1}, {1, 1}};
  const VertexFormat* wide = MakeFormat(nine);
  ASSERT_EQ(wide->m_ByteSize, 36);
  const int list = Filled(*wide, 20000);
  QJKZL_Vertex_Submit(list, kPrimTriangleList, -1, 0, -1);
  recorder.Take();
  ASSERT_EQ(recorder.requests.size(), 2u);
  EXPECT_EQ(recorder.requests[0].count, 16383);
  EXPECT_EQ(recorder.requests[1].count, 3617);
  EXPECT_EQ(FirstFloat(recorder.requests[1], 0, 36), 16383.0f);
  EXPECT_EQ(FirstFloat(recorder.requests[1], 3616, 36), 19999.0f);

  recorder.requests.clear();
  const VertexFormat* narrow = MakeFormat({{kVertexFloat1, 1}, {kVertexFloat1, 1}, {kVertexFloat1, 1}});
  const int strip = Filled(*narrow, 20000);
  QJKZL_Vertex_Submit(strip, kPrimTriangleStrip, -1, 0, -1);
  recorder.Take();
  EXPECT_TRUE(recorder.requests.empty());
  ASSERT_FALSE(console.lines.empty());
  EXPECT_EQ(console.lines.back(), "vertex_submit()::size exceeds maximum allowable size\n");
  // Points need no whole primitive: chunks of min(589824 / 12, 16384).
  QJKZL_Vertex_Submit(strip, kPrimPointList, -1, 0, -1);
  recorder.Take();
  ASSERT_EQ(recorder.requests.size(), 2u);
  EXPECT_EQ(recorder.requests[0].count, 16384);
  EXPECT_EQ(recorder.requests[1].count, 3616);
}

TEST_F(VertexSubmit, BadBuffersFormatsAndTexturesRaise) {
  const VertexFormat* format = MakeFormat({{kVertexFloat1, 1}});
  const int index = Filled(*format, 3);
  EXPECT_EQ(ErrorOf([](int i) { QJKZL_Vertex_Submit(i, kPrimPointList, -1, 0, -1); }, 77),
            "Vertex Submit being passed an invalid buffer index");
  // A number that is no texture id nor a handle the texture table gave out
  // is never read as an address.
  EXPECT_EQ(ErrorOf([](int i) { QJKZL_Vertex_Submit(i, kPrimPointList, 0x7fff0000, 0, -1); }, index),
            "vertex_submit: trying to use a texture that does not exist");
  FreeVertexFormat(&GetVertexFormat(format->m_ID)->m_Native);
  DeleteVertexFormat(GetVertexFormat(format->m_ID));
  EXPECT_EQ(ErrorOf([](int i) { QJKZL_Vertex_Submit(i, kPrimPointList, -1, 0, -1); }, index),
            "vertex_submit: vertex format invalid");
  recorder.Take();
  EXPECT_TRUE(recorder.requests.empty());
}

// A rectangle of two triangles in a script format (2-D position, colour).
class VertexPixels : public RealGLTest {
 protected:
  void SetUp() override {
    RealGLTest::SetUp();
    VertexBuffers_Reset();
    VertexFormats_Reset();
    VertexFormats_Init();
    VertexBuffers_Init();
    format = MakeFormat({{kVertexFloat2, kVertexUsagePosition}, {kVertexColour, kVertexUsageColour}});
    index = AllocBufferVertex(256);
    QJKZL_vertex_begin(index, format->m_ID);
    const float corners[6][2] = {{8, 4}, {40, 4}, {40, 20}, {40, 20}, {8, 20}, {8, 4}};
    for (const auto& corner : corners) {
      QJKZL_vertex_position(index, corner[0], corner[1]);
      QJKZL_vertex_colour(index, 0x00FF00, 1.0f);
    }
    QJKZL_vertex_end(index);
  }
  void TearDown() override {
    Graphics::Flush();
    VertexBuffers_Reset();
    VertexFormats_Reset();
    VertexFormats_SetLookup(nullptr);
    GraphicsFrame_SetHooks(GraphicsFrameHooks());
    RealGLTest::TearDown();
  }
  void Clear() { Graphics::Clear(0xFF000000, 1.0f, 0, kClearColour | kClearDepth | kClearStencil); }

  VertexFormat* format = nullptr;
  int index = -1;
};

TEST_F(VertexPixels, AFrozenBufferDrawsTheSamePixelsAndSurvivesLosingItsGpuCopy) {
  QJKZL_Vertex_Submit(index, kPrimTriangleList, -1, 0, -1);
  ExpectImage(8, 4, 40, 20, 0xFF00FF00, 0xFF000000);
  Clear();
  ASSERT_EQ(_FreezeBuffer(*GetBufferVertex(index)), 0);
  ASSERT_NE(GetBufferVertex(index)->m_pVB, nullptr);
  QJKZL_Vertex_Submit(index, kPrimTriangleList, -1, 0, -1);
  EXPECT_EQ(VertexBatch_CurrentVertexCount(), 0);  // drawn from the GPU copy, past the batch
  ExpectImage(8, 4, 40, 20, 0xFF00FF00, 0xFF000000);
  // The graphics shutdown drops the GPU copies; the kept data goes up again.
  Clear();
  GraphicsFrame_Hooks().invalidateFrozenVertexBuffers();
  EXPECT_EQ(GetBufferVertex(index)->m_pVB, nullptr);
  EXPECT_TRUE(GetBufferVertex(index)->m_Frozen);
  QJKZL_Vertex_Submit(index, kPrimTriangleList, -1, 0, -1);
  ExpectImage(8, 4, 40, 20, 0xFF00FF00, 0xFF000000);
  // A range of a frozen buffer: the second triangle alone.
  Clear();
  QJKZL_Vertex_Submit(index, kPrimTriangleList, -1, 3, 3);
  Graphics::Flush();
  EXPECT_EQ(GLHarness_Pixel(10, 18) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(GLHarness_Pixel(38, 6) & 0xFFFFFF, 0u);
}

}  // namespace
