// The SEQN loader: header fields and defaults, event keyframes, tracks of
// every kind with tags, curves and keys, link chains, alignment, malformed
// records, and the binding of event functions.
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/MethodValues.h"
#include "Files/Variable/VariableAccess.h"
#include "tests/Files/Sequence/SequenceTestSupport.h"
#include "tests/common/ConsoleCapture.h"

namespace {

using gamedata::SequenceKeyframeSpec;
using gamedata::SequenceKeySpec;
using gamedata::SequenceSpec;
using gamedata::SequenceTrackSpec;

// Gives the track's own store, not the one a link chain leads to, cast to its key type. K has to
// match the track's kind, and the track must be one that has a store: group and clip mask tracks
// return null here.
template <typename K>
CKeyFrameStore<K>* StoreOf(CSequenceBaseTrack* track) {
  return track->getKeyframeStore()->template As<K>();
}

TEST_F(SequenceTest, HeaderFieldsAndAnEmptyEntryKeepTheDefaults) {
  SequenceSpec a = Sequence("seq_a");
  a.loopmode = 2;
  a.playbackSpeed = 12.5f;
  a.playbackSpeedType = 1;
  a.length = 90;
  a.xorigin = -4;
  a.yorigin = 7;
  a.volume = 0.25f;
  a.extra[0] = 3;
  a.extra[1] = 4;
  SequenceSpec none;
  // An entry without a record still takes up an id and yields a sequence, so the ids after it do
  // not shift. Its fields keep the constructor's values, of which speed 30 and volume 1 are the
  // ones that are not zero.
  none.hasRecord = false;
  ASSERT_TRUE(Load({a, none}));
  EXPECT_EQ(g_CurrSequenceID, 2);
  CSequence* s = Seq(0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->name, "seq_a");
  EXPECT_EQ(s->loopmode, 2);
  EXPECT_FLOAT_EQ(s->playbackSpeed, 12.5f);
  EXPECT_EQ(s->playbackSpeedType, 1);
  EXPECT_FLOAT_EQ(s->length, 90);
  EXPECT_FLOAT_EQ(s->xorigin, -4);
  EXPECT_FLOAT_EQ(s->yorigin, 7);
  EXPECT_FLOAT_EQ(s->volume, 0.25f);
  EXPECT_FLOAT_EQ(s->extra[1], 4);
  EXPECT_TRUE(s->fromDataFile);
  CSequence* empty = Seq(1);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->id, 1);
  EXPECT_TRUE(empty->fromDataFile);
  EXPECT_EQ(empty->loopmode, 0);
  EXPECT_FLOAT_EQ(empty->playbackSpeed, 30);
  EXPECT_EQ(empty->playbackSpeedType, 0);
  EXPECT_FLOAT_EQ(empty->length, 0);
  EXPECT_FLOAT_EQ(empty->xorigin, 0);
  EXPECT_FLOAT_EQ(empty->yorigin, 0);
  EXPECT_FLOAT_EQ(empty->volume, 1);
  EXPECT_EQ(empty->firstTrack, nullptr);
}

TEST_F(SequenceTest, MessageKeysNearTheEndSnapToItAndEventKeyframesHaveNoLength) {
  struct Case {
    float key;
    float expected;
  };
  // The snapping distance lies between 0.0001 and 0.0003 below the length of 60. The key at 61
  // shows that this is no clamp: a key past the end stays where it is.
  const Case cases[] = {
      {60.0f - 0.0001f, 60.0f},  // within the editor's hair: snapped
      {60.0f - 0.0003f, 60.0f - 0.0003f}, {60.0f, 60.0f}, {61.0f, 61.0f}, {10.0f, 10.0f},
  };
  for (const Case& c : cases) {
    SequenceSpec s = Sequence("s");
    s.length = 60;
    SequenceKeySpec message;
    message.messages = {"hello", "", "world"};
    // The lengths 5 here and 9 below are written only to be dropped; both event stores must report
    // 0.
    s.messageKeyframes = {Frame(c.key, 5, {message})};
    SequenceKeySpec moment;
    moment.function = "fn";
    s.momentKeyframes = {Frame(c.key, 9, {moment})};
    ASSERT_TRUE(Load({s})) << c.key;
    CSequence* seq = Seq(0);
    ASSERT_EQ(seq->messageEventKeyframes->getKeyframeCount(), 1);
    const CKeyframeBase* frame = seq->messageEventKeyframes->keyframes[0];
    // Compared exactly, since a snapped key has to equal the sequence's length and not merely come
    // near it.
    EXPECT_EQ(frame->key, c.expected) << c.key;
    EXPECT_EQ(frame->length, 0);
    EXPECT_EQ(seq->momentKeyframes->keyframes[0]->key, c.expected) << c.key;
    EXPECT_EQ(seq->momentKeyframes->keyframes[0]->length, 0);
    CMessageEventKey* key = seq->messageEventKeyframes->Get(0)->First();
    ASSERT_NE(key, nullptr);
    // The empty string in the middle is an event of its own and keeps its place.
    EXPECT_EQ(key->events, (std::vector<std::string>{"hello", "", "world"}));
  }
  // The snapped key went into the keyframe only: the file is as written.
  SequenceSpec s = Sequence("s");
  s.length = 60;
  s.messageKeyframes = {Frame(60.0f - 0.0001f, 0, {SequenceKeySpec{}})};
  Write({s});
  // The copy is taken between writing and loading, so a loader that wrote the snapped key back
  // into the image would show up as a difference.
  const std::vector<uint8_t> before = m_image;
  ASSERT_TRUE(LoadImage());
  EXPECT_EQ(m_image, before);
}

