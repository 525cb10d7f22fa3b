/*
 * Checks vertex formats from layout to lookup, and the byte swap of vertex data. MakeFormat builds
 * and registers a format from type and usage pairs, which packs the elements, gives the format an
 * id and fills the m_Native description that the back end finds by that id. Deleting takes two
 * steps in order, first FreeVertexFormat on m_Native and then DeleteVertexFormat on the format
 * that contains it. The swap tests compare EndianSwapBuffer with a simple model made of Counting
 * and Swapped.
 */
#include "Files/Code/RefTypes.h"
#include "tests/Files/Vertex/VertexTestSupport.h"

namespace {

using VertexFormats = VertexTest;

TEST_F(VertexFormats, ElementsArePackedInOrderAndTheStrideIsTheirSum) {
  VertexFormat* format = MakeFormat({{kVertexFloat2, kVertexUsagePosition},
                                     {kVertexColour, kVertexUsageColour},
                                     {kVertexFloat2, kVertexUsageTexCoord}});
  ASSERT_EQ(format->m_NumElements, 3);
  EXPECT_EQ(format->m_Elements[0].offset, 0);
  EXPECT_EQ(format->m_Elements[1].offset, 8);
  // Each offset is the sum of the sizes before it: 8 bytes of float2 put the colour at 8, its 4
  // bytes put the texture coordinate at 12, and 8 more make the stride 20.
  EXPECT_EQ(format->m_Elements[2].offset, 12);
  EXPECT_EQ(format->m_ByteSize, 20);
  EXPECT_EQ(format->m_ElementMask, 7u);
  // The usage mask has one bit per usage number, here 1, 2 and 4.
  EXPECT_EQ(format->m_UsageMask, (1u << 1) | (1u << 2) | (1u << 4));
  // What the back end is shown agrees.
  EXPECT_EQ(format->m_Native.byteSize, 20);
  EXPECT_EQ(format->m_Native.elementCount, 3);
  EXPECT_EQ(format->m_Native.elements[2].offset, 12);
  ASSERT_NE(format->m_Native.native, nullptr);
}

TEST_F(VertexFormats, TypeSizesAndComponents) {
  // Types 1 to 4 are one to four floats. Types 5 and 6 are a single 4-byte component, which is why
  // a colour is swapped as one word below. Types 0 and 7 lie outside the known range and give
  // zeros.
  const struct {
    int type, bytes, components, componentBytes;
  } cases[] = {{0, 0, 0, 0},  {1, 4, 1, 4}, {2, 8, 2, 4}, {3, 12, 3, 4},
               {4, 16, 4, 4}, {5, 4, 1, 4}, {6, 4, 1, 4}, {7, 0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(VertexFormat::GetTypeSize(c.type), c.bytes);
    EXPECT_EQ(VertexFormat::GetNumElementsInType(c.type), c.components);
    EXPECT_EQ(VertexFormat::GetElementSizeInType(c.type), c.componentBytes);
  }
  // An element of an unknown type takes no room.
  VertexFormat format;
  format.Add(9, 1, 1);
  format.Add(kVertexFloat1, 1, 2);
  // Type 9 adds 0 bytes, so the float after it also starts at 0 and the stride is only its own 4
  // bytes.
  EXPECT_EQ(format.m_Elements[1].offset, 0);
  EXPECT_EQ(format.m_ByteSize, 4);
}

TEST_F(VertexFormats, EqualsComparesTheElementsOnly) {
  VertexFormat* a = MakeFormat({{kVertexFloat3, kVertexUsagePosition}, {kVertexColour, kVertexUsageColour}});
  VertexFormat* b = MakeFormat({{kVertexFloat3, kVertexUsagePosition}, {kVertexColour, kVertexUsageColour}});
  // Differs from the first format only in the type of its second element.
  VertexFormat* other =
      MakeFormat({{kVertexFloat3, kVertexUsagePosition}, {kVertexUByte4, kVertexUsageColour}});
  EXPECT_NE(a->m_ID, b->m_ID);
  EXPECT_TRUE(a->Equals(*b));
  EXPECT_FALSE(a->Equals(*other));
  VertexFormat emptyA, emptyB;
  EXPECT_TRUE(emptyA.Equals(emptyB));
  // The copy starts with all the same elements, so this shows that a matching beginning is not
  // enough: the number of elements counts too.
  VertexFormat longer = *a;
  longer.Add(kVertexFloat1, 1, 4);
  EXPECT_FALSE(a->Equals(longer));
}

TEST_F(VertexFormats, IdsStartAtBit24AndAreNeverHandedOutTwice) {
  VertexFormats_Init();
  VertexFormat* first = MakeFormat({{kVertexFloat2, kVertexUsagePosition}});
  // 16777216 is 1 << 24.
  EXPECT_EQ(first->m_ID, 16777216);
  // The id is copied because the format is gone by the time the lookups below use it.
  const int firstId = first->m_ID;
  EXPECT_EQ(GetVertexFormat(firstId), first);
  EXPECT_TRUE(ValidateHandle(REFTYPE_VERTEX_FORMAT, firstId));
  // The native part goes first, since m_Native is a member of the format and disappears with it.
  FreeVertexFormat(&first->m_Native);
  DeleteVertexFormat(first);
  // The cache held it: the lookup must not answer a deleted format.
  EXPECT_EQ(GetVertexFormat(firstId), nullptr);
  EXPECT_FALSE(VertexFormatExists(firstId));
  DeleteVertexFormat(nullptr);
  VertexFormat* second = MakeFormat({{kVertexFloat2, kVertexUsagePosition}});
  // The freed id is not reused, so a stale id cannot come to mean a different format.
  EXPECT_EQ(second->m_ID, 16777217);
  EXPECT_EQ(VertexFormats_Count(), 1);
  EXPECT_FALSE(ValidateHandle(REFTYPE_VERTEX_FORMAT, 16777218));
  FINALIZE_VertexFormats();
  EXPECT_EQ(GetVertexFormat(16777217), nullptr);
  EXPECT_EQ(VertexFormats_Count(), 0);
  // Finalizing empties the registry but does not restart the numbering, and a format without
  // elements takes an id too.
  EXPECT_EQ(MakeFormat({})->m_ID, 16777218);
}

TEST_F(VertexFormats, TheBackEndFindsRegisteredFormatsThroughTheLookup) {
  VertexFormats_Init();
  VertexFormat* format =
      MakeFormat({{kVertexFloat3, kVertexUsagePosition}, {kVertexColour, kVertexUsageColour}});
  // The lookup returns the address of the member inside the registered format, not a copy, so it
  // is valid only as long as the format is.
  EXPECT_EQ(VertexFormats_Find(format->m_ID), &format->m_Native);
  // 12 bytes of float3 and 4 of colour.
  EXPECT_EQ(VertexFormats_Size(format->m_ID), 16);
  EXPECT_EQ(VertexFormats_Find(format->m_ID + 1), nullptr);
}

}  // namespace

namespace {

// Bytes 0, 1, 2, ... so a swapped component reads 3 2 1 0 in place.
std::vector<uint8_t> Counting(size_t count) {
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = uint8_t(i);
  return bytes;
}

// Bytes of `bytes` with the 4-byte components starting at `starts` (ring
// positions mod the size) reversed.
std::vector<uint8_t> Swapped(std::vector<uint8_t> bytes, std::initializer_list<int> starts) {
  const size_t n = bytes.size();
  for (int start : starts) {
    // Exchanges bytes 0 with 3 and 1 with 2 of a component. Taking each position modulo the size
    // lets a start beyond the end continue at the front: start 28 in 24 bytes means 4.
    std::swap(bytes[size_t(start) % n], bytes[size_t(start + 3) % n]);
    std::swap(bytes[size_t(start + 1) % n], bytes[size_t(start + 2) % n]);
  }
  return bytes;
}

TEST_F(VertexFormats, EndianSwapTurnsEachComponentAndKeepsToTheData) {
  // Stride 12: a float2 (two components) and a colour (one, turned whole).
  VertexFormat* format =
      MakeFormat({{kVertexFloat2, kVertexUsagePosition}, {kVertexColour, kVertexUsageColour}});
  ASSERT_EQ(format->m_ByteSize, 12);
  // A clipped run keeps only whole vertices: from offset 4 in 30 bytes (30 - 4) / 12 gives 2, so
  // bytes 28 and 29 stay. With wrap, nine vertices would need 108 bytes, so 30 / 12 = 2 are
  // turned. From offset 16 in 24 bytes, two wrapped vertices go through 16 and 20 and then on from
  // 0 to 12. A negative size with wrap, a count of 0 or an offset past the size changes nothing.
  const struct {
    const char* name;
    size_t bytes;
    int count, offset, size;
    bool wrap;
    std::vector<uint8_t> expected;
  } cases[] = {
      {"plain, two vertices", 24, 2, 0, 24, false, Swapped(Counting(24), {0, 4, 8, 12, 16, 20})},
      {"from an offset", 28, 1, 4, 28, false, Swapped(Counting(28), {4, 8, 12})},
      // More vertices than the data holds past the offset: (s - o) / stride.
      {"no wrap, clipped", 30, 5, 4, 30, false, Swapped(Counting(30), {4, 8, 12, 16, 20, 24})},
      // More than the whole buffer: s / stride vertices, then round the ring.
      {"wrap, t > s", 30, 9, 0, 30, true, Swapped(Counting(30), {0, 4, 8, 12, 16, 20})},
      {"wrap round the end", 24, 2, 16, 24, true, Swapped(Counting(24), {16, 20, 24, 28, 32, 36})},
      {"negative size with wrap", 24, 2, 0, -1, true, Counting(24)},
      {"no vertices", 24, 0, 0, 24, false, Counting(24)},
      {"offset past the size", 24, 1, 30, 24, false, Counting(24)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh bytes for each case, because the swap works in place.
    std::vector<uint8_t> data = Counting(c.bytes);
    format->EndianSwapBuffer(data.data(), c.count, c.offset, c.size, c.wrap);
    EXPECT_EQ(data, c.expected);
  }
  format->EndianSwapBuffer(nullptr, 2, 0, 24, false);  // nothing to turn
  // Without a size the caller's count holds.
  std::vector<uint8_t> data = Counting(12);
  // Size -1 without wrap means the length is unknown, so nothing is clipped and the caller must
  // make sure that count vertices fit.
  format->EndianSwapBuffer(data.data(), 1, 0, -1, false);
  EXPECT_EQ(data, Swapped(Counting(12), {0, 4, 8}));
  // A format without bytes steps nowhere.
  VertexFormat* empty = MakeFormat({});
  data = Counting(12);
  // The stride is 0 here, so neither a vertex count by division nor a step through the data is
  // possible, and the bytes must stay as they are.
  empty->EndianSwapBuffer(data.data(), 3, 0, 12, true);
  EXPECT_EQ(data, Counting(12));
}

TEST_F(VertexFormats, TheActiveFormatIsRecordedAndForgottenWithTheFormats) {
  VertexFormat* format = MakeFormat({{kVertexFloat2, kVertexUsagePosition}});
  VertexFormat_Set(format);
  EXPECT_EQ(g_ActiveVertexFormat, format);
  // The active pointer refers to a registered format, so clearing the formats has to reset it or
  // it would dangle.
  ClearVertexFormats();
  EXPECT_EQ(g_ActiveVertexFormat, nullptr);
}

}  // namespace
