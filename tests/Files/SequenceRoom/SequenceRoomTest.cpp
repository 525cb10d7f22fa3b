// Sequences in a room: the object instances instance tracks create (per
// path, on the element's layer, overridden, released), the room's sequence
// list, and the run-time side of sequence elements.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Files/Base/ByteOrder.h"
#include "Files/Base/GameTimer.h"
#include "Files/Code/Collector.h"
#include "Files/Code/EventData.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/MethodValues.h"
#include "Files/Code/RefString.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsService.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/LayerRecords.h"
#include "Files/Room/LayerSeams.h"
#include "Files/Room/RoomSeams.h"
#include "Files/Sequence/ParameterTrack.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequenceManager.h"
#include "Files/Sequence/SequenceTrackKinds.h"
#include "Files/Sequence/SequenceWalk.h"
#include "Files/Sequence/TrackEval.h"
#include "Files/SequenceRoom/SequenceRoom.h"
#include "Files/SequenceRoom/TrackUpdate.h"
#include "Files/Step/Step.h"
#include "Files/Step/StepHooks.h"
#include "tests/Files/Code/ObjectSweepForTest.h"
#include "tests/Files/GameFlow/InstanceCommandsFixture.h"
#include "tests/Files/Sprite/SpriteTestSupport.h"

namespace {

using commands_test::kChild;
using commands_test::kPlain;

int g_calls = 0;
void F_SeqRoomTestCount(RValue& result, CInstance*, CInstance*, int, RValue*) {
  ++g_calls;
  RValue_SetReal(&result, 0);
}

// Binds every method name a sequence can hold to a counting function.
void BindCountingMethods(CSequence* sequence) {
  int id = -1;
  if (!Code_Function_Find("seqroomtest_count", &id))
    Function_Add("seqroomtest_count", F_SeqRoomTestCount, 0, false);
  ASSERT_TRUE(Code_Function_Find("seqroomtest_count", &id));
  for (const char* member : {"event_step", "event_step_begin", "event_step_end", "event_async_system",
                             "event_broadcast_message", "event_create", "event_destroy", "event_clean_up"}) {
    RValue arguments[2]{};
    RValue_SetUndefined(&arguments[0]);
    arguments[1].kind = VALUE_REAL;
    arguments[1].val = id;
    RValue method{};
    F_Method(method, nullptr, nullptr, 2, arguments);
    ASSERT_TRUE(IsMethodValue(method));
    sequence->Add(member, method, MEMBER_DEFAULT);
    FREE_RValue(&method);
  }
}

std::vector<int> g_moments;
void F_SeqRoomMoment10(RValue& r, CInstance*, CInstance*, int, RValue*) {
  g_moments.push_back(10);
  RValue_SetReal(&r, 0);
}
void F_SeqRoomMoment20(RValue& r, CInstance*, CInstance*, int, RValue*) {
  g_moments.push_back(20);
  RValue_SetReal(&r, 0);
}
void F_SeqRoomMoment30(RValue& r, CInstance*, CInstance*, int, RValue*) {
  g_moments.push_back(30);
  RValue_SetReal(&r, 0);
}

// A moment keyframe at `key` whose key calls the named function (or holds
// no method when the name is null).
void AddMoment(CSequence* sequence, float key, const char* name, TRoutine routine) {
  auto* map = new ChannelMap<CMomentEventKey>();
  auto* k = new CMomentEventKey();
  k->channel = 0;
  map->Insert(0, k);
  sequence->momentKeyframes->AddKeyframeCommon(key, 0, false, false, map);
  if (name == nullptr) return;
  int id = -1;
  if (!Code_Function_Find(name, &id)) Function_Add(name, routine, 0, false);
  ASSERT_TRUE(Code_Function_Find(name, &id));
  RValue arguments[2]{};
  RValue_SetUndefined(&arguments[0]);
  arguments[1].kind = VALUE_REAL;
  arguments[1].val = id;
  RValue method{};
  F_Method(method, nullptr, nullptr, 2, arguments);
  k->Add("event", method, MEMBER_DEFAULT);
  FREE_RValue(&method);
}

class SequenceRoomTest : public commands_test::CommandsGame {
 protected:
  void SetUp() override {
    CommandsGame::SetUp();
    SequenceBase_ResetCounters();
    g_SequenceManager.Clean();
    CLayerManager::Init();
    SequenceRoom_Init();
    m_layer = CLayerManager::AddLayer(m_room.get(), 100, "l");
  }
  void TearDown() override {
    g_SequenceManager.Clean();
    CLayerManager::CleanRoomLayers(m_room.get());
    Layer_SetSeams(nullptr);
    Room_SetSeams(nullptr);
    SequenceInstance_SetSeams({});
    CLayerManager::Close();
    CommandsGame::TearDown();
    g_SequenceManager.trackMap.Reset();
  }

  // A sequence with an instance track of one keyframe per object index.
  static CSequence* WithInstances(std::vector<int> objects) {
    CSequence* sequence = g_SequenceManager.GetNewSequence();
    auto* track = new CSequenceInstanceTrack();
    float key = 0;
    for (int object : objects) {
      auto* map = new ChannelMap<CInstanceTrackKey>();
      auto* k = new CInstanceTrackKey();
      k->channel = 0;
      k->objectIndex = object;
      map->Insert(0, k);
      track->keyframeStore->AddKeyframeCommon(key, 1, false, false, map);
      key += 10;
    }
    sequence->AddTrack(track);
    return sequence;
  }
  // A sequence track whose one keyframe names the sequences, one key each.
  static void AddSubSequences(CSequence* into, std::vector<int> ids) {
    auto* track = new CSequenceSequenceTrack();
    auto* map = new ChannelMap<CSequenceTrackKey>();
    int channel = 0;
    for (int id : ids) {
      auto* k = new CSequenceTrackKey();
      k->channel = channel;
      k->sequenceIndex = id;
      map->Insert(channel++, k);
    }
    track->keyframeStore->AddKeyframeCommon(0, 1, false, false, map);
    into->AddTrack(track);
  }
  void SetUpInstances(CSequenceInstance* instance, int filter = -1, int replacement = -1, int layer = -2) {
    CSequence* sequence = g_SequenceManager.GetSequenceFromID(instance->sequence);
    SeqStackPush onSequence(sequence);
    SequenceInstance_SetupInstances(instance, sequence->lastTrack, filter, replacement,
                                    layer == -2 ? m_layer->m_id : layer);
    EXPECT_EQ(g_SeqStack.count, 1);
  }
  CSequenceInstance* Playing(CSequence* sequence) {
    CSequenceInstance* instance = g_SequenceManager.GetNewInstance();
    instance->sequence = sequence->id;
    return instance;
  }
  std::vector<CInstance*> Alive() {
    std::vector<CInstance*> list;
    for (CInstance* i = m_room->m_Active.first(); i != nullptr; i = i->m_pRoomNext)
      if (!i->Is(INSTANCE_MARKED)) list.push_back(i);
    return list;
  }