TEST_F(SequenceTest, MomentRecordsOfCountZeroAndOneAreEightAndTwelveBytes) {
  SequenceSpec s = Sequence("s");
  SequenceKeySpec none;
  none.channel = 0;
  SequenceKeySpec named;
  named.channel = 1;
  named.function = "fn_moment";
  SequenceKeySpec last;
  last.channel = 2;
  // A record is a channel and a count, followed by a function reference only when the count is 1.
  // The record without a function comes first, so a reader that took 12 bytes for it would
  // misplace channels 1 and 2 and the whole second keyframe.
  s.momentKeyframes = {Frame(5, 0, {none, named, last}), Frame(8, 0, {named})};
  ASSERT_TRUE(Load({s}));
  auto* store = Seq(0)->momentKeyframes;
  ASSERT_EQ(store->getKeyframeCount(), 2);
  EXPECT_EQ(store->Get(0)->Find(0)->functionName, "");
  EXPECT_EQ(store->Get(0)->Find(1)->functionName, "fn_moment");
  EXPECT_EQ(store->Get(0)->Find(2)->functionName, "");
  EXPECT_EQ(store->Get(1)->Find(1)->functionName, "fn_moment");
  // The record sizes themselves: the chunk's length is their sum.
  uint32_t length = 0;
  gamedata::FindChunk(m_image, "SEQN", &length);
  // The leading 12 bytes are an unread word, the entry count and one record offset. Each keyframe
  // has a 20-byte head of five words. In all 12 + 40 + 16 + 48 + 32 = 148 bytes.
  const uint32_t expected = 12 + 40 /*head*/ + 4 /*M*/ + 4 /*T*/ + 4 /*F*/ + 4 /*K*/ + 20 + 8 + 12 +
                            8 /*first keyframe*/ + 20 + 12 /*second*/;
  EXPECT_EQ(length, expected);
}

