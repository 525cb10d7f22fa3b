// Sequence elements for scripts: creation and its errors, the element and
// instance setters and getters with their change-mask bits and clamps,
// playback, and whether a sequence plays in the room.
#include <cmath>
#include <limits>

#include "Files/Base/GameTimer.h"
#include "Files/Code/MethodValues.h"
#include "Files/Function/Resource/SequenceBuiltins.h"
#include "Files/Room/RoomSeams.h"
#include "Files/Sequence/KeyframeStore.h"
#include "Files/Sequence/ParameterTrack.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequenceLoad.h"
#include "Files/Sequence/SequenceManager.h"
#include "Files/Sequence/SequenceTrackKinds.h"
#include "Files/Sequence/TrackEval.h"
#include "Files/Sequence/TrackKeys.h"
#include "Files/SequenceRoom/SequenceRoom.h"
#include "tests/Files/Function/Layer/LayerBuiltinsTestSupport.h"

namespace layer_builtins_test {
namespace {

using Ops = CLayerManager;

// Filled in call order by the three event routines below. SetUp clears it before it creates the
// fixture's element, so every test starts with that element's create event already logged.
std::vector<std::string> g_events;

// The event's self arrives typed as CInstance, so it is viewed as the common object base to read
// its kind. Anything but a sequence instance, null included, is logged as "other".
void F_TestSeqEvent(RValue& result, CInstance* self, CInstance*, int, RValue*) {
  auto* instance = reinterpret_cast<QJObjectBase*>(self);
  g_events.push_back(instance != nullptr && instance->m_kind == OBJECT_KIND_SEQUENCE_INSTANCE ? "instance"
                                                                                              : "other");
  RValue_SetReal(&result, 0);
}
void F_TestSeqDestroy(RValue& result, CInstance*, CInstance*, int, RValue*) {
  g_events.push_back("destroy");
  RValue_SetReal(&result, 0);
}
void F_TestSeqCleanUp(RValue& result, CInstance*, CInstance*, int, RValue*) {
  g_events.push_back("clean_up");
  RValue_SetReal(&result, 0);
}

// Gives each test one sequence of length 60 with three logged events, one element playing it and
// one sprite element as the wrong kind. SetUp registers the event routines and pairs them with the
// sequence before the element is created, because creation already runs the create event.
class LayerSequenceTest : public LayerBuiltinsTest {
 protected:
  void SetUp() override {
    LayerBuiltinsTest::SetUp();
    // The tests name sequences by literal id: the fixture's is 0 and the next one made is 1. That
    // holds only if numbering starts again for each test.
    SequenceBase_ResetCounters();
    g_SequenceManager.Clean();
    SequenceRoom_Init();
    F_Method_ClearCache();
    Function_Add("test_seq_create", F_TestSeqEvent, 0, false);
    Function_Add("test_seq_destroy", F_TestSeqDestroy, 0, false);
    Function_Add("test_seq_clean_up", F_TestSeqCleanUp, 0, false);
    g_events.clear();
    m_sequence = g_SequenceManager.GetNewSequence();
    m_sequence->name = "seq_demo";
    m_sequence->length = 60;
    for (auto [event, name] :
         {std::pair{0, "test_seq_create"}, {1, "test_seq_destroy"}, {2, "test_seq_clean_up"}})
      m_sequence->AddEventToFunctionPair(event, name);
    Sequence_Prepare();
    m_layer = Ops::AddLayer(Room(), 0, "l");
    m_element = Real("layer_sequence_create", {Str("l"), Number(10), Number(20), Number(m_sequence->id)});
    m_spriteElement = Ops::AddNewElement(Room(), m_layer, Ops::GetNewSpriteElement(), false);
  }
  void TearDown() override {
    // The instances go before the room: their clean-up calls no built-in.
    g_SequenceManager.Clean();
    SequenceInstance_SetSeams({});
    Room_SetSeams(nullptr);
    F_Method_ClearCache();
    LayerBuiltinsTest::TearDown();
    SweepUnreachableForTest();
    g_SequenceManager.trackMap.Reset();
  }
  // The cast is unchecked: an unknown id gives null, but the id of another kind of element would
  // give a pointer of the wrong type.
  CLayerSequenceElement* Element(int id) {
    return static_cast<CLayerSequenceElement*>(Ops::GetElementFromID(Room(), id));
  }
  // The element holds only an index, which the manager turns into the instance. The element itself
  // must exist, as its pointer is used without a test.
  CSequenceInstance* Instance(int id) {
    return g_SequenceManager.GetInstanceFromID(Element(id)->m_instanceIndex);
  }