  CLayer* m_layer = nullptr;
};

TEST_F(SequenceRoomTest, EveryKeyframeOfAnInstanceTrackMakesOneInstanceOnTheLayerOnce) {
  CSequenceInstance* playing = Playing(WithInstances({kPlain, kPlain, kChild}));
  SetUpInstances(playing);
  std::vector<CInstance*> made = Alive();
  ASSERT_EQ(made.size(), 3u);
  for (CInstance* i : made) {
    EXPECT_EQ(i->i_x, 0);
    EXPECT_EQ(i->i_y, 0);
    EXPECT_EQ(i->i_layer, m_layer->m_id);
    EXPECT_EQ(i->m_pSequenceInstance, playing);
  }
  EXPECT_EQ(playing->instanceInfo.size(), 3u);
  SetUpInstances(playing);
  EXPECT_EQ(Alive().size(), 3u) << "a path keeps its instance";
  // Without a layer, at depth 0.
  CSequenceInstance* deep = Playing(g_SequenceManager.GetSequenceFromID(0));
  SetUpInstances(deep, -1, -1, -1);
  EXPECT_EQ(Alive().size(), 6u);
  EXPECT_EQ(Alive().back()->i_depth, 0);
}

TEST_F(SequenceRoomTest, PathsSeparateElementsAndKeysAndASelfContainingSequenceEnds) {
  CSequence* inner = WithInstances({kPlain});
  CSequence* outer = WithInstances({kPlain});
  AddSubSequences(outer, {inner->id, inner->id, outer->id, 77});
  CSequenceInstance* a = Playing(outer);
  CSequenceInstance* b = Playing(outer);
  SetUpInstances(a);
  // Its own key, the inner sequence under two keys; itself and a missing
  // sequence are not entered.
  EXPECT_EQ(a->instanceInfo.size(), 3u);
  SetUpInstances(b);
  EXPECT_EQ(b->instanceInfo.size(), 3u);
  EXPECT_EQ(Alive().size(), 6u);
  EXPECT_EQ(outer->GetObjectIDs(), std::vector<int32_t>{kPlain});
}

TEST_F(SequenceRoomTest, OverridingWithAnInstanceDestroysTheOwnedOneAndKeepsTheGivenOne) {
  CSequenceInstance* playing = Playing(WithInstances({kChild}));
  SetUpInstances(playing);
  ASSERT_EQ(Alive().size(), 1u);
  CInstance* owned = Alive()[0];
  CInstance* given = Add(kPlain, 5, 5);
  ASSERT_GE(given->i_id, 10000);
  SetUpInstances(playing, -3, given->i_id);
  EXPECT_TRUE(owned->Is(INSTANCE_MARKED));
  ASSERT_EQ(playing->instanceInfo.size(), 1u);
  const CSeqTrackInstanceInfo& info = playing->instanceInfo.begin()->second;
  EXPECT_EQ(info.instanceID, given->i_id);
  EXPECT_FALSE(info.ownsInstance);
  SequenceInstance_SetInstanceInSequenceStatus(playing, true);
  EXPECT_TRUE(given->Is(INSTANCE_IN_SEQUENCE));
  g_SequenceManager.FreeInstance(playing);
  EXPECT_FALSE(given->Is(INSTANCE_MARKED));
  EXPECT_FALSE(given->Is(INSTANCE_IN_SEQUENCE));
  EXPECT_EQ(given->m_pSequenceInstance, nullptr);
}

TEST_F(SequenceRoomTest, AnObjectOverrideAfterSetUpCreatesNothingAndFreeDestroysOwnedInstances) {
  CSequenceInstance* playing = Playing(WithInstances({kChild, kPlain}));
  SetUpInstances(playing);
  ASSERT_EQ(Alive().size(), 2u);
  SetUpInstances(playing, kChild, kPlain);  // override mode for kChild's keys
  std::vector<CInstance*> alive = Alive();
  ASSERT_EQ(alive.size(), 1u);
  EXPECT_EQ(alive[0]->i_objindex, kPlain);
  // A later set-up (not an override: no key is of kWall) makes the
  // replacement in the overridden path.
  SetUpInstances(playing, commands_test::kWall, kPlain);
  alive = Alive();
  ASSERT_EQ(alive.size(), 2u);
  EXPECT_EQ(alive[1]->i_objindex, kPlain);
  g_SequenceManager.FreeInstance(playing);
  EXPECT_TRUE(Alive().empty());
  EXPECT_EQ(g_SequenceManager.numInstances, 0);
}

TEST_F(SequenceRoomTest, AFailedCreationLeavesNoEntryAndTheStackBalanced) {
  CSequenceInstance* playing = Playing(WithInstances({42}));
  EXPECT_EQ(commands_test::ErrorOf([&] { SetUpInstances(playing); }),
            "Creating instance for non-existing object: 42");
  EXPECT_EQ(g_SeqStack.count, 0);  // every push of the walk and the test's own undone
  EXPECT_TRUE(playing->instanceInfo.empty());
}

TEST_F(SequenceRoomTest, TheRoomsSequenceListMakesASequenceLayer) {
  WithInstances({});
  WithInstances({});
  WithInstances({});
  g_SequenceManager.FreeSequence(g_SequenceManager.GetSequenceFromID(1));
  // Ids 0 and 2 name sequences (2 lies past the count of 2 occupied slots);
  // 1 is free, -1 and 9 name nothing.
  std::vector<uint8_t> list(4 * 6);
  const int32_t words[] = {5, 0, 1, 2, -1, 9};
  for (size_t i = 0; i < 6; ++i) WriteU32LE(list.data() + 4 * i, uint32_t(words[i]));
  Wad_SetImage(list.data(), uint32_t(list.size()));
  BuildRoomSequences(m_room.get(), list.data());
  CLayer* layer = CLayerManager::GetLayerFromName(m_room.get(), "Sequence");
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->m_depth, 0);
  EXPECT_TRUE(layer->m_dynamic);
  EXPECT_GE(CLayerManager::m_LayerIDWatermark, layer->m_id);
  std::vector<int> sequences;
  for (CLayerElementBase* e = layer->m_elements.m_pFirst; e != nullptr; e = e->m_pNext) {
    ASSERT_EQ(e->m_type, eLayerElementType_Sequence);
    auto* element = static_cast<CLayerSequenceElement*>(e);
    EXPECT_EQ(element->m_x, 0);
    EXPECT_EQ(element->m_y, 0);
    EXPECT_EQ(element->m_instanceIndex, -1);
    EXPECT_FALSE(element->m_bRuntimeDataInitialised);
    sequences.push_back(element->m_sequenceIndex);
  }
  std::sort(sequences.begin(), sequences.end());
  EXPECT_EQ(sequences, (std::vector<int>{0, 2}));
  // A list that runs past the file, and an empty one, make no layer.
  CRoom other;
  WriteU32LE(list.data(), 50);
  BuildRoomSequences(&other, list.data());
  WriteU32LE(list.data(), 0);
  BuildRoomSequences(&other, list.data());
  EXPECT_EQ(CLayerManager::GetLayerFromName(&other, "Sequence"), nullptr);
  CLayerManager::CleanRoomLayers(&other);
  Wad_SetImage(m_image.data(), uint32_t(m_image.size()));
}

