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
  EXPECT_EQ(format->m_Elements[2].offset, 12);
  EXPECT_EQ(format->m_ByteSize, 20);
  EXPECT_EQ(format->m_ElementMask, 7u);
  EXPECT_EQ(format->m_UsageMask, (1u << 1) | (1u << 2) | (1u << 4));
  // What the back end is shown agrees.
  EXPECT_EQ(format->m_Native.byteSize, 20);
  EXPECT_EQ(format->m_Native.elementCount, 3);
  EXPECT_EQ(format->m_Native.elements[2].offset, 12);
  ASSERT_NE(format->m_Native.native, nullptr);
}

TEST_F(VertexFormats, TypeSizesAndComponents) {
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
  EXPECT_EQ(format.m_Elements[1].offset, 0);
  EXPECT_EQ(format.m_ByteSize, 4);
}

TEST_F(VertexFormats, EqualsComparesTheElementsOnly) {
  VertexFormat* a = MakeFormat({{kVertexFloat3, kVertexUsagePosition}, {kVertexColour, kVertexUsageColour}});
  VertexFormat* b = MakeFormat({{kVertexFloat3, kVertexUsagePosition}, {kVertexColour, kVertexUsageColour}});
  VertexFormat* other =
      MakeFormat({{kVertexFloat3, kVertexUsagePosition}, {kVertexUByte4, kVertexUsageColour}});
  EXPECT_NE(a->m_ID, b->m_ID);
  EXPECT_TRUE(a->Equals(*b));
  EXPECT_FALSE(a->Equals(*other));
  VertexFormat emptyA, emptyB;
  EXPECT_TRUE(emptyA.Equals(emptyB));
  VertexFormat longer = *a;
  longer.Add(kVertexFloat1, 1, 4);
  EXPECT_FALSE(a->Equals(longer));
}

TEST_F(VertexFormats, IdsStartAtBit24AndAreNeverHandedOutTwice) {
  VertexFormats_Init();
  VertexFormat* first = MakeFormat({{kVertexFloat2, kVertexUsagePosition}});
  EXPECT_EQ(first->m_ID, 16777216);
  const int firstId = first->m_ID;
  EXPECT_EQ(GetVertexFormat(firstId), first);
  EXPECT_TRUE(ValidateHandle(REFTYPE_VERTEX_FORMAT, firstId));
  FreeVertexFormat(&first->m_Native);
  DeleteVertexFormat(first);
  // The cache held it: the lookup must not answer a deleted format.
  EXPECT_EQ(GetVertexFormat(firstId), nullptr);
  EXPECT_FALSE(VertexFormatExists(firstId));
  DeleteVertexFormat(nullptr);
  VertexFormat* second = MakeFormat({{kVertexFloat2, kVertexUsagePosition}});
  EXPECT_EQ(second->m_ID, 16777217);
  EXPECT_EQ(VertexFormats_Count(), 1);
  EXPECT_FALSE(ValidateHandle(REFTYPE_VERTEX_FORMAT, 16777218));
  FINALIZE_VertexFormats();
  EXPECT_EQ(GetVertexFormat(16777217), nullptr);
  EXPECT_EQ(VertexFormats_Count(), 0);
  EXPECT_EQ(MakeFormat({})->m_ID, 16777218);
}

TEST_F(VertexFormats, TheBackEndFindsRegisteredFormatsThroughTheLookup) {
  VertexFormats_Init();
  VertexFormat* format =
      MakeFormat({{kVertexFloat3, kVertexUsagePosition}, {kVertexColour, kVertexUsageColour}});
  EXPECT_EQ(VertexFormats_Find(format->m_ID), &format->m_Native);
  EXPECT_EQ(VertexFormats_Size(format->m_ID), 16);
  EXPECT_EQ(VertexFormats_Find(format->m_ID + 1), nullptr);
}

}  // namespace