  CSequence* m_sequence = nullptr;
  CLayer* m_layer = nullptr;
  int m_element = -1;
  int m_spriteElement = -1;
};

TEST_F(LayerSequenceTest, CreateMakesAnInstanceThatRunsTheCreateEventOnItself) {
  CLayerSequenceElement* element = Element(m_element);
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->m_x, 10);
  EXPECT_EQ(element->m_y, 20);
  EXPECT_EQ(element->m_sequenceIndex, m_sequence->id);
  ASSERT_NE(Instance(m_element), nullptr);
  EXPECT_EQ(Instance(m_element)->sequence, m_sequence->id);
  // One entry shows that the event ran once, and its text that self was the sequence instance.
  EXPECT_EQ(g_events, std::vector<std::string>{"instance"});
  EXPECT_EQ(Real("layer_sequence_get_length", {Number(m_element)}), 60);
  const RValue& instance = Call("layer_sequence_get_instance", {Number(m_element)});
  ASSERT_EQ(instance.Kind(), VALUE_OBJECT);
  EXPECT_EQ(instance.pObj, Instance(m_element));
  const RValue& sequence = Call("layer_sequence_get_sequence", {Number(m_element)});
  ASSERT_EQ(sequence.Kind(), VALUE_OBJECT);
  EXPECT_EQ(sequence.pObj, m_sequence);
  // By name and by the sequence object too.
  EXPECT_GE(Real("layer_sequence_create", {Str("l"), Number(0), Number(0), Str("seq_demo")}), 0);
  EXPECT_GE(Real("layer_sequence_create", {Str("l"), Number(0), Number(0), sequence}), 0);
}

TEST_F(LayerSequenceTest, CreateErrors) {
  EXPECT_EQ(ErrorOf("layer_sequence_create", {Str("nope"), Number(0), Number(0), Number(0)}),
            "layer_sequence_create() - could not find specified layer in current room");
  EXPECT_EQ(ErrorOf("layer_sequence_create", {Str("l"), Number(0), Number(0), Str("missing")}),
            "layer_sequence_create() - couldn't find specified sequence\n");
  EXPECT_EQ(ErrorOf("layer_sequence_create", {Str("l"), Number(0), Number(0)}),
            "layer_sequence_create() - wrong number of arguments");
  // A position that is no number is refused before an element is taken
  // (the sanitizer's leak check sees one taken and lost).
  const int before = Ops::m_CurrentElementID;
  EXPECT_NE(ErrorOf("layer_sequence_create", {Str("l"), Undefined(), Number(0), Number(0)}), "");
  // An unchanged counter shows that the refused call handed out no element id.
  EXPECT_EQ(Ops::m_CurrentElementID, before);
  // Makes sequence 1 and frees it at once, so the id was valid before. A freed id must give the
  // same error as an unknown name.
  g_SequenceManager.GetNewSequence();
  g_SequenceManager.FreeSequence(g_SequenceManager.GetSequenceFromID(1));
  EXPECT_EQ(ErrorOf("layer_sequence_create", {Str("l"), Number(0), Number(0), Number(1)}),
            "layer_sequence_create() - couldn't find specified sequence\n");
}

// The target room is not the running one, so the element is stored there but nothing starts
// playing: no instance is made and no create event runs.
TEST_F(LayerSequenceTest, AnElementCreatedInAnotherRoomHasNoInstanceYet) {
  const int other = Template();
  Call("layer_set_target_room", {Number(other)});
  CLayer* layer = Ops::AddLayer(Room_Data(other), 0, "there");
  ASSERT_NE(layer, nullptr);
  const double id = Real("layer_sequence_create", {Str("there"), Number(0), Number(0), Number(0)});
  EXPECT_GE(id, 0);
  // The element exists, as its id shows; -1 here means that it has no instance.
  EXPECT_EQ(Real("layer_sequence_get_instance", {Number(id)}), -1);
  EXPECT_EQ(g_events, std::vector<std::string>{"instance"});  // only the fixture's element
}

TEST_F(LayerSequenceTest, SettersMarkTheChangeMaskAndGettersReadBack) {
  struct Case {
    const char* setter;
    const char* getter;
    double value;
    // The whole mask expected after the setter, or 0 for a setter that marks nothing. Both
    // coordinates share one bit and both scales another, while the speed scale marks none.
    uint64_t bit;
  };
  const Case cases[] = {
      {"layer_sequence_x", "layer_sequence_get_x", 5.5, 0x4000},
      {"layer_sequence_y", "layer_sequence_get_y", -3, 0x4000},
      {"layer_sequence_angle", "layer_sequence_get_angle", 90, 0x100},
      {"layer_sequence_xscale", "layer_sequence_get_xscale", 2, 0x8000},
      {"layer_sequence_yscale", "layer_sequence_get_yscale", 0.5, 0x8000},
      {"layer_sequence_headpos", "layer_sequence_get_headpos", 12, uint64_t(1) << 48},
      {"layer_sequence_speedscale", "layer_sequence_get_speedscale", -2, 0},
  };
  for (const Case& c : cases) {
    // Cleared before each setter, so the comparison sees the bits of this call alone and not those
    // of creation or of the case before.
    Element(m_element)->m_dirtyflags = 0;
    // These setters answer -1 on success too, so a script cannot tell from the answer whether the
    // value was taken.
    EXPECT_EQ(Real(c.setter, {Number(m_element), Number(c.value)}), -1) << c.setter;
    EXPECT_EQ(Element(m_element)->m_dirtyflags, c.bit) << c.setter;
    EXPECT_EQ(Real(c.getter, {Number(m_element)}), c.value) << c.getter;
  }
}

// The cases run on one instance and build on each other: the head position left by the first loop
// is used by the check after it, and each direction starts from the one before.
TEST_F(LayerSequenceTest, HeadPositionDirectionAndPlayback) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double position;
    double expected;
  };
  // The position is clamped to the range from 0 to the length of 60: -5 gives 0, 10000 gives 60,
  // and 30.5 keeps its fraction. NaN gives 0 rather than passing through the comparisons.
  for (const Case& c : {Case{-5, 0}, Case{10000, 60}, Case{nan, 0}, Case{30.5, 30.5}}) {
    Call("layer_sequence_headpos", {Number(m_element), Number(c.position)});
    EXPECT_EQ(Instance(m_element)->headPosition, c.expected) << c.position;
    // The previous position is moved along with the head and does not keep the old place.
    EXPECT_EQ(Instance(m_element)->lastHeadPosition, c.expected) << c.position;
  }
  // The last case left the head at 30.5, so with a cleared mask the same value must leave every
  // bit unset.
  Element(m_element)->m_dirtyflags = 0;
  Call("layer_sequence_headpos", {Number(m_element), Number(30.5)});
  EXPECT_EQ(Element(m_element)->m_dirtyflags, 0u) << "the same position again changes nothing";

  struct Direction {
    double given;
    float expected;
  };
  Instance(m_element)->headDirection = 1;
  // Only the sign counts, and zero keeps the current direction. From 1, a 0 leaves 1, -0.1 gives
  // -1, the next 0 leaves -1, and 3 gives 1.
  for (const Direction& d : {Direction{0, 1}, Direction{-0.1, -1}, Direction{0, -1}, Direction{3, 1}}) {
    Call("layer_sequence_headdir", {Number(m_element), Number(d.given)});
    EXPECT_EQ(Instance(m_element)->headDirection, d.expected) << d.given;
  }

  CSequenceInstance* instance = Instance(m_element);
  Call("layer_sequence_pause", {Number(m_element)});
  EXPECT_EQ(Real("layer_sequence_is_paused", {Number(m_element)}), 1);
  // Puts the instance in the state of a finished forward run, with the head at the length. Play
  // must then clear the flag and rewind to 0.
  instance->finished = true;
  instance->headPosition = 60;
  Call("layer_sequence_play", {Number(m_element)});
  EXPECT_EQ(Real("layer_sequence_is_paused", {Number(m_element)}), 0);
  EXPECT_EQ(Real("layer_sequence_is_finished", {Number(m_element)}), 0);
  EXPECT_EQ(instance->headPosition, 0);
  instance->finished = true;
  instance->headDirection = -1;
  Call("layer_sequence_play", {Number(m_element)});
  // Played backwards, a finished sequence restarts at the length minus one: 60 - 1 = 59.
  EXPECT_EQ(instance->headPosition, 59);
  EXPECT_EQ(instance->lastHeadPosition, 59);
  // The play before cleared the finished flag, so this one must leave the head where it is.
  instance->headPosition = 20;
  Call("layer_sequence_play", {Number(m_element)});  // not finished: only resumes
  EXPECT_EQ(instance->headPosition, 20);
}