TEST_F(SequenceRoomTest, ElementRuntimeDataMakesAndFreesTheInstance) {
  CSequence* sequence = WithInstances({kPlain});
  CLayerSequenceElement* element = CLayerManager::GetNewSequenceElement();
  element->m_sequenceIndex = sequence->id;
  element->m_playbackSpeed = 2;
  element->m_headPosition = 7;
  const int id = CLayerManager::AddNewElement(m_room.get(), m_layer, element, true);
  ASSERT_TRUE(element->m_bRuntimeDataInitialised);
  CSequenceInstance* instance = g_SequenceManager.GetInstanceFromID(element->m_instanceIndex);
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance->sequence, sequence->id);
  EXPECT_EQ(instance->speedScale, 2);
  EXPECT_EQ(instance->headPosition, 7);
  EXPECT_EQ(m_room->m_SequenceInstances.Find(id), 0);
  SetUpInstances(instance);
  ASSERT_EQ(Alive().size(), 1u);
  CLayerManager::RemoveElement(m_room.get(), id, true, false);
  EXPECT_EQ(g_SequenceManager.numInstances, 0);
  EXPECT_EQ(m_room->m_SequenceInstances.Find(id), -1);
  EXPECT_TRUE(Alive().empty()) << "the owned instance goes with the sequence instance";
}

// "elementID" of an instance: the cached id while its element still shows
// the instance, else a search of the room that refills the cache, and -1
// with no element (or no room).
TEST_F(SequenceRoomTest, AnInstancesElementIsCachedAndFoundAgainWhenStale) {
  CSequence* sequence = g_SequenceManager.GetNewSequence();
  CLayerSequenceElement* element = CLayerManager::GetNewSequenceElement();
  element->m_sequenceIndex = sequence->id;
  const int id = CLayerManager::AddNewElement(m_room.get(), m_layer, element, true);
  CSequenceInstance* instance = g_SequenceManager.GetInstanceFromID(element->m_instanceIndex);
  ASSERT_NE(instance, nullptr);
  const SequenceInstanceSeams& seams = SequenceInstance_Seams();
  ASSERT_NE(seams.findElement, nullptr);
  EXPECT_EQ(seams.findElement(instance), id);
  EXPECT_EQ(seams.findElement(instance), id);
  instance->elementID = id + 50;  // names no element
  EXPECT_EQ(seams.findElement(instance), id);
  EXPECT_EQ(instance->elementID, id);
  CSequenceInstance* loose = g_SequenceManager.GetNewInstance();
  loose->elementID = id;  // another instance's element
  EXPECT_EQ(seams.findElement(loose), -1);
  EXPECT_EQ(loose->elementID, -1);
  CRoom* room = Run_Room;
  Run_Room = nullptr;
  EXPECT_EQ(seams.findElement(instance), -1);
  Run_Room = room;
}

// A play-once sequence of 2 frames at 30 frames a second in a 60-fps game.
TEST_F(SequenceRoomTest, StepsAdvanceTheHeadSetUpOnceAndFinishAPlayOnceInstance) {
  g_GameTimer.SetFrameRate(60);
  CSequence* sequence = WithInstances({kPlain});
  sequence->length = 2;
  CLayerSequenceElement* element = CLayerManager::GetNewSequenceElement();
  element->m_sequenceIndex = sequence->id;
  CLayerManager::AddNewElement(m_room.get(), m_layer, element, true);
  CSequenceInstance* instance = g_SequenceManager.GetInstanceFromID(element->m_instanceIndex);
  ASSERT_NE(instance, nullptr);

  EvaluateLayerSequenceElement(element, true);
  EXPECT_FALSE(instance->instancesSetUp) << "drawing an unchanged element does nothing";

  const struct {
    float head;
    bool finished;
  } steps[] = {{0.5f, false}, {1.0f, false}, {1.5f, false}, {2.0f, true}, {2.0f, true}};
  for (const auto& want : steps) {
    UpdateInstancesForRoom(m_room.get());
    if (instance->headPosition == 0.5f) {
      ASSERT_EQ(Alive().size(), 1u) << "the first step sets the instances up";
      SequenceInstance_SetInstanceInSequenceStatus(instance, true);
    }
    EXPECT_FLOAT_EQ(instance->headPosition, want.head);
    EXPECT_EQ(instance->finished, want.finished);
    EXPECT_EQ(g_SeqStack.count, 0);
  }
  EXPECT_EQ(Alive().size(), 1u) << "set up once";
  EXPECT_FALSE(Alive()[0]->i_flags & INSTANCE_IN_SEQUENCE) << "the end releases the driven instances";

  // A script puts the head back: evaluated without moving, no longer finished,
  // and it plays on from the next step.
  instance->headPosition = 1;
  element->m_dirtyflags = 1u << 14;
  EvaluateLayerSequenceElement(element, true);
  EXPECT_FLOAT_EQ(instance->headPosition, 1);
  EXPECT_FALSE(instance->finished);
  EXPECT_EQ(element->m_dirtyflags, 0u);
  UpdateInstancesForRoom(m_room.get());
  EXPECT_FLOAT_EQ(instance->headPosition, 1.5f);

  // Paused (and set up): only a change mask evaluates, still without moving.
  instance->paused = true;
  UpdateInstancesForRoom(m_room.get());
  EXPECT_FLOAT_EQ(instance->headPosition, 1.5f);
  g_GameTimer.SetFrameRate(0);
}