TEST_F(SequenceTest, EveryKindReadsItsKeysAndTrackKeyframesKeepTheirLength) {
  SequenceKeySpec audio = IndexKey(0, 4);
  audio.emitter = 2;
  audio.playbackMode = 1;
  SequenceKeySpec text;
  text.text = "hi";
  text.wrap = 1;
  text.alignment = 0x0201;
  text.font = 3;
  SequenceKeySpec wrapTwo = text;
  wrapTwo.channel = 1;
  wrapTwo.wrap = 2;
  SequenceKeySpec boolean;
  // A bool key is judged by the low byte of its word: 0x100 is false although the word is not
  // zero, and 0x101 is true.
  boolean.boolWord = 0x100;  // low byte 0: false
  SequenceKeySpec boolTrue;
  boolTrue.channel = 1;
  boolTrue.boolWord = 0x101;
  SequenceKeySpec str;
  str.text = "word";
  SequenceKeySpec colour;
  colour.colour = 0x80FF0000u;
  // A curve given by index, as opposed to one embedded in the key: the loaded key must hold id 5
  // with its embedded flag off.
  colour.curveIndex = 5;
  SequenceTrackSpec real = Track("GMRealTrack", "real", {Frame(2, 7, {ValueKey(0, 1.5f)})});
  // Set to 0 here while the colour track keeps the value Track gives it, so the two checks on
  // interpolation below tell a value that was read from a constant.
  real.interpolation = 0;
  SequenceSpec s =
      Sequence("s", {
                        Track("GMGraphicTrack", "graphic", {Frame(0, 3, {IndexKey(0, 9)})}),
                        Track("GMAudioTrack", "audio", {Frame(0, 3, {audio})}),
                        real,
                        Track("GMColourTrack", "colour", {Frame(0, 3, {colour})}),
                        Track("GMBoolTrack", "bool", {Frame(0, 3, {boolean, boolTrue})}),
                        Track("GMStringTrack", "string", {Frame(0, 3, {str})}),
                        Track("GMSequenceTrack", "sequence", {Frame(0, 3, {IndexKey(0, 1)})}),
                        Track("GMSpriteFramesTrack", "frames", {Frame(0, 3, {IndexKey(0, 6)})}),
                        Track("GMInstanceTrack", "instance", {Frame(0, 3, {IndexKey(0, 11)})}),
                        Track("GMTextTrack", "text", {Frame(0, 3, {text, wrapTwo})}),
                        Track("GMParticleTrack", "particle", {Frame(0, 3, {IndexKey(0, 12)})}),
                        Track("GMGroupTrack", "group"),
                        Track("GMClipMaskTrack", "clip"),
                        Track("GMClipMask_Mask", "mask"),
                        Track("GMClipMask_Subject", "subject"),
                        Track("GMAudioEffectTrack", "effect", {Frame(0, 3, {ValueKey(0, 0.5f)})}),
                    });
  ASSERT_TRUE(Load({s}));
  const std::vector<CSequenceBaseTrack*> tracks = Tracks(Seq(0));
  ASSERT_EQ(tracks.size(), 16u);
  // In the order of the list above, which is not numeric: the group track is 11, while the clip
  // mask and its two parts after it are 8, 9 and 10.
  const int32_t types[] = {1, 2, 3, 4, 5, 6, 7, 13, 14, 17, 18, 11, 8, 9, 10, 19};
  for (size_t i = 0; i < tracks.size(); ++i) EXPECT_EQ(tracks[i]->type, types[i]) << tracks[i]->name;
  // From here on each store is cast to the key type of its kind, so the types just checked must be
  // right for these reads to make sense.
  EXPECT_EQ(StoreOf<CGraphicTrackKey>(tracks[0])->Get(0)->First()->spriteIndex, 9);
  const CAudioTrackKey* a = StoreOf<CAudioTrackKey>(tracks[1])->Get(0)->First();
  EXPECT_EQ(a->soundIndex, 4);
  EXPECT_EQ(a->emitterIndex, 2);
  EXPECT_EQ(a->playbackMode, 1);
  auto* realStore = StoreOf<CRealTrackKey>(tracks[2]);
  EXPECT_EQ(realStore->Get(0)->key, 2);
  EXPECT_EQ(realStore->Get(0)->length, 7);  // track keyframes keep theirs
  EXPECT_FLOAT_EQ(realStore->Get(0)->First()->value, 1.5f);
  EXPECT_EQ(static_cast<CSequenceParameterTrack*>(tracks[2])->interpolation, 0);
  EXPECT_EQ(static_cast<CSequenceParameterTrack*>(tracks[3])->interpolation, 1);
  const CColorTrackKey* c = StoreOf<CColorTrackKey>(tracks[3])->Get(0)->First();
  EXPECT_EQ(c->colour, 0x80FF0000u);
  EXPECT_EQ(c->curveId, 5);
  EXPECT_FALSE(c->embedded);
  EXPECT_FALSE(StoreOf<CBoolTrackKey>(tracks[4])->Get(0)->Find(0)->value);
  EXPECT_TRUE(StoreOf<CBoolTrackKey>(tracks[4])->Get(0)->Find(1)->value);
  EXPECT_EQ(StoreOf<CStringTrackKey>(tracks[5])->Get(0)->First()->value, "word");
  EXPECT_EQ(StoreOf<CSequenceTrackKey>(tracks[6])->Get(0)->First()->sequenceIndex, 1);
  EXPECT_EQ(StoreOf<CSpriteFramesTrackKey>(tracks[7])->Get(0)->First()->imageIndex, 6);
  EXPECT_EQ(StoreOf<CInstanceTrackKey>(tracks[8])->Get(0)->First()->objectIndex, 11);
  const CTextTrackKey* t = StoreOf<CTextTrackKey>(tracks[9])->Get(0)->Find(0);
  EXPECT_EQ(t->text, "hi");
  EXPECT_TRUE(t->wrap);
  EXPECT_EQ(t->alignment, 0x0201);
  EXPECT_EQ(t->fontIndex, 3);
  EXPECT_FALSE(StoreOf<CTextTrackKey>(tracks[9])->Get(0)->Find(1)->wrap);  // only exactly 1 wraps
  EXPECT_EQ(StoreOf<CParticleTrackKey>(tracks[10])->Get(0)->First()->particleSystemIndex, 12);
  EXPECT_FLOAT_EQ(StoreOf<CAudioEffectTrackKey>(tracks[15])->Get(0)->First()->value, 0.5f);
  // Tracks 11 to 14 are the group, the clip mask, its mask and its subject. They carry no keys and
  // have no store at all, rather than an empty one.
  for (size_t i = 11; i < 15; ++i) EXPECT_EQ(tracks[i]->getKeyframeStore(), nullptr);
}

TEST_F(SequenceTest, TheKindPrefixIsNeverChecked) {
  // The first two characters are skipped and the rest selects the kind, so other prefixes load as
  // well.
  ASSERT_TRUE(Load({Sequence("s", {Track("xxRealTrack", "a"), Track("??GroupTrack", "b")})}));
  const auto tracks = Tracks(Seq(0));
  ASSERT_EQ(tracks.size(), 2u);
  EXPECT_EQ(tracks[0]->type, TRACK_REAL);
  // The type number and the class are chosen together; this checks the class as well as the
  // number.
  EXPECT_NE(dynamic_cast<CSequenceRealTrack*>(tracks[0]), nullptr);
  EXPECT_EQ(tracks[1]->type, TRACK_GROUP);
}

