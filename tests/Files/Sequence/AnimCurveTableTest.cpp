// The ACRV chunk as the game data writer makes it, the embedded curve record,
// refused malformed chunks, and the curve table's lookups.
#include "tests/Files/Sequence/AnimCurveSupport.h"

namespace {

using gamedata::CurvePointSpec;

// SetUp empties the table, so the curves take ids 0 and 1 in file order, and g_CurrAnimCurveID
// ends one past the last id given.
TEST_F(AnimCurveTest, ChunkRoundTripsEveryFieldAndStampsWhatItMakes) {
  // The six numbers are x, value, the in pair and the out pair, in that order. They all differ
  // within a point, so two swapped fields would show in the comparison below.
  CurvePointSpec first{0.0f, 1.5f, -0.1f, 0.2f, 0.3f, -0.4f};
  CurvePointSpec second{1.0f, -2.0f, 0.5f, 0.6f, 0.7f, 0.8f};
  gamedata::CurveChannelSpec smooth = ChannelSpec("alpha", 1, {first, second});
  smooth.iterations = 7;
  ASSERT_EQ(Load({Curve("ac_one", {smooth, ChannelSpec("beta", 2, {})}), Curve("ac_two", {})}),
            ChunkResult::Loaded);
  EXPECT_EQ(g_CurrAnimCurveID, 2);
  EXPECT_EQ(g_AnimCurveManager.numCurves, 2);
  CAnimCurve* curve = g_AnimCurveManager.GetCurveFromID(0);
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->name, "ac_one");
  EXPECT_EQ(curve->id, 0);
  EXPECT_TRUE(curve->fromDataFile);
  EXPECT_EQ(curve->m_kind, OBJECT_KIND_ANIMCURVE);
  ASSERT_EQ(curve->channels.size(), 2u);
  const CAnimCurveChannel* alpha = curve->channels[0];
  EXPECT_EQ(alpha->name, "alpha");
  EXPECT_EQ(alpha->type, 1);
  EXPECT_EQ(alpha->iterations, 7);
  ASSERT_EQ(alpha->points.size(), 2u);
  const CCurvePoint* point = alpha->points[1];
  EXPECT_EQ(
      (std::vector<float>{point->x, point->value, point->inX, point->inValue, point->outX, point->outValue}),
      (std::vector<float>{1.0f, -2.0f, 0.5f, 0.6f, 0.7f, 0.8f}));
  EXPECT_TRUE(curve->channels[1]->points.empty());
  EXPECT_TRUE(g_AnimCurveManager.GetCurveFromID(1)->channels.empty());
  // Every point was stamped after its channel, every channel after its curve.
  EXPECT_GT(alpha->points[0]->changeIndex, alpha->changeIndex);
  // The stamps grow in the order the objects are made. The strict comparison also fails if a curve
  // and its channel share one stamp.
  EXPECT_GT(alpha->changeIndex, curve->changeIndex);
}

// The two loads share one table with no clearing between them. This works because the empty chunk
// adds no curve, so the second load still starts at id 0.
TEST_F(AnimCurveTest, EmptyChunkAndRecordlessEntries) {
  ASSERT_EQ(Load({}), ChunkResult::Loaded);
  EXPECT_EQ(g_AnimCurveManager.numCurves, 0);
  EXPECT_EQ(g_CurrAnimCurveID, 0);
  gamedata::CurveSpec none;
  none.hasRecord = false;
  // An entry without a record still uses up its id and gets a nameless curve without channels.
  // Skipping it would move "c" from id 2 to id 1 and break references by id.
  ASSERT_EQ(Load({Curve("a", {}), none, Curve("c", {})}), ChunkResult::Loaded);
  const CAnimCurve* middle = g_AnimCurveManager.GetCurveFromID(1);
  ASSERT_NE(middle, nullptr);
  EXPECT_EQ(middle->name, "");
  EXPECT_TRUE(middle->channels.empty());
  EXPECT_EQ(g_AnimCurveManager.GetCurveFromID(2)->name, "c");
}