// The step's sequence entries: begin, step and end methods of running
// instances only.
TEST_F(SequenceRoomTest, TheStepEntriesAdvanceRunningInstances) {
  g_GameTimer.SetFrameRate(60);
  Step_ResetHooks();
  SequenceRoom_Init();
  ASSERT_NE(Step_Hooks().effectsAndSequencesStep, nullptr);
  ASSERT_NE(Step_Hooks().sequencesBeginStep, nullptr);
  ASSERT_NE(Step_Hooks().sequencesEndStep, nullptr);
  CSequence* sequence = WithInstances({kPlain});
  sequence->length = 10;
  sequence->loopmode = 1;
  CLayerSequenceElement* element = CLayerManager::GetNewSequenceElement();
  element->m_sequenceIndex = sequence->id;
  CLayerManager::AddNewElement(m_room.get(), m_layer, element, true);
  CSequenceInstance* instance = g_SequenceManager.GetInstanceFromID(element->m_instanceIndex);
  CRoom* saved = Run_Room;
  Run_Room = m_room.get();
  for (int i = 0; i < 21; ++i) {
    Step_Hooks().sequencesBeginStep();
    Step_Hooks().effectsAndSequencesStep();
    Step_Hooks().sequencesEndStep();
  }
  Run_Room = saved;
  EXPECT_FLOAT_EQ(instance->headPosition, 0.5f) << "10.5 of a 10-frame loop";
  EXPECT_FALSE(instance->finished);
  Step_ResetHooks();
  g_GameTimer.SetFrameRate(0);
}

// Which (type, subtype) pairs reach a sequence's methods, and that paused
// and finished instances get none of them but still their own events.
TEST_F(SequenceRoomTest, InstanceEventsReachOnlyRunningInstancesByTypeAndSubtype) {
  CSequence* sequence = WithInstances({});
  BindCountingMethods(sequence);
  CLayerSequenceElement* element = CLayerManager::GetNewSequenceElement();
  element->m_sequenceIndex = sequence->id;
  g_calls = 0;
  CLayerManager::AddNewElement(m_room.get(), m_layer, element, true);
  EXPECT_EQ(g_calls, 1) << "event_create";
  CSequenceInstance* instance = g_SequenceManager.GetInstanceFromID(element->m_instanceIndex);
  ASSERT_NE(instance, nullptr);
  const struct {
    int type, subtype;
    bool paused, finished;
    int calls;
  } cases[] = {
      {3, 0, false, false, 1},  {3, 1, false, false, 1},  {3, 2, false, false, 1},  {3, 3, false, false, 0},
      {7, 74, false, false, 0}, {7, 75, false, false, 1}, {7, 76, false, false, 1}, {7, 77, false, false, 0},
      {0, 0, false, false, 0},  {3, 0, true, false, 0},   {3, 0, false, true, 0},   {7, 76, true, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << "/" << c.subtype << " paused " << c.paused << " finished "
                                    << c.finished);
    instance->paused = c.paused;
    instance->finished = c.finished;
    g_calls = 0;
    PerformInstanceEvents(m_room.get(), c.type, c.subtype);
    EXPECT_EQ(g_calls, c.calls);
  }
  instance->finished = true;
  g_calls = 0;
  g_SequenceManager.HandleInstanceEvent(instance, 1, 0);
  g_SequenceManager.HandleInstanceEvent(instance, 12, 0);
  EXPECT_EQ(g_calls, 2) << "destroy and clean-up still run for a finished instance";
  PerformInstanceEvents(nullptr, 3, 0);
}

std::vector<std::string> g_heard;
// A sequence's broadcast method: the element and message of the event data.
void F_SeqRoomHeard(RValue& result, CInstance*, CInstance*, int, RValue*) {
  std::string line;
  if (CDS_Map* map = GetDsMap(g_EventData)) {
    for (const char* name : {"element_id", "message"}) {
      RValue key{};
      QJCreateString(&key, name);
      MapStore* entry = map->Find(&key);
      FREE_RValue(&key);
      if (entry == nullptr) continue;
      line += entry->m_value.Kind() == VALUE_STRING ? std::string(entry->m_value.pRefString->get())
                                                    : std::to_string(int(entry->m_value.val)) + " ";
    }
  }
  g_heard.push_back(line);
  RValue_SetReal(&result, 0);
}