// A missing element and one of another kind give the same answer. The direction getter answers 1,
// which is also a real direction, while the others here answer -1.
TEST_F(LayerSequenceTest, MissingElementsGiveTheInitialValues) {
  struct Case {
    const char* name;
    double id;
    double expected;
  };
  const double sprite = m_spriteElement;
  const Case cases[] = {
      {"layer_sequence_get_headdir", 999, 1},      {"layer_sequence_is_paused", 999, -1},
      {"layer_sequence_is_finished", 999, -1},     {"layer_sequence_get_headpos", 999, -1},
      {"layer_sequence_get_speedscale", 999, -1},  {"layer_sequence_get_length", 999, -1},
      {"layer_sequence_get_x", 999, -1},           {"layer_sequence_get_sequence", 999, -1},
      {"layer_sequence_get_instance", sprite, -1}, {"layer_sequence_get_headdir", sprite, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(Real(c.name, {Number(c.id)}), c.expected) << c.name;
  // Drops what was printed so far, so the next two checks see only the lines of their own calls.
  m_lines.lines.clear();
  Call("layer_sequence_headpos", {Number(sprite), Number(5)});
  EXPECT_TRUE(m_lines.lines.empty()) << "the playback setters are silent";
  Call("layer_sequence_x", {Number(sprite), Number(5)});
  // Unlike the playback setter above, the position setter reports the wrong kind, and with exactly
  // one line.
  EXPECT_EQ(m_lines.lines,
            std::vector<std::string>{"layer_sequence_x() - invalid sequence element specified"});
  // An undefined id is answered with 0 and raises no error, even though the layer exists.
  EXPECT_EQ(Real("layer_sequence_exists", {Str("l"), Undefined()}), 0);
  EXPECT_EQ(Real("layer_sequence_exists", {Str("l"), Number(m_element)}), 1);
  EXPECT_EQ(Real("layer_sequence_exists", {Str("l"), Number(sprite)}), 0);
  EXPECT_EQ(Real("layer_sequence_exists", {Str("nope"), Number(m_element)}), 0);
}

// Two elements play sequence 0, so the existence check must stay true after the first is destroyed
// and turn false only after the second.
TEST_F(LayerSequenceTest, DestroyRunsDestroyThenCleanUpAndTheRoomForgetsTheSequence) {
  const double second = Real("layer_sequence_create", {Str("l"), Number(0), Number(0), Number(0)});
  const RValue& plays = Call("sequence_instance_exists", {Number(0)});
  EXPECT_EQ(plays.Kind(), VALUE_BOOL);
  EXPECT_TRUE(plays.val != 0);
  // Removes the create events of both elements, leaving only what destruction logs.
  g_events.clear();
  Call("layer_sequence_destroy", {Number(m_element)});
  EXPECT_EQ(g_events, (std::vector<std::string>{"destroy", "clean_up"}));
  EXPECT_EQ(Ops::GetElementFromID(Room(), m_element), nullptr);
  EXPECT_TRUE(Call("sequence_instance_exists", {Number(0)}).val != 0);
  Call("layer_sequence_destroy", {Number(second)});
  EXPECT_FALSE(Call("sequence_instance_exists", {Number(0)}).val != 0);
  // Destroying an element must also release its instance; a count above zero would mean that one
  // outlived its element.
  EXPECT_EQ(g_SequenceManager.numInstances, 0);
}

// The replacement takes the path of the object's key: the existing instance
// is driven (placed by the position track from the element) from the next
// update on, and the sequence does not own it.
TEST_F(LayerSequenceTest, OverrideObjectDrivesAnExistingInstanceFromTheNextStep) {
  InitSequenceFunctions();
  // The head moves, so the tracks are evaluated again.
  struct FrameRate {
    // The destructor puts the rate back to 0 even when a failed ASSERT leaves the test early, so
    // later tests do not inherit a running clock.
    FrameRate() { g_GameTimer.SetFrameRate(60); }
    ~FrameRate() { g_GameTimer.SetFrameRate(0); }
  } rate;
  CSequence* sequence = g_SequenceManager.GetNewSequence();
  sequence->length = 60;
  // Nothing made with new here is deleted by the test: keys go into their map, maps into a
  // keyframe store, the position track into this track, and this track into the sequence.
  auto* track = new CSequenceInstanceTrack();
  auto* map = new ChannelMap<CInstanceTrackKey>();
  auto* key = new CInstanceTrackKey();
  key->channel = 0;
  key->objectIndex = instance_test::kPlain;
  map->Insert(0, key);
  // The key starts at 0 and lasts 60, the sequence's full length, so the head cannot leave it
  // during the test.
  track->keyframeStore->AddKeyframeCommon(0, 60, false, false, map);
  // A position that stays at (5, 6) from the element's place.
  auto* position = new CSequenceRealTrack();
  position->builtinName = TRACK_ROLE_POSITION;
  auto* values = new ChannelMap<CRealTrackKey>();
  // Channel 0 carries x and channel 1 carries y.
  for (int c = 0; c < 2; ++c) {
    auto* value = new CRealTrackKey();
    value->channel = c;
    value->value = c == 0 ? 5.0f : 6.0f;
    values->Insert(c, value);
  }
  position->keyframeStore->AddKeyframe(0, 60, false, false, values);
  // As a child of the instance track, the position applies to the instance that track drives.
  track->AddTrack(position);
  sequence->AddTrack(track);
  const double element =
      Real("layer_sequence_create", {Str("l"), Number(30), Number(40), Number(sequence->id)});
  // Held by value, as it is passed as an argument to two later calls.
  RValue playing = Call("layer_sequence_get_instance", {Number(element)});
  ASSERT_EQ(playing.Kind(), VALUE_OBJECT);
  auto* instance = static_cast<CSequenceInstance*>(playing.pObj);
  CInstance* existing = Live(instance_test::kOther, 100050);
  // A start away from the expected place, so that both the waiting and the later move can be seen.
  existing->i_x = 1;
  existing->i_y = 2;

  EXPECT_EQ(ErrorOf("sequence_instance_override_object",
                    {playing, Ref(REFTYPE_OBJECT, instance_test::kPlain), Number(100050)}),
            "");
  // The built-in must leave the sequence stack as it found it; the same is checked again after the
  // failing call at the end.
  EXPECT_EQ(g_SeqStack.count, 0);
  ASSERT_EQ(instance->instanceInfo.size(), 1u);
  EXPECT_EQ(instance->instanceInfo.begin()->second.instanceID, 100050);
  EXPECT_FALSE(instance->instanceInfo.begin()->second.ownsInstance);
  ASSERT_EQ(instance->instanceInfo.size(), 1u);
  EXPECT_EQ(existing->i_x, 1) << "nothing moves before the next update";
  UpdateInstancesForRoom(Room());
  // The element's place plus the track's value: 30 + 5 = 35 for x and 40 + 6 = 46 for y.
  EXPECT_FLOAT_EQ(existing->i_x, 35);
  EXPECT_FLOAT_EQ(existing->i_y, 46);
  // An object outside the table is the handle reader's error, and the stack stays balanced.
  EXPECT_NE(ErrorOf("sequence_instance_override_object", {playing, Ref(REFTYPE_OBJECT, 999), Number(1)}), "");
  EXPECT_EQ(g_SeqStack.count, 0);
}

}  // namespace
}  // namespace layer_builtins_test