TEST_F(SequenceTest, EmbeddedCurvesSitBetweenChannelRecords) {
  gamedata::CurveSpec curve;
  gamedata::CurveChannelSpec channel;
  channel.name = "c";
  channel.points = {{0, 1}, {1, 3}};
  curve.channels = {channel};
  SequenceKeySpec first = ValueKey(0, 0.25f);
  first.embeddedCurve = curve;
  // The second record begins where the embedded curve ends. If the curve's size were misjudged,
  // this key, and in the real track the keyframe after it, would be read from the wrong bytes.
  SequenceKeySpec second = ValueKey(1, 7);
  SequenceTrackSpec effect = Track("GMAudioEffectTrack", "fx", {Frame(0, 10, {first, second})});
  SequenceTrackSpec real = Track("GMRealTrack", "r", {Frame(0, 10, {first, second}), Frame(10, 5, {second})});
  ASSERT_TRUE(Load({Sequence("s", {effect, real})}));
  for (CSequenceBaseTrack* track : Tracks(Seq(0))) {
    IKeyframeStore* store = track->getKeyframeStore();
    CKeyframeBase* keyframe = store->keyframes[0];
    // The keys of audio effect and real tracks are both reached through CCurveTrackKey, which
    // holds the embedded curve.
    auto* a = static_cast<CCurveTrackKey*>(keyframe->KeyAt(0));
    auto* b = static_cast<CCurveTrackKey*>(keyframe->KeyAt(1));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(a->embedded);
    ASSERT_NE(a->embeddedCurve, nullptr);
    ASSERT_EQ(a->embeddedCurve->channels.size(), 1u);
    EXPECT_EQ(a->embeddedCurve->channels[0]->points.size(), 2u);
    EXPECT_EQ(a->embeddedCurve->id, -1);  // not in the table
    EXPECT_FALSE(b->embedded);
  }
  EXPECT_EQ(Tracks(Seq(0))[1]->getKeyframeStore()->getKeyframeCount(), 2);
  // Embedded curves belong to their keys and are never entered in the curve table, unlike the
  // curves a track owns in the next test.
  EXPECT_EQ(g_AnimCurveManager.numCurves, 0);
}

TEST_F(SequenceTest, TagsAndOwnedCurves) {
  gamedata::CurveSpec curve;
  curve.channels = {gamedata::CurveChannelSpec{"x", 0, 16, {{0, 0}, {1, 1}}}};
  SequenceTrackSpec track = Track("GMRealTrack", "t");
  // Tags 1 and 2 turn off visible and enabled. Tag 7 is not a known one: it must be read past
  // without being kept, or the fields after it would be misread.
  track.tags = {{1, "", -1}, {2, "", -1}, {7, "", -1}};
  // Only entries of the type KZAnimCurve become curves. The one in the middle is skipped together
  // with its data, so two of three arrive and the third is still read properly.
  track.curves = {{"KZAnimCurve", curve}, {"SomethingElse", curve}, {"KZAnimCurve", curve}};
  track.builtin = 14;
  track.traits = 3;
  track.creationTrack = true;
  ASSERT_TRUE(Load({Sequence("s", {track})}));
  CSequenceBaseTrack* t = Tracks(Seq(0))[0];
  EXPECT_FALSE(t->visible());
  EXPECT_FALSE(t->enabled());
  EXPECT_EQ(t->FindTag(7), nullptr);
  EXPECT_EQ(t->builtinName, 14);
  EXPECT_EQ(t->traits, 3);
  EXPECT_TRUE(t->creationTrack);
  ASSERT_EQ(t->curves.size(), 2u);
  // Owned curves do go into the global table, so they are live there and count towards its size.
  EXPECT_EQ(g_AnimCurveManager.numCurves, 2);
  EXPECT_TRUE(g_AnimCurveManager.IsLiveCurve(t->curves[1]));
}

TEST_F(SequenceTest, SubTracksNestInFileOrderAndLinkChainsSendKeysToTheLastStore) {
  SequenceTrackSpec group = Track("GMGroupTrack", "group");
  group.subTracks = {Track("GMRealTrack", "x"), Track("GMRealTrack", "y")};
  SequenceTrackSpec end = Track("GMRealTrack", "end", {Frame(0, 1, {ValueKey(0, 1)})});
  SequenceTrackSpec middle = Track("GMRealTrack", "middle", {Frame(5, 1, {ValueKey(0, 2)})});
  // Tag 0 names the track that this one is linked to. The chain runs from first over middle to
  // end, against the file order, so each target has been loaded before the track that names it.
  middle.tags = {{0, "end", -1}};
  SequenceTrackSpec first = Track("GMRealTrack", "first", {Frame(9, 1, {ValueKey(0, 3)})});
  first.tags = {{0, "middle", -1}};
  ASSERT_TRUE(Load({Sequence("s", {group, end, middle, first})}));
  const auto tracks = Tracks(Seq(0));
  ASSERT_EQ(tracks.size(), 4u);
  EXPECT_EQ(tracks[0]->firstSubTrack->name, "x");
  EXPECT_EQ(tracks[0]->lastSubTrack->name, "y");
  EXPECT_EQ(tracks[0]->firstSubTrack->parent, tracks[0]);
  EXPECT_EQ(tracks[1]->prev, tracks[0]);
  EXPECT_EQ(Seq(0)->lastTrack, tracks[3]);
  // One key of its own plus one from each linked track. The keys 0, 5 and 9 differ because a store
  // refuses a second keyframe at the same key. The key of first must go all the way to end, not
  // stop in middle.
  EXPECT_EQ(tracks[1]->getKeyframeStore()->getKeyframeCount(), 3);
  EXPECT_EQ(tracks[2]->getKeyframeStore()->getKeyframeCount(), 0);
  EXPECT_EQ(tracks[3]->getKeyframeStore()->getKeyframeCount(), 0);
  // getKeyframes follows the links to the store in use, while getKeyframeStore returns the track's
  // own, which stays empty when linked.
  EXPECT_EQ(tracks[3]->getKeyframes(), tracks[1]->getKeyframeStore());
}

