// The UI section of the debugger's game-structure reply, byte by byte.
#include "Files/Base/ByteOrder.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/UILayer/UILayerDebugData.h"
#include "tests/Files/UILayer/UILayerTestSupport.h"

namespace uilayer_test {
namespace {

// Positions outside the four names give null, which the writer reports as "<null>". The first two
// entries stand for names that come before the UI ones and are skipped by starting at position 2.
const char* Names(int position) {
  static const char* const kNames[] = {"rm_a_1", "rm_a_2", "ui_first", "ui_second"};
  return position >= 0 && position < 4 ? kNames[position] : nullptr;
}

// Reads what the writer put into the buffer back as words and texts.
struct Reply {
  // Points into the buffer's own memory and moves on with each read, without a bounds check. The
  // reads must follow the order of the writes, and the buffer must not be written to meanwhile,
  // since growing may move its memory.
  const uint8_t* at;
  uint32_t U32() {
    const uint32_t v = ReadU32LE(at);
    at += 4;
    return v;
  }
  uint64_t U64() {
    const uint64_t v = ReadU64LE(at);
    at += 8;
    return v;
  }
  std::string Text() {
    // The stored length counts the closing zero: "<null>" is stored as 7, of which 6 characters
    // become the text and all 7 bytes are stepped over.
    const uint32_t length = U32();
    std::string text(reinterpret_cast<const char*>(at), length - 1);
    EXPECT_EQ(at[length - 1], 0);
    at += length;
    return text;
  }
};

TEST_F(UILayerTest, WithoutAChunkTheSectionIsOneZeroWord) {
  IBuffer buffer(16, eBuffer_Format_Grow, 1);
  UILayers_WriteInstCreationCodeDebugData(&buffer, 0, Names);
  ASSERT_EQ(buffer.Position(), 4);
  EXPECT_EQ(ReadU32LE(buffer.InPlaceAt(0, 4)), 0u);
}

TEST_F(UILayerTest, InstancesWithAnObjectAndCreationCodeAreReported) {
  // Only reported and nested qualify. The others lack an object or creation code or are no
  // instance at all, and nested checks that the walk goes into panels and past an absent layer.
  gamedata::UIInstanceSpec reported;
  reported.objectIndex = 3;
  reported.creationCode = 7;
  gamedata::UIInstanceSpec noObject = reported;
  noObject.objectIndex = -1;
  gamedata::UIInstanceSpec noCode = reported;
  noCode.creationCode = -1;
  gamedata::UIInstanceSpec nested = reported;
  nested.objectIndex = 5;
  nested.creationCode = 9;
  UILayerSpec first;
  first.children = {gamedata::UIInstance(noObject), gamedata::UIInstance(reported),
                    gamedata::UIInstance(noCode), gamedata::UIText({})};
  UILayerSpec second;
  second.children = {gamedata::UIPanel("p", {gamedata::UIInstance(nested)})};
  ASSERT_TRUE(Load({first, AbsentLayer(), second}));

  // Names are taken from firstName upwards, one for each reported instance; skipped ones use up no
  // name. Starting at 3, the first gets "ui_second" and the second asks for position 4, which has
  // none.
  const struct {
    int firstName;
    const char* names[2];
  } cases[] = {{2, {"ui_first", "ui_second"}}, {3, {"ui_second", "<null>"}}, {9, {"<null>", "<null>"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.firstName);
    // Starts far smaller than the result so that writing has to grow it: with both names found,
    // the section takes 4 + 29 + 30 = 63 bytes after the 4-byte tag.
    IBuffer buffer(8, eBuffer_Format_Grow, 1);
    buffer.Write("head", 1, 4);  // the section tag the reply wrote before
    UILayers_WriteInstCreationCodeDebugData(&buffer, c.firstName, Names);
    Reply reply{buffer.InPlaceAt(4, buffer.Position() - 4)};
    // The count comes first, then for each instance the creation code index, a 64-bit word, the
    // name and the object index.
    ASSERT_EQ(reply.U32(), 2u);
    EXPECT_EQ(reply.U32(), 7u);
    EXPECT_EQ(reply.U64(), 0u) << "no bytecode";
    EXPECT_EQ(reply.Text(), c.names[0]);
    EXPECT_EQ(reply.U32(), 3u);
    EXPECT_EQ(reply.U32(), 9u);
    EXPECT_EQ(reply.U64(), 0u);
    EXPECT_EQ(reply.Text(), c.names[1]);
    EXPECT_EQ(reply.U32(), 5u);
    EXPECT_EQ(reply.at, buffer.InPlaceAt(0, 1) + buffer.Position()) << "the position is back at the end";
  }
  IBuffer nameless(8, eBuffer_Format_Grow, 1);
  UILayers_WriteInstCreationCodeDebugData(&nameless, 0);
  Reply reply{nameless.InPlaceAt(0, nameless.Position())};
  reply.U32();
  reply.U32();
  reply.U64();
  EXPECT_EQ(reply.Text(), "<null>") << "no name table";
}

}  // namespace
}  // namespace uilayer_test
