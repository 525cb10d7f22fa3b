/*
 * Checks the vertex buffer table and the writes that fill a buffer between begin and end.
 * AllocBufferVertex hands out slot numbers, QJKZL_vertex_begin opens a slot's buffer with a
 * format, the write calls append at m_WriteOffset and grow the block, and QJKZL_vertex_end closes
 * it and records the format. The fast path keeps hold of the buffer last opened, so several tests
 * check that freeing, resetting, closing or freezing stops later writes. The rest cover the
 * packing of colour words and the reuse of a buffer.
 */
#include <cstring>
#include <limits>
#include <vector>

#include "Files/Code/RefTypes.h"
#include "Files/Vertex/VertexDraw.h"
#include "Files/Vertex/VertexWrite.h"
#include "tests/Files/Vertex/VertexTestSupport.h"

namespace {

using VertexBuffers = VertexTest;

// Copies up to the write offset, not m_Size, because the block may have spare room past the data.
std::vector<uint8_t> Bytes(const Buffer_Vertex& buffer) {
  return std::vector<uint8_t>(buffer.m_pData, buffer.m_pData + buffer.m_WriteOffset);
}

TEST_F(VertexBuffers, SlotsAreReusedAndTheTableDoublesWhenFull) {
  VertexBuffers_Init();
  EXPECT_EQ(AllocBufferVertex(16), 0);
  EXPECT_EQ(VertexBuffers_SlotCount(), 32);
  for (int i = 1; i < 32; ++i) ASSERT_EQ(AllocBufferVertex(16), i);
  // The 33rd buffer finds all 32 slots taken, so the table doubles and the new buffer gets the
  // first added slot.
  EXPECT_EQ(AllocBufferVertex(16), 32);
  EXPECT_EQ(VertexBuffers_SlotCount(), 64);
  EXPECT_TRUE(FreeBufferVertex(5));
  EXPECT_FALSE(FreeBufferVertex(5));
  EXPECT_FALSE(FreeBufferVertex(-1));
  EXPECT_FALSE(FreeBufferVertex(64));
  EXPECT_EQ(GetBufferVertex(5), nullptr);
  EXPECT_EQ(GetBufferVertex(64), nullptr);
  // Slots 33 to 63 are free as well, but the lowest free slot is taken first.
  EXPECT_EQ(AllocBufferVertex(16), 5);
  int highest = 0, slots = 0;
  // 33 live buffers fill slots 0 to 32, so the highest used slot is 32 while the table has 64.
  EXPECT_EQ(CountVertexBuffers(highest, slots), 33);
  EXPECT_EQ(highest, 32);
  EXPECT_EQ(slots, 64);
  // Slot 63 holds no buffer yet passes: the handle check tests the range of the table, not whether
  // the slot is in use.
  EXPECT_TRUE(ValidateHandle(REFTYPE_VERTEX_BUFFER, 63));
  EXPECT_FALSE(ValidateHandle(REFTYPE_VERTEX_BUFFER, 64));
  const Buffer_Vertex* buffer = GetBufferVertex(0);
  EXPECT_EQ(buffer->m_Size, 16u);
  EXPECT_EQ(buffer->m_Format, -1);
  EXPECT_FALSE(buffer->IsOpen());
}

TEST_F(VertexBuffers, StartUpInstallsTheShutdownHookBesideTheSurfaces) {
  GraphicsFrameHooks hooks;
  // Init must add its own hook to those already set; replacing the whole set would lose this one.
  hooks.freeAllSurfaces = [] {};
  GraphicsFrame_SetHooks(hooks);
  VertexBuffers_Init();
  EXPECT_EQ(GraphicsFrame_Hooks().invalidateFrozenVertexBuffers, &InvalidateFrozenVBs);
  EXPECT_EQ(GraphicsFrame_Hooks().freeAllSurfaces, hooks.freeAllSurfaces);
}

TEST_F(VertexBuffers, TheFastPathAppendsCountsAndGrows) {
  const VertexFormat* format =
      MakeFormat({{kVertexFloat2, kVertexUsagePosition}, {kVertexColour, kVertexUsageColour}});
  const int index = AllocBufferVertex(12);
  QJKZL_vertex_begin(index, format->m_ID);
  for (int i = 0; i < 3; ++i) {
    QJKZL_vertex_position(index, float(i), 2);
    QJKZL_vertex_argb(index, 0x80FF0000);
  }
  QJKZL_vertex_position(index, 9, 9);  // half a vertex
  const Buffer_Vertex& buffer = *GetBufferVertex(index);
  EXPECT_EQ(buffer.m_NumVerts, 3);
  // The loose position is one element into the fourth vertex, so m_NumVerts stays 3 while the
  // offset is 3 * 12 + 8 = 44.
  EXPECT_EQ(buffer.m_ElementCounter, 1u);
  EXPECT_EQ(buffer.m_WriteOffset, 44u);
  // 12 -> 12 + 6 + 12 = 30 -> 30 + 15 + 12 = 57.
  EXPECT_EQ(buffer.m_Size, 57u);
  uint32_t word = 0;
  // Reads the colour of the second vertex: 12 bytes of first vertex, then 8 bytes of position.
  std::memcpy(&word, buffer.m_pData + 12 + 8, 4);
  // The argb call swaps red and blue: 0x80FF0000 is stored as the word 0x800000FF, with alpha
  // still on top.
  EXPECT_EQ(word, 0x800000FFu);
}

// The compiled entries and fast handlers trust the script, but a handle that
// names no open, unfrozen buffer reaches no memory.
TEST_F(VertexBuffers, TheFastPathWritesNothingOutsideAnOpenBuffer) {
  const VertexFormat* format = MakeFormat({{kVertexFloat1, 1}});
  const int closed = AllocBufferVertex(8);
  const int frozen = AllocBufferVertex(8);
  GetBufferVertex(frozen)->m_Frozen = true;
  // Given a valid format so that the frozen flag alone is what stops the write.
  GetBufferVertex(frozen)->m_BuilderFormatID = format->m_ID;
  // In order: a negative index, an empty slot inside the table, an index past its end, a buffer
  // never opened and a frozen one.
  const int indexes[] = {-1, 7, 1000, closed, frozen};
  for (const int index : indexes) {
    SCOPED_TRACE(index);
    EXPECT_FALSE(Vertex_FastAppend(index, "abcd", 4));
    QJKZL_vertex_float4(index, 1, 2, 3, 4);
  }
  EXPECT_EQ(GetBufferVertex(closed)->m_WriteOffset, 0u);
  EXPECT_EQ(GetBufferVertex(frozen)->m_WriteOffset, 0u);
}

// The fast path finds the buffer last opened without the table: freeing
// its slot, or emptying the table, must not leave a later write reaching the
// freed buffer or missing a new one in the same slot; and the state checks
// still hold for that buffer once it is closed or frozen.
TEST_F(VertexBuffers, TheLastOpenedBufferIsForgottenWithItsSlot) {
  const VertexFormat* format = MakeFormat({{kVertexFloat1, 1}});
  const int index = AllocBufferVertex(64);
  QJKZL_vertex_begin(index, format->m_ID);
  QJKZL_vertex_float1(index, 1);
  ASSERT_TRUE(FreeBufferVertex(index));
  // The slot must come back under the same number, or the next write would not test the remembered
  // buffer; hence ASSERT.
  ASSERT_EQ(AllocBufferVertex(64), index);
  EXPECT_FALSE(Vertex_FastAppend(index, "abcd", 4));  // the new buffer is not open
  EXPECT_EQ(GetBufferVertex(index)->m_WriteOffset, 0u);
  QJKZL_vertex_begin(index, format->m_ID);
  QJKZL_vertex_float1(index, 2);
  EXPECT_EQ(GetBufferVertex(index)->m_WriteOffset, 4u);

  QJKZL_vertex_end(index);
  EXPECT_FALSE(Vertex_FastAppend(index, "abcd", 4));
  QJKZL_vertex_begin(index, format->m_ID);
  // Set directly on the open buffer, so the fast path has to look at the flag on each write and
  // cannot rely on begin's check.
  GetBufferVertex(index)->m_Frozen = true;
  EXPECT_FALSE(Vertex_FastAppend(index, "abcd", 4));
  // The begin just before restarted the buffer at 0, and the refused append left it there.
  EXPECT_EQ(GetBufferVertex(index)->m_WriteOffset, 0u);

  VertexBuffers_Reset();
  ASSERT_EQ(AllocBufferVertex(64), 0);
  // The remembered buffer also had index 0; with another number the write below would prove
  // nothing about it.
  ASSERT_EQ(index, 0);
  EXPECT_FALSE(Vertex_FastAppend(0, "abcd", 4));
  EXPECT_EQ(GetBufferVertex(0)->m_WriteOffset, 0u);
}

// The fast path appends whatever it is given: a value larger than the
// format's whole vertex still lands inside the block.
TEST_F(VertexBuffers, AFastValueLargerThanTheVertexStillFits) {
  const VertexFormat* format = MakeFormat({{kVertexFloat1, 1}});
  const int index = AllocBufferVertex(4);
  QJKZL_vertex_begin(index, format->m_ID);
  // Each call adds 16 bytes to a format whose vertex is 4 bytes, so 50 calls end at 800. Growth by
  // the vertex size alone would not cover one value.
  for (int i = 0; i < 50; ++i) QJKZL_vertex_float4(index, 1, 2, 3, float(i));
  const Buffer_Vertex& buffer = *GetBufferVertex(index);
  EXPECT_EQ(buffer.m_WriteOffset, 800u);
  EXPECT_GE(buffer.m_Size, 800u);
  float last = 0;
  // The last float occupies the final 4 of the 800 bytes.
  std::memcpy(&last, buffer.m_pData + 796, 4);
  EXPECT_EQ(last, 49.0f);
}

// Alpha is clamped to 0..1, multiplied by 255 and cut to a whole number: 0.999 gives 254.7, so
// 0xFE, and 0.5 gives 127.5, so 0x7F. NaN of either sign counts as 0. Huge and infinite values
// must be clamped before the conversion, since converting an out-of-range float to an integer is
// undefined in C++. The colour's lower 24 bits keep their order.
TEST_F(VertexBuffers, ColourWordsClampAndTruncateAlpha) {
  const struct {
    uint32_t colour;
    float alpha;
    uint32_t word;
  } cases[] = {{0x0000FF, 1.5f, 0xFF0000FF},
               {0x123456, -0.2f, 0x00123456},
               {0x123456, 0.999f, 0xFE123456},
               {0xFF123456, 1.0f, 0xFF123456},
               {0x10, 1e30f, 0xFF000010},
               {0x10, -1e30f, 0x00000010},
               {0x10, 0.5f, 0x7F000010},
               {0x10, 1.0001f, 0xFF000010},
               {0x10, 1e-30f, 0x00000010},
               {0x10, -0.0f, 0x00000010},
               {0x10, std::numeric_limits<float>::infinity(), 0xFF000010},
               {0x10, -std::numeric_limits<float>::infinity(), 0x00000010},
               {0x10, std::numeric_limits<float>::quiet_NaN(), 0x00000010},
               {0x10, -std::numeric_limits<float>::quiet_NaN(), 0x00000010}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alpha);
    EXPECT_EQ(Vertex_ColourWord(c.colour, c.alpha), c.word);
  }
  EXPECT_EQ(Vertex_ArgbWord(0x80FF0000), 0x800000FFu);
}