TEST_F(SequenceTest, AChannelGivenTwiceKeepsTheLaterKeyAndADuplicateKeyframeIsRefused) {
  SequenceTrackSpec t = Track("GMGraphicTrack", "g",
                              {Frame(0, 1, {IndexKey(3, 1), IndexKey(3, 2)}), Frame(0, 4, {IndexKey(0, 5)})});
  ASSERT_TRUE(Load({Sequence("s", {t})}));
  auto* store = StoreOf<CGraphicTrackKey>(Tracks(Seq(0))[0]);
  ASSERT_EQ(store->getKeyframeCount(), 1);
  // Channel 3 was given sprite 1 and then 2; the later one replaces the earlier.
  EXPECT_EQ(store->Get(0)->Find(3)->spriteIndex, 2);
  // For keyframes it is the other way round: the first at key 0 stays with its length of 1, and
  // the second, of length 4, is refused.
  EXPECT_EQ(store->Get(0)->length, 1);
}

TEST_F(SequenceTest, MalformedRecordsAreRefusedWithAMessageAndLeaveNothingBehind) {
  struct Case {
    const char* what;
    std::vector<SequenceTrackSpec> tracks;
    std::vector<gamedata::SequenceEventSpec> events;
    // Patches of (chunk byte, word) applied after writing; byte offsets
    // from the record's start.
    std::vector<std::pair<size_t, uint32_t>> patches;
    const char* message;
  };
  SequenceTrackSpec deep = Track("GMGroupTrack", "d");
  // Starts from one track and wraps it kMaxTrackDepth times, so the chain is one level deeper than
  // that constant.
  for (int i = 0; i < kMaxTrackDepth; ++i) {
    SequenceTrackSpec outer = Track("GMGroupTrack", "d");
    outer.subTracks = {deep};
    deep = outer;
  }
  gamedata::CurveSpec curve;
  curve.channels = {gamedata::CurveChannelSpec{"x", 0, 16, {{0, 0}}}};
  SequenceTrackSpec curved = Track("GMRealTrack", "c");
  // This track loads well and puts its curve in the table before the bad track after it fails, so
  // the failure has to take the curve out again.
  curved.curves = {{"KZAnimCurve", curve}};
  // Offset 0 of a record is its name reference. The head is 40 bytes long, so offset 40 is the
  // message keyframe count, and 44 is the track count as long as there are no message keyframes.
  const Case cases[] = {
      {"unknown kind", {Track("GMFancyTrack", "t")}, {}, {}, "unknown track kind \"GMFancyTrack\""},
      {"one-letter kind", {Track("G", "t")}, {}, {}, "unknown track kind"},
      {"kind reference 0", {Track("", "t")}, {}, {}, "unknown track kind \"\""},
      {"nesting too deep", {deep}, {}, {}, "tracks nest too deeply"},
      {"name outside", {}, {}, {{0, 0x7FFFFFF0u}}, "the sequence's name lies outside"},
      {"negative track count", {}, {}, {{44, 0xFFFFFFFFu}}, "the track count is negative"},
      {"track count past the end", {}, {}, {{44, 1000000}}, "the track count runs past the file"},
      {"message count past the end", {}, {}, {{40, 0x40000000u}}, "message keyframe count runs past"},
      {"function name reference 0", {}, {{0, "", true}}, {}, "an event function without a name"},
      {"a track's curve, then a bad kind", {curved, Track("GMNope", "n")}, {}, {}, "unknown track kind"},
  };
  for (const Case& c : cases) {
    SequenceSpec s = Sequence("s", c.tracks);
    s.events = c.events;
    // A good sequence goes first, so the refusal of sequence 1 must also undo sequence 0, which
    // was already loaded.
    Write({Sequence("fine", {Track("GMRealTrack", "ok")}), s});
    uint32_t length = 0;
    uint8_t* chunk = gamedata::FindChunk(m_image, "SEQN", &length);
    // Record offsets count from the start of the file. The second entry is the word at 12 of the
    // chunk, and taking off the chunk's own position makes it relative to the chunk.
    const uint32_t second = ReadU32LE(chunk + 12) - uint32_t(chunk - m_image.data());
    for (const auto& [at, word] : c.patches) WriteU32LE(chunk + second + at, word);
    // A new capture for each case, so a message from an earlier case cannot satisfy the checks of
    // this one.
    runner_test::ConsoleCapture console;
    EXPECT_FALSE(LoadImage()) << c.what;
    EXPECT_TRUE(console.Has(c.message)) << c.what << ": " << console.Text();
    EXPECT_TRUE(console.Has("SEQN chunk: sequence 1 is malformed")) << c.what;
    EXPECT_EQ(g_SequenceManager.numSequences, 0) << c.what;
    EXPECT_TRUE(g_SequenceManager.sequences.empty()) << c.what;
    EXPECT_EQ(g_AnimCurveManager.numCurves, 0) << c.what;
    // An empty track map shows that the tracks built before the fault are gone too, not just the
    // sequences.
    EXPECT_EQ(g_SequenceManager.trackMap.GetCount(), 0) << c.what;
  }
}