// Two elements crossing a message in one step deliver in the room's list
// order (the order they were added), not their layers' order; each message
// is broadcast to every playing instance, event_data back to -1 after.
TEST_F(SequenceRoomTest, MessagesOfTwoElementsArriveInTheRoomsListOrder) {
  g_GameTimer.SetFrameRate(60);
  CSequence* sequence = WithInstances({});
  sequence->length = 10;
  auto* map = new ChannelMap<CMessageEventKey>();
  auto* key = new CMessageEventKey();
  key->channel = 0;
  key->events = {"go"};
  map->Insert(0, key);
  sequence->messageEventKeyframes->AddKeyframeCommon(0.25f, 0, false, false, map);
  int id = -1;
  if (!Code_Function_Find("seqroomtest_heard", &id))
    Function_Add("seqroomtest_heard", F_SeqRoomHeard, 0, false);
  ASSERT_TRUE(Code_Function_Find("seqroomtest_heard", &id));
  RValue arguments[2]{};
  RValue_SetUndefined(&arguments[0]);
  arguments[1].kind = VALUE_REAL;
  arguments[1].val = id;
  RValue method{};
  F_Method(method, nullptr, nullptr, 2, arguments);
  sequence->Add("event_broadcast_message", method, MEMBER_DEFAULT);
  FREE_RValue(&method);
  // The second element sits on a layer that comes first in the room.
  CLayer* front = CLayerManager::AddLayer(m_room.get(), 50, "front");
  int ids[2];
  CLayer* layers[2] = {m_layer, front};
  for (int i = 0; i < 2; ++i) {
    CLayerSequenceElement* element = CLayerManager::GetNewSequenceElement();
    element->m_sequenceIndex = sequence->id;
    ids[i] = CLayerManager::AddNewElement(m_room.get(), layers[i], element, true);
  }
  ASSERT_EQ(m_room->m_pLayersFirst, front);
  g_heard.clear();
  UpdateInstancesForRoom(m_room.get());
  const std::string a = std::to_string(ids[0]) + " go";
  const std::string b = std::to_string(ids[1]) + " go";
  EXPECT_EQ(g_heard, (std::vector<std::string>{a, a, b, b})) << "each message reaches both instances";
  EXPECT_EQ(g_EventData, -1);
  g_GameTimer.SetFrameRate(0);
}

// A head moving backward over moments at 10, 20 and 30 runs them in the
// order crossed; a moment left unbound does nothing.
TEST_F(SequenceRoomTest, MomentsRunInTheOrderTheHeadCrossedThem) {
  CSequence* sequence = WithInstances({});
  sequence->length = 40;
  sequence->playbackSpeedType = 1;
  sequence->playbackSpeed = 30;
  AddMoment(sequence, 10, "seqroomtest_m10", F_SeqRoomMoment10);
  AddMoment(sequence, 15, nullptr, nullptr);
  AddMoment(sequence, 20, "seqroomtest_m20", F_SeqRoomMoment20);
  AddMoment(sequence, 30, "seqroomtest_m30", F_SeqRoomMoment30);
  CLayerSequenceElement* element = CLayerManager::GetNewSequenceElement();
  element->m_sequenceIndex = sequence->id;
  element->m_headPosition = 35;
  CLayerManager::AddNewElement(m_room.get(), m_layer, element, true);
  CSequenceInstance* instance = g_SequenceManager.GetInstanceFromID(element->m_instanceIndex);
  ASSERT_NE(instance, nullptr);
  instance->headDirection = -1;
  g_moments.clear();
  UpdateInstancesForRoom(m_room.get());
  EXPECT_FLOAT_EQ(instance->headPosition, 5);
  EXPECT_EQ(g_moments, (std::vector<int>{30, 20, 10}));
  EXPECT_EQ(g_SeqStack.count, 0);
}

TEST(SequenceInstanceTransformTest, AMirroredMatrixFlipsXWhenTheAngleDiffersElseY) {
  auto matrix = [](float sx, float sy, float angle) {
    qjMatrix m;
    qjMatrix::SetIdentity(&m);
    MultiplyTrackMatrix(m, 7, 8, sx, sy, angle, 0, 0);
    return m;
  };
  const struct {
    float sx, sy, angle, nodeRotation;
    float wantSx, wantSy, wantAngle;
  } cases[] = {
      {2, 3, 30, 30, 2, 3, 30},    // not mirrored: read as built
      {1, -1, 0, 0, 1, -1, 0},     // mirrored, angle matches the node: y flips
      {-1, 1, 0, 0, -1, 1, 0},     // x mirror reads as angle 180 ≠ 0: x flips, turned back
      {-2, 1, 40, 40, -2, 1, 40},  // the same with a turn
      {1, -1, 0, 90, -1, 1, 180},  // y mirror, node angle differs: read as x flipped and turned
  };
  for (const auto& c : cases) {
    const InstanceTransform tf = InstanceTransformFromMatrix(matrix(c.sx, c.sy, c.angle), c.nodeRotation);
    SCOPED_TRACE(testing::Message() << c.sx << " " << c.sy << " " << c.angle);
    EXPECT_EQ(tf.x, 7);
    EXPECT_EQ(tf.y, 8);
    EXPECT_NEAR(tf.scalex, c.wantSx, 1e-5);
    EXPECT_NEAR(tf.scaley, c.wantSy, 1e-5);
    EXPECT_NEAR(std::remainder(tf.angle - c.wantAngle, 360.0f), 0, 1e-3);
  }
}

TEST(SequenceBlendTest, TheElementColourTimesTheMultiplyFactorsTruncated) {
  const float half[4] = {0.5f, 0.5f, 0.5f, 0.8f};
  const float redOnly[4] = {1, 0, 0, 1};
  const float nan[4] = {std::nanf(""), 2.0f, -1.0f, 1};
  const struct {
    uint32_t colour;
    float alpha;
    const float* factors;
    uint32_t blend;
    float outAlpha;
  } cases[] = {
      {0xFFFFFF, 1, half, 0x7F7F7F, 0.8f},     // 127.5 truncated
      {0x0000FF, 0.5f, half, 0x00007F, 0.4f},  // red 255 * 0.5; green, blue 0
      {0x804020, 1, redOnly, 0x000020, 1},     // red is the low byte
      {0xFFFFFF, 1, nan, 0x01FE00, 1},         // NaN gives 0; 510 keeps its low byte; -255 as well
  };
  for (const auto& c : cases) {
    uint32_t blend = 0;
    float alpha = 0;
    SequenceBlend(c.colour, c.alpha, c.factors, &blend, &alpha);
    EXPECT_EQ(blend, c.blend) << std::hex << c.colour;
    EXPECT_FLOAT_EQ(alpha, c.outAlpha);
  }
}

// A real value sub-track of the role with keyframes (key, value...) on the
// channels, interpolated linearly.
CSequenceRealTrack* AddValueTrack(CSequenceBaseTrack* owner, int role,
                                  std::vector<std::pair<float, std::vector<float>>> keys,
                                  bool creation = false) {
  auto* track = new CSequenceRealTrack();
  track->builtinName = role;
  track->creationTrack = creation;
  track->interpolation = TRACK_INTERPOLATION_LINEAR;
  for (const auto& [at, values] : keys) {
    auto* map = new ChannelMap<CRealTrackKey>();
    for (size_t c = 0; c < values.size(); ++c) {
      auto* key = new CRealTrackKey();
      key->channel = int(c);
      key->value = values[c];
      map->Insert(int(c), key);
    }
    track->keyframeStore->AddKeyframe(at, 1, false, false, map);
  }
  owner->AddTrack(track);
  return track;
}

