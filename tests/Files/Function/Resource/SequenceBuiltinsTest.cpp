// The sequence built-ins: finding sequences by struct, name and handle, the
// quiet exists, creating and destroying, new objects by kind number and the
// objects a sequence's instance tracks use.
#include "Files/Code/RefArray.h"
#include "Files/Code/RefTypes.h"
#include "Files/Function/Resource/SequenceBuiltins.h"
#include "Files/Sequence/KeyframeStore.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequenceManager.h"
#include "Files/Sequence/SequenceTrack.h"
#include "Files/Sequence/SequenceTrackKinds.h"
#include "Files/Sequence/TrackKeys.h"
#include "tests/Files/Code/ObjectSweepForTest.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"

namespace {

// Calls the sequence script functions by name and checks their results, error texts and effect on
// g_SequenceManager, the global table shared by the tests and the built-ins. Each test builds its
// sequences straight in that table or through a script call, then hands them back as a struct,
// name, number or handle. Since the state is global, the fixture empties the table on both sides
// of a test, which is why a test can count on the first new sequence having id 0.
class SequenceBuiltins : public BuiltinTest {
 protected:
  // The base fixture goes first, then the sequence functions are registered so that Call can find
  // them by name.
  void SetUp() override {
    BuiltinTest::SetUp();
    InitSequenceFunctions();
    g_SequenceManager.Clean();
  }
  // The table is emptied before the sweep, so that sequences it held can count as unreachable by
  // then. trackMap is reset last, once the swept objects are gone.
  void TearDown() override {
    g_SequenceManager.Clean();
    BuiltinTest::TearDown();
    SweepUnreachableForTest();
    g_SequenceManager.trackMap.Reset();
  }
  static RValue Handle(uint32_t type, int id) {
    RValue value;
    RValue_SetRef(&value, type, id);
    return value;
  }
  static RValue Object(QJObjectBase* object) {
    RValue value;
    RValue_SetObject(&value, object);
    return value;
  }
  static RValue Str(const char* text) { return Text(text); }
  // Gives the script error text of one call, or an empty string when the call raised none. The
  // call's result is dropped, so a test that needs both calls twice.
  std::string Error(const char* name, std::vector<RValue> args) {
    return ErrorOf([&] { Call(name, std::move(args)); });
  }
  // An instance track of one keyframe per object index.
  static void AddInstanceTrack(CSequence* sequence, std::vector<int> objects) {
    auto* track = new CSequenceInstanceTrack();
    // Keys advance by 10 and each keyframe has length 1, so objects {4, 2, 4} sit at 0, 10 and 20
    // without overlapping.
    float key = 0;
    for (int object : objects) {
      auto* map = new ChannelMap<CInstanceTrackKey>();
      auto* k = new CInstanceTrackKey();
      // The channel number matches the key under which the map stores it two lines below.
      k->channel = 0;
      k->objectIndex = object;
      map->Insert(0, k);
      // The map and its key are handed over here and not deleted by this helper, nor is the track
      // given to AddTrack.
      track->keyframeStore->AddKeyframeCommon(key, 1, false, false, map);
      key += 10;
    }
    sequence->AddTrack(track);
  }
};

TEST_F(SequenceBuiltins, CreateGetAndDestroyByStructNameAndHandle) {
  const RValue made = Call("sequence_create");
  ASSERT_EQ(made.Kind(), VALUE_OBJECT);
  auto* sequence = static_cast<CSequence*>(made.pObj);
  ASSERT_TRUE(g_SequenceManager.IsLiveSequence(sequence));
  // The name is set on the struct directly, which is enough for the lookups by "seq_made" below.
  sequence->name = "seq_made";
  // All four forms must lead to the same object, so the pointer is compared and not just the kind.
  for (RValue named :
       {Object(sequence), Str("seq_made"), Number(sequence->id), Handle(REFTYPE_SEQUENCE, sequence->id)}) {
    const RValue got = Call("sequence_get", {named});
    ASSERT_EQ(got.Kind(), VALUE_OBJECT);
    EXPECT_EQ(got.pObj, sequence);
  }
  EXPECT_EQ(Call("sequence_exists", {Object(sequence)}).val, 1);
  EXPECT_EQ(Call("sequence_exists", {Handle(REFTYPE_SEQUENCE, sequence->id)}).val, 1);

  CSequence* loaded = g_SequenceManager.GetNewSequence();
  // The flag alone makes sequence_destroy refuse. The refusal is a script error and leaves the
  // sequence in the table.
  loaded->fromDataFile = true;
  EXPECT_EQ(Error("sequence_destroy", {Object(loaded)}),
            "sequence_destroy() - can't delete a sequence created in the IDE");
  EXPECT_TRUE(g_SequenceManager.IsLiveSequence(loaded)) << "still usable";

  // Destroys by name, where the refused call above passed a struct.
  EXPECT_EQ(Error("sequence_destroy", {Str("seq_made")}), "");
  EXPECT_FALSE(g_SequenceManager.IsLiveSequence(sequence));
  // The struct the script still holds is no longer a sequence of the table.
  EXPECT_EQ(Call("sequence_exists", {made}).val, 0);
  // A second destroy, through the old struct, is an error, while sequence_exists just answers 0
  // for the same value.
  EXPECT_EQ(Error("sequence_destroy", {made}), "sequence_destroy() - specified sequence not valid");
  EXPECT_EQ(Error("sequence_get", {Str("seq_made")}), "sequence_get() - specified sequence not valid");
}

TEST_F(SequenceBuiltins, ExistsIsQuietAboutKindsButDoesNotLookNamesUp) {
  g_SequenceManager.GetNewSequence()->name = "seq_a";
  // Number 0 is the sequence made above and the first id after Clean. The sprite handle also has
  // index 0 yet gives 0, so the handle's type is checked and not just its index. Handle 7 has the
  // right type but no sequence behind it.
  const struct {
    RValue value;
    double expected;
  } cases[] = {
      {Number(0), 1},
      {Number(1), 0},
      {Number(-1), 0},
      {Handle(REFTYPE_SPRITE, 0), 0},
      {Handle(REFTYPE_SEQUENCE, 7), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Call("sequence_exists", {c.value}).val, c.expected);
  RValue curve = Object(g_SequenceManager.GetNewInstance());  // another struct kind
  EXPECT_EQ(Call("sequence_exists", {curve}).val, 0);
  // A string raises an error even though a sequence of that name exists. The test asks for some
  // error without fixing its wording.
  EXPECT_NE(Error("sequence_exists", {Str("seq_a")}), "");
}

// The three constructors accept different kind numbers: 8 works for a track but not for a
// keyframe, and 15 is refused as a track but accepted as keyframe data.
TEST_F(SequenceBuiltins, NewObjectsByKindAndTheUnsupportedKinds) {
  const struct {
    const char* name;
    int kind;
    int objectKind;  // -1: refused
    const char* error;
  } cases[] = {
      {"sequence_track_new", 1, OBJECT_KIND_SEQUENCE_TRACK, ""},
      {"sequence_track_new", 8, OBJECT_KIND_SEQUENCE_TRACK, ""},
      {"sequence_track_new", 19, OBJECT_KIND_SEQUENCE_TRACK, ""},
      {"sequence_track_new", 12, -1, "Unsupported track type"},
      {"sequence_track_new", 15, -1, "Unsupported track type"},
      {"sequence_track_new", 0, -1, "Unsupported track type"},
      {"sequence_keyframe_new", 14, OBJECT_KIND_KEYFRAME, ""},
      {"sequence_keyframe_new", 16, OBJECT_KIND_KEYFRAME, ""},
      {"sequence_keyframe_new", 8, -1, "Unsupported keyframe type"},
      {"sequence_keyframe_new", 19, -1, "Unsupported keyframe type"},
      {"sequence_keyframedata_new", 17, OBJECT_KIND_TRACK_KEY, ""},
      {"sequence_keyframedata_new", 15, OBJECT_KIND_TRACK_KEY, ""},
      {"sequence_keyframedata_new", 19, -1, "Unsupported keyframe type"},
      {"sequence_keyframedata_new", 11, -1, "Unsupported keyframe type"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " " << c.kind);
    // For an accepted kind this already creates one object, which is dropped. The call below makes
    // a second one to look at.
    EXPECT_EQ(Error(c.name, {Number(c.kind)}), c.error);
    // Refused kinds stop here, as they give no object whose m_kind could be read.
    if (c.objectKind < 0) continue;
    const RValue made = Call(c.name, {Number(c.kind)});
    ASSERT_EQ(made.Kind(), VALUE_OBJECT);
    EXPECT_EQ(made.pObj->m_kind, c.objectKind);
  }
  const RValue track = Call("sequence_track_new", {Number(18)});
  EXPECT_EQ(static_cast<CSequenceBaseTrack*>(track.pObj)->type, 18);
  // Kind 14 gives a CInstanceTrackKey, whose object index starts at -1, meaning no object yet.
  const RValue key = Call("sequence_keyframedata_new", {Number(14)});
  EXPECT_EQ(static_cast<CInstanceTrackKey*>(key.pObj)->objectIndex, -1);
  // The messages say sequencetrack_new, sequencekeyframe_new and sequencekeyframedata_new, unlike
  // the script names called. The comparison is exact, so the texts must stay as they are.
  EXPECT_EQ(Error("sequence_track_new", {}), "sequencetrack_new() - requires a type parameter");
  EXPECT_EQ(Error("sequence_keyframe_new", {}), "sequencekeyframe_new() - requires a type parameter");
  EXPECT_EQ(Error("sequence_keyframedata_new", {}), "sequencekeyframedata_new() - requires a type parameter");
}

TEST_F(SequenceBuiltins, GetObjectsListsTheInstanceTracksObjects) {
  CSequence* plain = g_SequenceManager.GetNewSequence();
  CSequence* with = g_SequenceManager.GetNewSequence();
  // Object 4 appears twice on purpose: the result must hold 4 and 2, without the repeat and in
  // order of first use.
  AddInstanceTrack(with, {4, 2, 4});
  // A valid sequence without instance tracks gives an empty array, as opposed to the -1 of an
  // invalid one.
  const RValue none = Call("sequence_get_objects", {Object(plain)});
  ASSERT_EQ(none.Kind(), VALUE_ARRAY);
  EXPECT_EQ(none.pRefArray->m_length, 0);
  const RValue some = Call("sequence_get_objects", {Number(with->id)});
  ASSERT_EQ(some.Kind(), VALUE_ARRAY);
  ASSERT_EQ(some.pRefArray->m_length, 2);
  for (int i = 0; i < 2; ++i) {
    const RValue& element = some.pRefArray->m_Array[i];
    // Elements are typed object references, so kind, type and index are checked separately.
    ASSERT_EQ(element.Kind(), VALUE_REF);
    EXPECT_EQ(RefTypeOf(element.v64), uint32_t(REFTYPE_OBJECT));
    EXPECT_EQ(RefIndexOf(element.v64), i == 0 ? 4 : 2);
  }
  // An invalid sequence leaves -1 quietly.
  EXPECT_EQ(Error("sequence_get_objects", {Str("nothing")}), "");
  EXPECT_EQ(Call("sequence_get_objects", {Str("nothing")}).val, -1);
  EXPECT_EQ(Error("sequence_get_objects", {}), "sequence_get_objects() - wrong number of arguments");
}

TEST_F(SequenceBuiltins, OverrideObjectRefusesWhatIsNoSequenceInstance) {
  CSequence* sequence = g_SequenceManager.GetNewSequence();
  // A sequence is a struct too, but not an instance of one, so it is refused just like the plain
  // number below.
  EXPECT_EQ(Error("sequence_instance_override_object", {Object(sequence), Number(0), Number(0)}),
            "sequence_instance_override_object() - specified sequence instance is not valid");
  EXPECT_EQ(Error("sequence_instance_override_object", {Number(0), Number(0), Number(0)}),
            "sequence_instance_override_object() - specified sequence instance is not valid");
  // The same Number(0) now draws the argument count error, so the count is checked before the
  // value.
  EXPECT_EQ(Error("sequence_instance_override_object", {Number(0)}),
            "sequence_instance_override_object() - wrong number of arguments");
  // An instance whose sequence is gone: nothing happens.
  CSequenceInstance* orphan = g_SequenceManager.GetNewInstance();
  // The table holds a single sequence here, so 99 matches none.
  orphan->sequence = 99;
  EXPECT_EQ(Error("sequence_instance_override_object", {Object(orphan), Number(0), Number(0)}), "");
  // The early way out must leave nothing behind on the sequence stack.
  EXPECT_EQ(g_SeqStack.count, 0);
}

}  // namespace