TEST_F(SequenceTest, ChunkLevelFaults) {
  runner_test::ConsoleCapture console;
  // Two bytes cannot hold even the unread first word, let alone the entry count after it.
  uint8_t tiny[2] = {0, 0};
  Wad_SetImage(tiny, 2);
  EXPECT_FALSE(Sequence_Load(tiny, 2, tiny));
  EXPECT_TRUE(console.Has("hold no sequence count"));
  Write({Sequence("a")});
  uint32_t length = 0;
  uint8_t* chunk = gamedata::FindChunk(m_image, "SEQN", &length);
  WriteU32LE(chunk + 8, 0xFFFFFF00u);  // the record offset leaves the file
  EXPECT_FALSE(LoadImage());
  EXPECT_TRUE(console.Has("SEQN chunk: sequence record 0 lies outside the file"));
  EXPECT_EQ(g_SequenceManager.numSequences, 0);
  // Entries are one word each after the first 8 bytes, so 1000 of them would need 4008 bytes, far
  // more than this chunk of a single small sequence.
  WriteU32LE(chunk + 4, 1000);  // more entries than the chunk holds
  EXPECT_FALSE(LoadImage());
}

// A golden record assembled by hand: an entry whose record starts two bytes
// past a multiple of 4, so the keyframe data of its track must be padded by
// two bytes counted from the start of the file; its moment keyframe holds a
// record of count 0 (8 bytes) and one of count 1 (12 bytes).
TEST_F(SequenceTest, AHandAssembledRecordAlignsFromTheFileStart) {
  std::vector<uint8_t> file;
  // Writes the bytes lowest first, so the file is little-endian whatever the machine running the
  // test.
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) file.push_back(uint8_t(v >> (8 * i)));
  };
  auto f32 = [&](float f) {
    uint32_t v = 0;
    std::memcpy(&v, &f, 4);
    u32(v);
  };
  // 0: "FORM", length; 8: "SEQN", length; 16: chunk data.
  u32(ChunkTag("FORM"));
  u32(0);
  u32(ChunkTag("SEQN"));
  u32(0);
  u32(0);   // 16: not read
  u32(1);   // 20: one entry
  u32(30);  // 24: the record at file offset 30, two past a multiple of 4
  file.push_back(0xEE);
  file.push_back(0xEE);
  // The strings have fixed places well behind the record, which ends at 204, and the resizes below
  // fill the gaps with zeros. References to them are plain offsets from the start of the file.
  const size_t nameAt = 400, kindAt = 420, fnAt = 440;
  u32(nameAt);  // 30: name
  u32(1);       // loop
  f32(30);
  u32(0);
  f32(60);  // length
  u32(0);
  u32(0);
  f32(1);
  f32(0);
  f32(0);
  u32(0);       // M
  u32(1);       // T
  u32(kindAt);  // the track's head
  u32(0);
  u32(0);
  u32(0);
  u32(0);
  u32(0);
  u32(0);
  u32(0);
  // 30 + 40 for the head + 8 for the two counts + 32 for the track's head = 110, so two bytes of
  // padding are due. Counted from the record's start this would be 80, already a multiple of 4,
  // and the reader would wrongly skip nothing.
  EXPECT_EQ(file.size(), 110u);  // the keys align to 112 from the file start
  // The padding is not zero, so a reader that failed to skip it would get a wildly wrong
  // interpolation and keyframe count.
  file.push_back(0xAA);
  file.push_back(0xAA);
  u32(1);  // interpolation
  u32(1);  // K
  f32(4);  // key
  f32(2);  // length
  u32(0);
  u32(0);
  u32(1);  // channels
  u32(0);  // channel 0
  f32(0.75f);
  u32(0);
  u32(0xFFFFFFFFu);  // curve -1
  u32(0);            // F
  u32(1);            // K moment keyframes
  f32(12);
  // A length for the moment keyframe that must be dropped to 0, while the real track's keyframe
  // keeps its 2.
  f32(99);
  u32(0);
  u32(0);
  u32(2);
  u32(3);  // channel 3, count 0: 8 bytes
  u32(0);
  u32(4);  // channel 4, count 1: 12 bytes
  u32(1);
  u32(fnAt);
  file.resize(nameAt);
  for (char ch : std::string("gold")) file.push_back(uint8_t(ch));
  file.push_back(0);
  file.resize(kindAt);
  for (char ch : std::string("GMRealTrack")) file.push_back(uint8_t(ch));
  file.push_back(0);
  file.resize(fnAt);
  for (char ch : std::string("fn_gold")) file.push_back(uint8_t(ch));
  file.push_back(0);
  file.resize(460);
  // Fills in the SEQN length now that the size is known: 460 - 16 = 444. The length after FORM
  // stays 0.
  WriteU32LE(file.data() + 12, uint32_t(file.size() - 16));
  m_image = file;
  // The image is set from the member's buffer, which outlives this function's local vector.
  Wad_SetImage(m_image.data(), uint32_t(m_image.size()));
  ASSERT_TRUE(LoadImage());
  CSequence* s = Seq(0);
  EXPECT_EQ(s->name, "gold");
  EXPECT_EQ(s->loopmode, 1);
  auto* store = StoreOf<CRealTrackKey>(Tracks(s)[0]);
  ASSERT_EQ(store->getKeyframeCount(), 1);
  EXPECT_EQ(store->Get(0)->key, 4);
  EXPECT_EQ(store->Get(0)->length, 2);
  EXPECT_FLOAT_EQ(store->Get(0)->First()->value, 0.75f);
  ASSERT_EQ(s->momentKeyframes->getKeyframeCount(), 1);
  EXPECT_EQ(s->momentKeyframes->Get(0)->length, 0);
  EXPECT_EQ(s->momentKeyframes->Get(0)->Find(3)->functionName, "");
  EXPECT_EQ(s->momentKeyframes->Get(0)->Find(4)->functionName, "fn_gold");
}