class SequenceTrackEffectsTest : public SequenceRoomTest {
 protected:
  void SetUp() override {
    SequenceRoomTest::SetUp();
    g_GameTimer.SetFrameRate(60);
  }
  void TearDown() override {
    g_GameTimer.SetFrameRate(0);
    SequenceRoomTest::TearDown();
  }
  // An element of the sequence at (x, y) on the test layer.
  CLayerSequenceElement* Place(CSequence* sequence, float x, float y) {
    CLayerSequenceElement* element = CLayerManager::GetNewSequenceElement();
    element->m_sequenceIndex = sequence->id;
    element->m_x = x;
    element->m_y = y;
    CLayerManager::AddNewElement(m_room.get(), m_layer, element, true);
    return element;
  }
  // The instance the sequence instance made for keyframe `index` of its
  // (only) instance track.
  static CInstance* Driven(CSequenceInstance* playing, CSequenceInstanceTrack* track, int index) {
    CSequence* sequence = g_SequenceManager.GetSequenceFromID(playing->sequence);
    Keyframe<CInstanceTrackKey>* keyframe = track->keyframeStore->Get(index);
    QJObjectBase* path[] = {sequence, track, keyframe, keyframe->First()};
    auto found = playing->instanceInfo.find(SnapshotView{4, path});
    return found != playing->instanceInfo.end() ? CInstance::Find(found->second.instanceID) : nullptr;
  }
  // An instance track of kPlain keyframes of 10 frames at 0 and 10.
  static CSequenceInstanceTrack* TwoKeyframes(CSequence* sequence) {
    auto* track = new CSequenceInstanceTrack();
    for (float at : {0.0f, 10.0f}) {
      auto* k = new CInstanceTrackKey();
      k->channel = 0;
      k->objectIndex = kPlain;
      auto* map = new ChannelMap<CInstanceTrackKey>();
      map->Insert(0, k);
      track->keyframeStore->AddKeyframeCommon(at, 10, false, false, map);
    }
    sequence->AddTrack(track);
    return track;
  }
};

