/*
 * Fills the collectors of debug output, tags and the error text up to their limits and checks what
 * is kept, cut or dropped. The collectors are shared by the whole process, so the fixture empties
 * all three before and after each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "Files/Base/DebugCollectors.h"

namespace {

class DebugCollectors : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    Debug_ClearOutput();
    Debug_FreeTags();
    // Called for its side effect: taking the text leaves the collector empty.
    Debug_TakeErrorMessage();
  }
};

TEST_F(DebugCollectors, OutputOverTheLimitIsDroppedWholeUntilTheNextReply) {
  const std::string big(20000, 'a');
  Debug_BufferOutput(big.c_str());
  // 20000 + 20000 bytes would pass the limit of 32766, so none of the second text is kept, not
  // even the part that would fit.
  Debug_BufferOutput(std::string(20000, 'b').c_str());
  EXPECT_EQ(Debug_OutputBufferSize(), kDebugOutputBlockBytes);
  EXPECT_EQ(std::string(Debug_PendingOutput()), big);
  Debug_ClearOutput();  // what a reply does
  Debug_BufferOutput(std::string(20000, 'c').c_str());
  EXPECT_EQ(std::string(Debug_PendingOutput()), std::string(20000, 'c'));
}

TEST_F(DebugCollectors, OutputFillsUpTo32766BytesAndNoFurther) {
  Debug_BufferOutput(std::string(32760, 'a').c_str());
  Debug_BufferOutput("123456");  // exactly 32766
  // 32760 + 6 filled the buffer exactly, so even a single byte is now refused.
  Debug_BufferOutput("7");
  const std::string text = Debug_PendingOutput();
  EXPECT_EQ(text.size(), 32766u);
  EXPECT_EQ(text.substr(text.size() - 6), "123456");
}

TEST_F(DebugCollectors, TagsAreCutAt511AndLimitedTo4096) {
  Debug_AddTag(kDebugTagGameFlow, "%s", std::string(600, 'x').c_str());
  ASSERT_EQ(DebugTags_Queued().size(), 1u);
  EXPECT_EQ(DebugTags_Queued()[0].text, std::string(511, 'x'));
  EXPECT_EQ(DebugTags_Queued()[0].kind, kDebugTagGameFlow);
  // Starts at 1 because the cut tag already holds the first of the 4096 places; the last one
  // accepted is therefore "tag 4095".
  for (int i = 1; i < kMaxDebugTags; ++i) Debug_AddTag(kDebugTagMessage, "tag %d", i);
  Debug_AddTag(kDebugTagMessage, "dropped");
  ASSERT_EQ(DebugTags_Queued().size(), size_t(kMaxDebugTags));
  EXPECT_EQ(DebugTags_Queued().back().text, "tag 4095");
  Debug_FreeTags();
  Debug_AddTag(kDebugTagGraphics, "Free surface (id %i)", 3);
  ASSERT_EQ(DebugTags_Queued().size(), 1u);
  EXPECT_EQ(DebugTags_Queued()[0].text, "Free surface (id 3)");
}

TEST_F(DebugCollectors, AnErrorTextIsHandedOverOnce) {
  EXPECT_EQ(Debug_TakeErrorMessage(), "");
  Debug_SetErrorMessage("ERROR in action number 1");
  EXPECT_EQ(Debug_TakeErrorMessage(), "ERROR in action number 1");
  EXPECT_EQ(Debug_TakeErrorMessage(), "");
}

}  // namespace