// --- Binding -----------------------------------------------------------------------------------

int g_calls = 0;
void F_SeqTestEvent(RValue& result, CInstance*, CInstance*, int, RValue*) {
  ++g_calls;
  RValue_SetReal(&result, 0);
}

class SequencePrepareTest : public SequenceTest {
 protected:
  void SetUp() override {
    SequenceTest::SetUp();
    F_Method_ClearCache();
    int id = 0;
    // The function registry is shared by the whole process, so each name is looked up first and
    // added only once, however often the fixture is set up.
    if (!Code_Function_Find("seqtest_event", &id)) Function_Add("seqtest_event", F_SeqTestEvent, 0, false);
    if (!Code_Function_Find("seqtest_moment", &id)) Function_Add("seqtest_moment", F_SeqTestEvent, 0, false);
  }
  void TearDown() override {
    // Cached methods are dropped before the base fixture is torn down, so none is carried into the
    // next test.
    F_Method_ClearCache();
    SequenceTest::TearDown();
  }
};

TEST_F(SequencePrepareTest, EventIdsBecomeMethodsAndMomentNamesAreBoundOrDropped) {
  SequenceSpec s = Sequence("s");
  // Event 7 is one past the last event with a member and -1 lies before the first. Both are
  // counted when loading, and neither makes Sequence_Prepare fail.
  for (int32_t event = 0; event <= 7; ++event) s.events.push_back({event, "seqtest_event", false});
  s.events.push_back({-1, "seqtest_event", false});
  // An empty name is merely skipped, whereas a name reference of 0 makes the record malformed.
  s.events.push_back({3, "", false});  // skipped, not counted
  // Event 5 is already bound by the loop above; a later unknown name must not take that method
  // away.
  s.events.push_back({5, "no_such_function", false});
  SequenceKeySpec bound;
  bound.function = "seqtest_moment";
  SequenceKeySpec unbound;
  unbound.function = "no_such_function";
  s.momentKeyframes = {Frame(1, 0, {bound}), Frame(2, 0, {unbound}), Frame(3, 0, {})};
  ASSERT_TRUE(Load({s}));
  CSequence* seq = Seq(0);
  // Eight from the loop, one for -1 and one for the unknown function; the empty name is left out.
  EXPECT_EQ(seq->numEventFunctions, 10);
  ASSERT_TRUE(Sequence_Prepare());
  for (int32_t event = 0; event < SEQUENCE_EVENT_COUNT; ++event) {
    RValue* member = seq->FindValue(Sequence_EventMemberName(event));
    ASSERT_NE(member, nullptr);
    // Loading only records the names; the members hold methods after Sequence_Prepare has looked
    // the functions up.
    EXPECT_TRUE(IsMethodValue(member)) << Sequence_EventMemberName(event);
  }
  EXPECT_EQ(Sequence_EventMemberName(7), nullptr);
  RValue* broadcast = seq->FindValue("event_broadcast_message");
  ASSERT_NE(broadcast, nullptr);
  // No event in the file filled this member, so it holds a plain number and not a method.
  EXPECT_EQ(broadcast->Kind(), VALUE_REAL);
  auto* moments = seq->momentKeyframes;
  CMomentEventKey* first = moments->Get(0)->First();
  EXPECT_TRUE(IsMethodValue(first->FindValue("event")));
  // The name is cleared once it has been dealt with, whether or not it was found: the unbound key
  // below loses its name too.
  EXPECT_TRUE(first->functionName.empty());
  CMomentEventKey* second = moments->Get(1)->First();
  ASSERT_NE(second->FindValue("event"), nullptr);
  EXPECT_EQ(second->FindValue("event")->Kind(), VALUE_REAL);
  // A moment whose function is unknown keeps its key, with -1 in place of a method.
  EXPECT_EQ(second->FindValue("event")->val, -1);
  EXPECT_TRUE(second->functionName.empty());
}