TEST_F(AnimCurveTest, MalformedChunksAreRefusedAndLeaveTheTableEmpty) {
  // Chunk data at 16: word 0 skipped, the count, the offsets; the first
  // record is at 16 + 8 + 4 * count.
  struct Case {
    const char* what;
    size_t at;  // from the chunk data
    uint32_t word;
  };
  // With one curve the record starts at 8 + 4 = 12 in the chunk data. Its name is at 12, its
  // channel count at 20, the first channel's name at 24 and that channel's point count at 36.
  const size_t record = 8 + 4 * 1;
  // Each row spoils one word. As a signed number 0xFFFFFFFF is -1 and 0x7FFFFFFF is the largest
  // positive value, so the channel count is tried on both sides of zero.
  const Case cases[] = {
      {"count past the chunk", 4, 1000},
      {"record outside the file", 8, 0xFFFFFF00u},
      {"name outside the file", record, 0x7FFFFFF0u},
      {"negative channel count", record + 8, 0xFFFFFFFFu},
      {"channels past the file", record + 8, 0x7FFFFFFFu},
      {"channel name outside the file", record + 12, 0x7FFFFFF0u},
      {"points past the file", record + 12 + 12, 0x10000000u},
      {"point count above any size", record + 12 + 12, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The file is written anew for each row, so one bad word never hides another. The curve needs
    // a channel with points, or the later offsets would not land on the words they name.
    Write({Curve("a", {ChannelSpec("x", 0, {{0, 0}, {1, 1}})})});
    Patch(16 + c.at, c.word);
    EXPECT_EQ(LoadImage(), ChunkResult::Malformed);
    EXPECT_EQ(g_AnimCurveManager.numCurves, 0);
  }
  Write({});
  // The chunk itself is well formed here. The refusal comes from the stated length of 2 bytes, too
  // short to hold even one word.
  EXPECT_FALSE(AnimCurve_Load(ChunkData(), 2, m_image.data()));
}

TEST_F(AnimCurveTest, EmbeddedRecordSkipsTheFirstWordAndStopsAfterTheLastPoint) {
  gamedata::GameDataWriter writer;
  gamedata::ChunkBuilder& chunk = writer.AddChunk("SEQN");
  gamedata::AppendEmbeddedCurve(chunk,
                                Curve("", {ChannelSpec("a", 0, {{0, 2}, {1, 4}}), ChannelSpec("b", 0, {})}));
  // A marker right behind the record: the position must point at it after the load, which shows
  // that neither too few nor too many bytes were read.
  chunk.U32(0xC0FFEEu);
  m_image = writer.Finish();
  Wad_SetImage(m_image.data(), uint32_t(m_image.size()));
  uint8_t* position = ChunkData();
  // With false the curve stays outside the table: its id is -1 and numCurves does not move. With
  // true, further down, the same bytes give a curve with table id 0.
  CAnimCurve* apart = SequenceRealCurve_Load(&position, m_image.data(), false);
  ASSERT_NE(apart, nullptr);
  EXPECT_EQ(ReadU32LE(position), 0xC0FFEEu);
  EXPECT_EQ(apart->id, -1);
  EXPECT_EQ(apart->name, "");
  ASSERT_EQ(apart->channels.size(), 2u);
  // Halfway between (0, 2) and (1, 4) a linear channel gives 2 + 0.5 * 2 = 3.
  EXPECT_EQ(apart->channels[0]->Evaluate(0.5f), 3.0f);
  EXPECT_EQ(g_AnimCurveManager.numCurves, 0);
  position = ChunkData();
  CAnimCurve* owned = SequenceRealCurve_Load(&position, m_image.data(), true);
  ASSERT_NE(owned, nullptr);
  EXPECT_EQ(owned->id, 0);
  EXPECT_FALSE(owned->fromDataFile);
  // A record running past the file leaves the position where it was.
  Patch(16 + 4, 50);
  // The patched word follows the skipped one and held the channel count, 2. Claiming 50 channels
  // runs off the end of the file. The position is set back first because the load before moved it.
  position = ChunkData();
  EXPECT_EQ(SequenceRealCurve_Load(&position, m_image.data(), false), nullptr);
  EXPECT_EQ(position, ChunkData());
}

TEST_F(AnimCurveTest, LookupsByIdAndNameAndTheListAfterADestroy) {
  ASSERT_EQ(Load({Curve("same", {}), Curve("other", {}), Curve("same", {}), Curve("last", {})}),
            ChunkResult::Loaded);
  // Names need not be unique: ids 0 and 2 are both "same", and the lowest id is returned.
  EXPECT_EQ(AnimCurve_Find("same"), 0);
  EXPECT_EQ(AnimCurve_Find("none"), -1);
  EXPECT_EQ(g_AnimCurveManager.GetCurveFromID(-1), nullptr);
  // Capacity() is one past the last slot, so it is the first id that must be turned down by the
  // range check.
  EXPECT_EQ(g_AnimCurveManager.GetCurveFromID(g_AnimCurveManager.Capacity()), nullptr);
  EXPECT_STREQ(AnimCurve_Name(1), "other");
  EXPECT_EQ(AnimCurve_Name(9), nullptr);
  g_AnimCurveManager.FreeCurve(g_AnimCurveManager.GetCurveFromID(1));
  EXPECT_FALSE(AnimCurve_Exists(1));
  std::vector<int> ids;
  AnimCurve_List(ids);
  EXPECT_EQ(ids, (std::vector<int>{0, 2, 3}));
  // The next new curve takes the freed slot.
  EXPECT_EQ(g_AnimCurveManager.GetNewCurve()->id, 1);
  // Slot 1 is taken again, so ids 0 to 3 are in use and the next curve gets 4. Capacity counts
  // slots, not curves: it is 8 with five curves alive.
  EXPECT_EQ(g_AnimCurveManager.GetNewCurve()->id, 4);
  EXPECT_EQ(g_AnimCurveManager.Capacity(), 8);
}

}  // namespace