TEST_F(VertexBuffers, BeginRestartsAndEndRecordsTheFormat) {
  const VertexFormat* format = MakeFormat({{kVertexFloat2, kVertexUsagePosition}});
  const int index = AllocBufferVertex(64);
  QJKZL_vertex_begin(index, format->m_ID);
  QJKZL_vertex_position(index, 1, 2);
  QJKZL_vertex_end(index);
  Buffer_Vertex& buffer = *GetBufferVertex(index);
  EXPECT_EQ(buffer.m_Format, format->m_ID);
  EXPECT_FALSE(buffer.IsOpen());
  // Copied now because the buffer is rewritten in place below.
  const std::vector<uint8_t> before = Bytes(buffer);
  // Reopened, the old data format stays until the next end.
  QJKZL_vertex_begin(index, format->m_ID);
  EXPECT_EQ(buffer.m_NumVerts, 0);
  EXPECT_EQ(buffer.m_WriteOffset, 0u);
  EXPECT_EQ(buffer.m_Format, format->m_ID);
  QJKZL_vertex_position(index, 1, 2);
  QJKZL_vertex_end(index);
  // Equal bytes show that the restart wrote over the old data from offset 0 instead of appending.
  EXPECT_EQ(Bytes(buffer), before);
}

}  // namespace