// 30 frames a second at 60 steps a second: half a frame a step. The active
// keyframe's instance follows the position track from the element's place,
// is tinted by the multiply track and loses the default-transform flag; the
// other keyframe's instance is hidden.
TEST_F(SequenceTrackEffectsTest, TheActiveKeyframesInstanceMovesAndTintsAndTheOtherIsHidden) {
  CSequence* sequence = g_SequenceManager.GetNewSequence();
  sequence->length = 20;
  CSequenceInstanceTrack* track = TwoKeyframes(sequence);
  AddValueTrack(track, TRACK_ROLE_POSITION, {{0, {0, 0}}, {20, {40, 20}}});
  auto* tint = new CSequenceColorTrack();
  tint->builtinName = TRACK_ROLE_BLEND_MULTIPLY;
  auto* map = new ChannelMap<CColorTrackKey>();
  auto* colour = new CColorTrackKey();
  colour->channel = 0;
  colour->colour = 0xFF808080u;  // 128 / 255 on red, green and blue
  map->Insert(0, colour);
  tint->keyframeStore->AddKeyframe(0, 20, false, false, map);
  track->AddTrack(tint);
  CLayerSequenceElement* element = Place(sequence, 100, 50);
  CSequenceInstance* playing = g_SequenceManager.GetInstanceFromID(element->m_instanceIndex);
  ASSERT_NE(playing, nullptr);

  for (int i = 0; i < 10; ++i) UpdateInstancesForRoom(m_room.get());  // head 5
  CInstance* first = Driven(playing, track, 0);
  CInstance* second = Driven(playing, track, 1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_FLOAT_EQ(first->i_x, 110);
  EXPECT_FLOAT_EQ(first->i_y, 55);
  EXPECT_TRUE(first->Is(INSTANCE_VISIBLE));
  EXPECT_FALSE(second->Is(INSTANCE_VISIBLE));
  EXPECT_EQ(second->i_x, 0) << "a hidden instance is not moved";
  EXPECT_EQ(first->i_imageblend, 0x808080u);
  EXPECT_FALSE(first->Is(INSTANCE_DEFAULT_TRANSFORM));
  for (CInstance* i : {first, second}) {
    EXPECT_TRUE(i->Is(INSTANCE_IN_SEQUENCE));
    EXPECT_TRUE(i->Is(kSequenceDrivenFlag));
  }
  ASSERT_NE(playing->activeTracks, nullptr);
  EXPECT_EQ(playing->activeTracks->values.instanceID, first->i_id);

  for (int i = 0; i < 10; ++i) UpdateInstancesForRoom(m_room.get());  // head 10
  EXPECT_FALSE(first->Is(INSTANCE_VISIBLE));
  EXPECT_TRUE(second->Is(INSTANCE_VISIBLE));
  EXPECT_FLOAT_EQ(second->i_x, 120);
  EXPECT_EQ(g_SeqStack.count, 0);
}

// A creation position track places its instance at the first evaluation
// only; a moved element or an offset layer places it again.
TEST_F(SequenceTrackEffectsTest, ACreationPositionPlacesOnceUnlessTheElementMovesOrTheLayerIsOffset) {
  CSequence* sequence = g_SequenceManager.GetNewSequence();
  sequence->length = 20;
  CSequenceInstanceTrack* track = TwoKeyframes(sequence);
  AddValueTrack(track, TRACK_ROLE_POSITION, {{0, {5, 5}}}, true);
  CLayerSequenceElement* element = Place(sequence, 100, 50);
  CSequenceInstance* playing = g_SequenceManager.GetInstanceFromID(element->m_instanceIndex);
  UpdateInstancesForRoom(m_room.get());
  CInstance* first = Driven(playing, track, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_FLOAT_EQ(first->i_x, 105);
  first->SetPosition(1, 1);  // the game moves it
  UpdateInstancesForRoom(m_room.get());
  EXPECT_FLOAT_EQ(first->i_x, 1) << "not placed again";
  // A script moves the element: its change mask places the instance.
  element->m_x = 200;
  element->m_dirtyflags = TrackRoleBit(TRACK_ROLE_POSITION);
  UpdateInstancesForRoom(m_room.get());
  EXPECT_FLOAT_EQ(first->i_x, 205) << "the node keeps the value it was given";
  first->SetPosition(1, 1);
  m_layer->m_xoffset = 3;
  UpdateInstancesForRoom(m_room.get());
  EXPECT_FLOAT_EQ(first->i_x, 208);
  m_layer->m_xoffset = 0;
}

// A disabled track (and so its sub-tracks) gets no node; value tracks get
// none either; a group's child inherits its blend multiply.
TEST_F(SequenceTrackEffectsTest, NodesGoToEnabledTracksAndAChildMultipliesItsParentsBlend) {
  CSequence* sequence = g_SequenceManager.GetNewSequence();
  sequence->length = 20;
  auto* group = new CSequenceGroupTrack();
  AddValueTrack(group, TRACK_ROLE_IMAGE_SPEED, {{0, {0.5f}}});
  auto* child = new CSequenceInstanceTrack();
  AddValueTrack(child, TRACK_ROLE_IMAGE_SPEED, {{0, {4}}});
  group->AddTrack(child);
  auto* off = new CSequenceGroupTrack();
  off->AddTrack(new CSequenceGroupTrack());
  off->SetTag(new TagDisable());
  sequence->AddTrack(group);
  sequence->AddTrack(off);
  CLayerSequenceElement* element = Place(sequence, 0, 0);
  CSequenceInstance* playing = g_SequenceManager.GetInstanceFromID(element->m_instanceIndex);
  UpdateInstancesForRoom(m_room.get());
  TrackEvalNode* top = playing->activeTracks;
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->track, group) << "the disabled track, visited first, took no node";
  EXPECT_EQ(top->next, nullptr);
  ASSERT_NE(top->activeTracks, nullptr);
  EXPECT_EQ(top->activeTracks->track, child);
  EXPECT_EQ(top->activeTracks->next, nullptr) << "value tracks get no node";
  EXPECT_EQ(top->activeTracks->parent, top);
  EXPECT_FLOAT_EQ(top->activeTracks->values.imagespeed, 2) << "0.5 x 4";
  EXPECT_FLOAT_EQ(top->values.imagespeed, 0.5f);
}
// A graphic track's node takes its sprite's origin once per evaluation: a
// visit at a standing head (a draw after a script change) adds nothing.
TEST_F(SequenceTrackEffectsTest, AGraphicTrackTakesItsSpritesOriginOncePerEvaluation) {
  const int index = Sprite_Number();
  sprite_test::SpriteShape shape;
  shape.xorigin = 5;
  shape.yorigin = 7;
  sprite_test::PutSprite(index, shape);
  CSequence* sequence = g_SequenceManager.GetNewSequence();
  sequence->length = 20;
  auto* graphic = new CSequenceGraphicTrack();
  auto* key = new CGraphicTrackKey();
  key->channel = 0;
  key->spriteIndex = index;
  auto* map = new ChannelMap<CGraphicTrackKey>();
  map->Insert(0, key);
  graphic->keyframeStore->AddKeyframeCommon(0, 20, false, false, map);
  sequence->AddTrack(graphic);
  CLayerSequenceElement* element = Place(sequence, 0, 0);
  CSequenceInstance* playing = g_SequenceManager.GetInstanceFromID(element->m_instanceIndex);
  UpdateInstancesForRoom(m_room.get());
  ASSERT_NE(playing->activeTracks, nullptr);
  const TrackEval& values = playing->activeTracks->values;
  EXPECT_EQ(values.spriteIndex, index);
  for (int visit = 0; visit < 3; ++visit) {
    element->m_dirtyflags = TrackRoleBit(TRACK_ROLE_ROTATION);
    EvaluateLayerSequenceElement(element, true);
    EXPECT_EQ(values.xorigin, 5) << visit;
    EXPECT_EQ(values.yorigin, 7) << visit;
  }
  EXPECT_FLOAT_EQ(values.matrix.m[12], -5) << "the local matrix moves by the origin";
  UpdateInstancesForRoom(m_room.get());
  EXPECT_EQ(values.xorigin, 5) << "a re-evaluation starts from 0";
  Sprite_DropLast();
}

// A sequence track plays its sub-sequence at the sub-sequence's own time
// (nodes under the sequence track's node); a sequence that names itself is
// not entered again, and the stack stays balanced.
TEST_F(SequenceTrackEffectsTest, SubSequencesPlayUnderTheirTrackAndASelfReferenceIsNotEntered) {
  CSequence* inner = g_SequenceManager.GetNewSequence();
  inner->length = 100;
  inner->playbackSpeed = 60;  // twice the outer rate: its local time runs twice as fast
  auto* group = new CSequenceGroupTrack();
  AddValueTrack(group, TRACK_ROLE_POSITION, {{0, {0, 0}}, {100, {100, 0}}});
  inner->AddTrack(group);
  CSequence* outer = g_SequenceManager.GetNewSequence();
  outer->length = 40;
  auto* track = new CSequenceSequenceTrack();
  auto* key = new CSequenceTrackKey();
  key->channel = 0;
  key->sequenceIndex = inner->id;
  auto* map = new ChannelMap<CSequenceTrackKey>();
  map->Insert(0, key);
  track->keyframeStore->AddKeyframeCommon(0, 40, false, false, map);
  outer->AddTrack(track);
  // The outer sequence also holds a keyframe naming only itself.
  auto* self = new CSequenceSequenceTrack();
  auto* own = new CSequenceTrackKey();
  own->channel = 0;
  own->sequenceIndex = outer->id;
  auto* ownMap = new ChannelMap<CSequenceTrackKey>();
  ownMap->Insert(0, own);
  self->keyframeStore->AddKeyframeCommon(0, 40, false, false, ownMap);
  outer->AddTrack(self);
  CLayerSequenceElement* element = Place(outer, 0, 0);
  CSequenceInstance* playing = g_SequenceManager.GetInstanceFromID(element->m_instanceIndex);
  for (int i = 0; i < 10; ++i) UpdateInstancesForRoom(m_room.get());  // head 5
  EXPECT_EQ(g_SeqStack.count, 0);
  // Tracks are visited from the last one: the self-naming track first.
  TrackEvalNode* selfNode = playing->activeTracks;
  ASSERT_NE(selfNode, nullptr);
  EXPECT_EQ(selfNode->track, self);
  EXPECT_EQ(selfNode->activeTracks, nullptr) << "the sequence itself is not entered";
  TrackEvalNode* node = selfNode->next;
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->track, track);
  EXPECT_EQ(node->values.sequence, inner);
  ASSERT_NE(node->activeTracks, nullptr);
  EXPECT_EQ(node->activeTracks->track, group);
  EXPECT_FLOAT_EQ(node->activeTracks->values.posx, 10) << "inner head 10 at outer head 5";
}