// --- Tables ------------------------------------------------------------------------------------

TEST_F(SequenceTest, TablesFindListReuseAndFinalize) {
  ASSERT_TRUE(Load({Sequence("dup"), Sequence("mid"), Sequence("dup"), Sequence("last")}));
  // With the name given twice, the search returns the lowest id.
  EXPECT_EQ(Sequence_Find("dup"), 0);
  EXPECT_EQ(Sequence_Find("nope"), -1);
  EXPECT_EQ(Sequence_Find(nullptr), -1);
  EXPECT_STREQ(Sequence_Name(3), "last");
  EXPECT_EQ(Sequence_Name(4), nullptr);
  EXPECT_EQ(Sequence_Name(-1), nullptr);
  // Freeing leaves a hole instead of moving the others, so ids 2 and 3 stay valid and the list
  // simply passes over 1.
  g_SequenceManager.FreeSequence(Seq(1));
  EXPECT_FALSE(Sequence_Exists(1));
  std::vector<int> ids;
  Sequence_List(ids);
  EXPECT_EQ(ids, (std::vector<int>{0, 2, 3}));
  EXPECT_EQ(Sequence_Find("mid"), -1);
  CSequence* again = g_SequenceManager.GetNewSequence();
  // The new sequence fills the hole at 1 rather than being added behind 3.
  EXPECT_EQ(again->id, 1);
  EXPECT_TRUE(g_SequenceManager.IsLiveSequence(again));

  CSequenceInstance* a = g_SequenceManager.GetNewInstance();
  CSequenceInstance* b = g_SequenceManager.GetNewInstance();
  CSequenceInstance* c = g_SequenceManager.GetNewInstance();
  EXPECT_EQ(b->id, 1);
  EXPECT_EQ(g_SequenceManager.instances.size(), 4u);  // doubled from 1 to 2 to 4
  g_SequenceManager.FreeInstance(b);
  // Freeing null is allowed and changes nothing, as the count of 3 further down confirms.
  g_SequenceManager.FreeInstance(nullptr);
  EXPECT_EQ(g_SequenceManager.GetInstanceFromID(1), nullptr);
  EXPECT_EQ(g_SequenceManager.GetInstanceFromID(-1), nullptr);
  EXPECT_EQ(g_SequenceManager.GetInstanceFromID(99), nullptr);
  CSequenceInstance* d = g_SequenceManager.GetNewInstance();
  // Instances reuse a freed id in the same way as sequences, and c keeps id 2 throughout.
  EXPECT_EQ(d->id, 1);
  EXPECT_EQ(g_SequenceManager.GetInstanceFromID(2), c);
  // Three made, one freed, one made again. The count is of live instances, not of the four slots.
  EXPECT_EQ(g_SequenceManager.numInstances, 3);
  (void)a;

  FINALIZE_Sequence_Main();
  EXPECT_TRUE(g_SequenceManager.sequences.empty());
  EXPECT_TRUE(g_SequenceManager.instances.empty());
  EXPECT_EQ(g_SequenceManager.numSequences, 0);
  EXPECT_EQ(g_SequenceManager.numInstances, 0);
  EXPECT_TRUE(g_AnimCurveManager.curves.empty());
}

TEST_F(SequenceTest, FinalizeReleasesTheCurvesTracksOwnToo) {
  gamedata::CurveSpec curve;
  curve.channels = {gamedata::CurveChannelSpec{"x", 0, 16, {{0, 0}}}};
  SequenceTrackSpec track = Track("GMRealTrack", "t");
  track.curves = {{"KZAnimCurve", curve}};
  // The second argument fills the curve table with a curve of its own, so the total of 2 is that
  // one plus the one the track owns.
  ASSERT_TRUE(Load({Sequence("s", {track})}, {curve}));
  EXPECT_EQ(g_AnimCurveManager.numCurves, 2);
  FINALIZE_Sequence_Main();
  EXPECT_EQ(g_AnimCurveManager.numCurves, 0);
  EXPECT_TRUE(g_AnimCurveManager.curves.empty());
  // Finalizing empties the tables, but the tracks leave the track map only by the time unreachable
  // objects have been swept, so the sweep must come before this last check.
  SweepUnreachableForTest();
  EXPECT_EQ(g_SequenceManager.trackMap.GetCount(), 0);
}

}  // namespace