// Particle systems cannot be made from sequences yet: a particle key gets
// an entry without a system, tried again at each visit.
TEST_F(SequenceTrackEffectsTest, AParticleKeyWithoutASystemIsTriedAgainEachStep) {
  CSequence* sequence = g_SequenceManager.GetNewSequence();
  sequence->length = 20;
  auto* particles = new CSequenceParticleTrack();
  auto* key = new CParticleTrackKey();
  key->channel = 0;
  key->particleSystemIndex = 3;
  auto* map = new ChannelMap<CParticleTrackKey>();
  map->Insert(0, key);
  particles->keyframeStore->AddKeyframeCommon(0, 20, false, false, map);
  sequence->AddTrack(particles);
  CLayerSequenceElement* element = Place(sequence, 0, 0);
  CSequenceInstance* playing = g_SequenceManager.GetInstanceFromID(element->m_instanceIndex);
  for (int step = 0; step < 2; ++step) {
    UpdateInstancesForRoom(m_room.get());
    ASSERT_NE(playing->activeTracks, nullptr);
    EXPECT_EQ(playing->activeTracks->values.particleSystemID, -1);
    ASSERT_EQ(playing->particleInfo.size(), 1u) << "one entry per track and path";
    EXPECT_EQ(playing->particleInfo.begin()->second.particleSystemID, -1);
  }
  EXPECT_EQ(g_SeqStack.count, 0);
}

// Sprites whose frames are a sequence (keyframe k at key 2k for 2 frames,
// showing image k; 8 frames long, looping, one frame a step).
class SpriteSequenceTest : public SequenceRoomTest {
 protected:
  void SetUp() override {
    SequenceRoomTest::SetUp();
    gamedata::SequenceSpec frames = sprite_test::SpriteFramesSequence(4);
    frames.length = 8;
    frames.loopmode = 1;
    frames.playbackSpeed = 1;
    frames.playbackSpeedType = 1;
    ASSERT_TRUE(sprite_test::LoadSequenceSprite(m_carrier, frames, m_image));
    m_index = Sprite_Number();
    sprite_test::SpriteShape four;
    four.frames = 4;
    m_sprite = sprite_test::PutSprite(m_index, four);
    m_sprite->i_sequence = m_carrier.i_sequence;
  }
  void TearDown() override {
    m_sprite->i_sequence = nullptr;
    Sprite_DropLast();
    SequenceRoomTest::TearDown();
  }
  CSprite m_carrier;
  std::vector<uint8_t> m_image;
  int m_index = -1;
  CSprite* m_sprite = nullptr;
};

TEST_F(SpriteSequenceTest, ASpriteElementMovesItsOwnHeadAndShowsTheFrameThere) {
  CLayerSpriteElement* element = CLayerManager::GetNewSpriteElement();
  element->m_spriteIndex = m_index;
  CLayerManager::AddNewElement(m_room.get(), m_layer, element, false);
  const struct {
    float head, image;
  } steps[] = {{1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}, {7, 3}, {0, 0}, {1, 0}};
  for (const auto& want : steps) {
    CLayerManager::UpdateLayers(m_room.get());
    EXPECT_EQ(element->m_sequencePos, want.head);
    EXPECT_EQ(element->m_imageIndex, want.image) << want.head;
  }
  // Ping-pong turns the element's own direction at the end.
  m_carrier.i_sequence->loopmode = 2;
  element->m_sequencePos = 7.5f;
  CLayerManager::UpdateLayers(m_room.get());
  EXPECT_EQ(element->m_sequencePos, 7.5f);  // 8.5 reflected
  EXPECT_EQ(element->m_sequenceDir, -1);
  CLayerManager::UpdateLayers(m_room.get());
  EXPECT_EQ(element->m_sequencePos, 6.5f);
}

TEST_F(SpriteSequenceTest, AnInstanceAnimatesByTheSequenceAndAMovedImageIndexMovesTheHead) {
  CInstance* instance = Add(kPlain, 0, 0);
  instance->i_spriteindex = m_index;
  Instance_Animate(instance);
  Instance_Animate(instance);
  Instance_Animate(instance);
  EXPECT_EQ(instance->i_sequencepos, 3);
  EXPECT_EQ(instance->i_seqvalue1, 2) << "the previous position";
  EXPECT_FLOAT_EQ(instance->i_imageindex, 1.5f) << "the frames track's value halfway through keyframe 1";
  // A script sets image_index 2.5 of 4 images: 2.5 / 4 of 4 keyframes is
  // halfway into keyframe 2 (key 4, length 2): head 5, then the step's move.
  instance->i_imageindex = 2.5f;
  Instance_Animate(instance);
  EXPECT_EQ(instance->i_sequencepos, 6);
  EXPECT_EQ(ConvertImageIndexToSequencePos(instance, 2.5f), 5);
  EXPECT_EQ(ConvertImageIndexToSequencePos(instance, -1.5f), 5) << "negative fractions count from the end";
  // Ping-pong turns the instance's direction; speed factor and image speed
  // carry on from there.
  m_carrier.i_sequence->loopmode = 2;
  SetNewSequencePosition(instance, 8.5f, true);
  EXPECT_EQ(instance->i_sequencepos, 7.5f);
  EXPECT_EQ(instance->i_seqvalue2, -1);
  Instance_Animate(instance);
  EXPECT_EQ(instance->i_sequencepos, 6.5f);
}
}  // namespace
