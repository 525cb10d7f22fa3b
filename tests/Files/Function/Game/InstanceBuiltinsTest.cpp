/*
 * Tests the instance built-ins by calling their handlers directly, with no function registry, on
 * the small room of CommandsGame. Tests add instances, change their flags or activity, and then
 * compare what the handlers return with the room's state, the event trace or the script error
 * raised. Several also call the direct QJKZL entries, which take plain numbers or argument
 * pointers, and one compares the quick exists form with its handler. The tests share global state
 * such as room_maxid, the marked count and g_fSuppressErrors, so the order of steps within a test
 * matters.
 */
#include <cmath>
#include <initializer_list>

#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/Function/Game/CollisionTargets.h"
#include "Files/Function/Game/InstanceBuiltins.h"
#include "Files/Function/Game/InstanceHandlers.h"
#include "Files/GameFlow/InstanceCommands.h"
#include "Files/GameFlow/InstanceQueries.h"
#include "Files/Object/Event.h"
#include "tests/Files/GameFlow/InstanceCommandsFixture.h"

namespace commands_test {
namespace {

using Handler = void (*)(RValue&, CInstance*, CInstance*, int, RValue*);

RValue Real(double number) {
  RValue value;
  RValue_SetReal(&value, number);
  return value;
}
RValue Ref(uint32_t tag, int index) {
  RValue value;
  RValue_SetRef(&value, tag, index);
  return value;
}
RValue Undefined() {
  RValue value;
  RValue_SetUndefined(&value);
  return value;
}

// The tests that build an array here release it themselves with FREE_RValue at their end.
RValue ArrayOf(std::initializer_list<RValue> elements) {
  RefDynamicArrayOfRValue* array = ARRAY_RefAlloc(int32_t(elements.size()));
  int i = 0;
  for (const RValue& element : elements) array->m_Array[i++] = element;
  RValue value;
  RValue_SetArray(&value, array);
  return value;
}

// Holds the handlers' results for a test and frees them before the data structure pools and the
// base fixture's game are torn down.
class InstanceBuiltins : public CommandsGame {
 protected:
  void TearDown() override {
    for (RValue& value : m_held) FREE_RValue(&value);
    DataStructures_Reset();
    CommandsGame::TearDown();
  }

  // The handler's result (kept until the test ends).
  RValue& Call(Handler handler, CInstance* self, std::vector<RValue> arguments) {
    // The result is a local that is stored after the handler returns, so a handler that throws
    // leaves nothing in m_held.
    RValue result;
    RValue_SetUndefined(&result);
    handler(result, self, nullptr, int(arguments.size()), arguments.data());
    m_held.push_back(result);
    return m_held.back();
  }
  // The id of an instance-reference result (-4: noone).
  static int IdOf(const RValue& result) {
    EXPECT_EQ(result.Kind(), VALUE_REF);
    // A reference packs its type tag into the upper 32 bits and the id into the lower 32, read as
    // signed so that -4 comes out as noone.
    EXPECT_EQ(uint32_t(uint64_t(result.v64) >> 32), uint32_t(REFTYPE_INSTANCE));
    return int32_t(result.v64);
  }
  static int NewList(CDS_List** list) {
    const int index = thelists.FindFree();
    thelists.items[index] = *list = new CDS_List();
    return index;
  }
  // The instance ids of a ds_list of references.
  static std::vector<int> ListIds(CDS_List* list) {
    std::vector<int> ids;
    for (int i = 0; i < list->Size(); ++i) ids.push_back(int32_t(list->GetValue(i)->v64));
    return ids;
  }

  // A vector may move its elements when it grows, so read a reference returned by Call before
  // making the next Call.
  std::vector<RValue> m_held;
};

TEST_F(InstanceBuiltins, FindSkipsWhatIsNotLiveAndCountsFromZero) {
  CInstance* first = Add(kPlain, 0, 0);
  CInstance* second = Add(kPlain, 0, 0);
  // With the first instance marked, the second moves up to position 0 and position 1 is past the
  // end.
  first->i_flags |= INSTANCE_MARKED;
  EXPECT_EQ(IdOf(Call(F_InstanceFind, nullptr, {Real(kPlain), Real(0)})), second->i_id);
  EXPECT_EQ(IdOf(Call(F_InstanceFind, nullptr, {Real(kPlain), Real(1)})), kNoone);
  const RValue& none = Call(F_InstanceFind, nullptr, {Real(kPlain), Real(-1)});
  // Compares all 64 bits: the upper half 0x04000001 is the instance tag, the lower half 0xfffffffc
  // is -4.
  EXPECT_EQ(none.v64, int64_t(0x4000001fffffffc));
  EXPECT_EQ(IdOf(Call(F_InstanceFind, nullptr, {Real(-5), Real(0)})), kNoone);
  // Deactivated and activated again in the step, before and after the lists moved it.
  second->Deactivate();
  EXPECT_EQ(IdOf(Call(F_InstanceFind, nullptr, {Real(kPlain), Real(0)})), kNoone);
  second->Activate();
  EXPECT_EQ(IdOf(Call(F_InstanceFind, nullptr, {Real(kPlain), Real(0)})), second->i_id);
  second->Deactivate();
  m_room->UpdateActive();
  // UpdateActive ran after the deactivation but not after this activation, so the instance is
  // still waiting to rejoin the active list. The find must count it all the same.
  second->Activate();
  EXPECT_TRUE(QJKZL_instance_waiting_for_activation(kParent) == false);  // kPlain has no parent
  EXPECT_TRUE(QJKZL_instance_waiting_for_activation(kPlain));
  EXPECT_EQ(IdOf(Call(F_InstanceFind, nullptr, {Real(kPlain), Real(0)})), second->i_id);
  // Target -1 means the calling instance, which is then its own match number 0.
  EXPECT_EQ(IdOf(Call(F_InstanceFind, second, {Real(-1), Real(0)})), second->i_id);
}

TEST_F(InstanceBuiltins, ExistsAcceptsOnlyNumbersAndInstanceOrObjectReferences) {
  CInstance* plain = Add(kPlain, 0, 0);
  // Its element would exist as an object if passed alone, so the expected 0 shows that the array
  // is not looked into.
  RValue array = ArrayOf({Real(kPlain)});
  struct Case {
    const char* what;
    RValue value;
    double expected;
  };
  // The sprite and object references carry the same index, kPlain; the type tag alone makes one 0
  // and the other 1.
  const Case cases[] = {
      {"undefined", Undefined(), 0},
      {"array", array, 0},
      {"sprite reference", Ref(REFTYPE_SPRITE, kPlain), 0},
      {"object reference", Ref(REFTYPE_OBJECT, kPlain), 1},
      {"instance reference", Ref(REFTYPE_INSTANCE, plain->i_id), 1},
      {"object index", Real(kPlain), 1},
      {"all", Real(kTargetAll), 1},
      {"global", Real(-5), 0},
      {"noone", Real(-4), 0},
      {"object without instances", Real(kWall), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Call(F_InstanceExists, nullptr, {c.value}).val, c.expected);
  }
  plain->Deactivate();
  EXPECT_EQ(Call(F_InstanceExists, nullptr, {Ref(REFTYPE_INSTANCE, plain->i_id)}).val, 0);
  // The direct entry takes the bare id and must agree with the handler that a deactivated instance
  // does not exist.
  EXPECT_FALSE(QJKZL_instance_exists(nullptr, nullptr, plain->i_id));
  FREE_RValue(&array);
}

// The quicker form compiled calls try first: where it answers, exactly what
// the handler answers; everything else (any target but an instance id given
// as a number) it declines, leaving the result alone.
TEST_F(InstanceBuiltins, QuickExistsAnswersAsTheHandlerOrDeclines) {
  CInstance* live = Add(kPlain, 0, 0);
  CInstance* deactivated = Add(kPlain, 0, 0);
  deactivated->Deactivate();
  CInstance* marked = Add(kPlain, 0, 0);
  marked->i_flags |= INSTANCE_MARKED;
  CInstance* destroyed = Add(kPlain, 0, 0);
  destroyed->i_flags |= INSTANCE_DESTROYED;
  RValue int32Id;
  RValue_SetInt32(&int32Id, live->i_id);
  struct Case {
    const char* what;
    RValue value;
    bool answered;
  };
  // Fractions are cut off and only the low 32 bits count, with 100000 as the lowest id. So 99999.9
  // becomes 99999 and is declined, 2^32 plus the live id becomes that id, -1e12 wraps to 727379968
  // and is answered, and -2^32 + 5 wraps to 5 and is declined.
  const Case cases[] = {
      {"live id", Real(live->i_id), true},
      {"live id with a fraction", Real(live->i_id + 0.75), true},
      {"deactivated id", Real(deactivated->i_id), true},
      {"marked id", Real(marked->i_id), true},
      {"destroyed id", Real(destroyed->i_id), true},
      {"unused id", Real(999999), true},
      {"first instance id", Real(100000), true},
      {"past 32 bits", Real(4294967296.0 + live->i_id), true},
      {"object index", Real(kPlain), false},
      {"just below the ids", Real(99999.9), false},
      {"self", Real(-1), false},
      {"all", Real(kTargetAll), false},
      {"negative huge, wrapping into the ids", Real(-1e12), true},
      {"negative, wrapping below them", Real(-4294967296.0 + 5), false},
      {"not a number", Real(std::nan("")), false},
      {"32-bit id", int32Id, false},
      {"instance reference", Ref(REFTYPE_INSTANCE, live->i_id), false},
      {"undefined", Undefined(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RValue argument = c.value;
    // The quick form takes an array of pointers to the arguments, where the handler takes the
    // arguments themselves in a row.
    RValue* addresses[] = {&argument};
    RValue quick;
    // A value that exists never gives, so a write by a declining call would show.
    RValue_SetReal(&quick, -7);
    const bool answered = Q_InstanceExists(quick, live, nullptr, 1, addresses);
    EXPECT_EQ(answered, c.answered);
    if (!answered) {
      EXPECT_EQ(quick.Kind(), VALUE_REAL);
      EXPECT_EQ(quick.val, -7) << "a declined call leaves the result alone";
      continue;
    }
    // The same self and value go to the handler, whose answer is the standard for the quick form,
    // including for wrapped numbers.
    const RValue& handler = Call(F_InstanceExists, live, {c.value});
    EXPECT_EQ(quick.Kind(), handler.Kind());
    EXPECT_EQ(quick.val, handler.val);
  }
  RValue argument = Real(live->i_id);
  // The first argument is a live id that would be answered alone, so the count of two is what
  // makes the call decline.
  RValue* two[] = {&argument, &argument};
  RValue quick;
  RValue_SetUndefined(&quick);
  EXPECT_FALSE(Q_InstanceExists(quick, live, nullptr, 2, two)) << "another argument count";
}

TEST_F(InstanceBuiltins, NumberOfSelfAndOfChangedInstances) {
  CInstance* self = Add(kPlain, 0, 0);
  EXPECT_EQ(Call(F_InstanceNumber, self, {Real(-1)}).val, 1);
  EXPECT_EQ(QJKZL_instance_number(self, nullptr, -1), 1);
  // The count follows the change at once, with no room update in between: kWall gains the instance
  // and kPlain loses it.
  self->ChangeObjectIndex(kWall);
  EXPECT_EQ(Call(F_InstanceNumber, self, {Real(kWall)}).val, 1);
  EXPECT_EQ(Call(F_InstanceNumber, self, {Real(kPlain)}).val, 0);
  // A marked instance is not counted even when it asks about itself.
  self->i_flags |= INSTANCE_MARKED;
  EXPECT_EQ(Call(F_InstanceNumber, self, {Real(-1)}).val, 0);
  // With neither self nor other passed, -2 has nothing to name and gives 0 without an error.
  EXPECT_EQ(Call(F_InstanceNumber, nullptr, {Real(-2)}).val, 0);
}

TEST_F(InstanceBuiltins, NearestRefusesIdsAndPlaceAndMeetingTreatSelfDifferently) {
  CInstance* self = Add(kPlain, 0, 0);
  CInstance* near = Add(kPlain, 3, 0);
  Add(kPlain, -3, 0);
  // The id names an instance 3 units away, yet the answer is noone: this command takes objects,
  // not single instances.
  EXPECT_EQ(IdOf(Call(F_InstanceNearest, nullptr, {Real(0), Real(0), Real(near->i_id)})), kNoone);
  EXPECT_EQ(IdOf(Call(F_InstanceNearest, nullptr, {Real(0), Real(0), Real(kPlain)})), self->i_id);
  EXPECT_EQ(IdOf(Call(F_InstanceNearest, nullptr, {Real(0.5), Real(0), Real(kPlain)})), self->i_id);
  // The point is 1.5 from both x = 0 and x = 3; the instance created first wins.
  EXPECT_EQ(IdOf(Call(F_InstanceNearest, nullptr, {Real(1.5), Real(0), Real(kPlain)})), self->i_id);  // a tie
  // From x = 1 the distances are 1, 2 and 4, so the one at -3 is furthest. It was added right
  // after near, and ids count up by one.
  EXPECT_EQ(IdOf(Call(F_InstanceFurthest, nullptr, {Real(1), Real(0), Real(kPlain)})), near->i_id + 1);
  // Self only: instance_place never meets self, position_meeting counts it.
  CInstance* alone = Add(kParent, 500, 500);
  EXPECT_EQ(IdOf(Call(F_InstancePlace, alone, {Real(500), Real(500), Real(-1)})), kNoone);
  EXPECT_EQ(Call(F_PositionMeeting, alone, {Real(505), Real(505), Real(-1)}).val, 1);
  EXPECT_EQ(Call(F_PositionMeeting, alone, {Real(505), Real(505), Real(kParent)}).val, 1);
  EXPECT_EQ(Call(F_PositionMeeting, alone, {Real(525), Real(505), Real(kParent)}).val, 0);
  EXPECT_TRUE(QJKZL_position_meeting(alone, nullptr, -1, 505, 505));       // an id: the lists
  EXPECT_TRUE(QJKZL_position_meeting(alone, nullptr, kParent, 505, 505));  // the tree
  EXPECT_FALSE(QJKZL_position_meeting(alone, nullptr, kParent, 525, 505));
  EXPECT_FALSE(QJKZL_position_meeting(alone, nullptr, 42, 505, 505));  // no such object
  EXPECT_EQ(Call(F_PositionEmpty, alone, {Real(505), Real(505)}).val, 0);
  EXPECT_EQ(Call(F_PositionEmpty, alone, {Real(525), Real(505)}).val, 1);
  // More than one kPlain instance lies at this place; the one created first is returned, here and
  // for the point below.
  EXPECT_EQ(IdOf(Call(F_InstancePlace, alone, {Real(2), Real(0), Real(kPlain)})), self->i_id);
  EXPECT_EQ(IdOf(Call(F_InstancePosition, alone, {Real(4), Real(1), Real(kPlain)})), self->i_id);
  // A struct asking: -1 names no instance.
  CInstance* shape =
      reinterpret_cast<CInstance*>(QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false));
  EXPECT_EQ(Call(F_PositionMeeting, shape, {Real(505), Real(505), Real(-1)}).val, 0);
  EXPECT_FALSE(QJKZL_position_meeting(shape, shape, -2, 505, 505));
  EXPECT_EQ(Call(F_InstanceNumber, shape, {Real(-1)}).val, 0);
}

TEST_F(InstanceBuiltins, TargetsMayBeArraysAndOtherHandlesAreRefused) {
  CInstance* wall = Add(kWall, 100, 0);
  CInstance* self = Add(kParent, 0, 0);
  // Mixes an object index without instances and an instance reference; the search must go on past
  // the first to reach the wall.
  RValue targets = ArrayOf({Real(kPlain), Ref(REFTYPE_INSTANCE, wall->i_id)});
  EXPECT_EQ(IdOf(Call(F_InstancePlace, self, {Real(95), Real(0), targets})), wall->i_id);
  EXPECT_EQ(Call(F_PositionMeeting, self, {Real(101), Real(1), targets}).val, 1);
  // A tilemap reference is an accepted kind of target, so it finds nothing without raising an
  // error, unlike the sprite reference below.
  EXPECT_EQ(IdOf(Call(F_InstancePlace, self, {Real(95), Real(0), Ref(REFTYPE_TILEMAP, 3)})), kNoone);
  EXPECT_EQ(ErrorOf([&] {
              Call(F_InstancePlace, self, {Real(95), Real(0), Ref(REFTYPE_SPRITE, 1)});
            }),
            "Collision test being called with handle that isn't a tilemap, instance or object 16777217\n");
  // The same refused handle gives a message with this command's own wording, so both texts are
  // checked.
  EXPECT_EQ(ErrorOf([&] {
              Call(F_PositionMeeting, self, {Real(0), Real(0), Ref(REFTYPE_SPRITE, 1)});
            }),
            "position_meeting being called with handle that isn't a tilemap, instance or object 16777217\n");
  g_fSuppressErrors = true;  // then read as an integer target: object 1
  EXPECT_EQ(IdOf(Call(F_InstancePlace, self, {Real(95), Real(0), Ref(REFTYPE_SPRITE, kWall)})), wall->i_id);
  FREE_RValue(&targets);
}

TEST_F(InstanceBuiltins, PlaceListAppendsNearestFirstAndCountsThisCall) {
  CDS_List* list = nullptr;
  const int handle = NewList(&list);
  // An entry already in the list shows that the command appends and does not clear the list first.
  RValue kept = Real(7);
  list->Add(&kept);
  CInstance* self = Add(kParent, 0, 0);
  // Created in the order far, near, middle, so sorting by distance cannot be confused with
  // creation order: the squared distances from (0, 0) are 128, 5 and 32.
  CInstance* far = Add(kPlain, 8, 8);
  CInstance* near = Add(kPlain, 2, 1);
  CInstance* middle = Add(kPlain, 4, 4);
  Add(kPlain, 40, 40);
  // The fourth argument is the list, here as a typed reference, and the final 1 asks for nearest
  // first.
  const RValue& count = Call(F_InstancePlaceList, self,
                             {Real(0), Real(0), Real(kPlain), Ref(REFTYPE_DS_LIST, handle), Real(1)});
  // The count covers the three instances added by this call, not the four entries now in the list.
  EXPECT_EQ(count.val, 3);
  ASSERT_EQ(list->Size(), 4);
  EXPECT_EQ(list->GetValue(0)->val, 7);
  list->Delete(0);
  EXPECT_EQ(ListIds(list), (std::vector<int>{near->i_id, middle->i_id, far->i_id}));
  // The list may also be given as a plain index. Three entries were left after the Delete and
  // three more are appended, hence a size of 6 but a result of 3.
  EXPECT_EQ(Call(F_InstancePositionList, self, {Real(9), Real(9), Real(kPlain), Real(handle), Real(0)}).val,
            3);
  EXPECT_EQ(list->Size(), 6);
  g_fSuppressErrors = true;
  // No list was made under 99; with errors suppressed the result is undefined, not a count of 0.
  EXPECT_EQ(Call(F_InstancePlaceList, self, {Real(0), Real(0), Real(kPlain), Real(99), Real(1)}).Kind(),
            VALUE_UNDEFINED);
}

TEST_F(InstanceBuiltins, CreateFailuresGiveTheirOwnReferences) {
  g_fSuppressErrors = true;
  // The lower half is 0xffffffff, so an unknown object gives an instance reference holding -1,
  // whereas the failed layer call below holds noone, -4.
  EXPECT_EQ(Call(F_InstanceCreateDepth, nullptr, {Real(0), Real(0), Real(0), Real(42)}).v64,
            int64_t(0x4000001ffffffff));
  EXPECT_EQ(IdOf(Call(F_InstanceCreateLayer, nullptr, {Real(0), Real(0), Real(3), Real(kChild)})), kNoone);
  g_fSuppressErrors = false;
  // With errors no longer suppressed, the same call raises a script error instead of returning a
  // reference.
  EXPECT_EQ(ErrorOf([&] {
              Call(F_InstanceCreateDepth, nullptr, {Real(0), Real(0), Real(0), Real(42)});
            }),
            "Creating instance for non-existing object: 42");
  EXPECT_EQ(ErrorOf([&] {
              // The optional fifth argument holds a struct; a number there is refused, and the
              // message counts arguments from 1.
              Call(F_InstanceCreateDepth, nullptr, {Real(0), Real(0), Real(0), Real(kChild), Real(1)});
            }),
            "argument 5 needs to be a struct");
  const RValue& made = Call(F_InstanceCreateDepth, nullptr, {Real(3), Real(4), Real(5), Real(kChild)});
  // room_maxid is the id handed out last, so it must be read before the next creation moves it on.
  EXPECT_EQ(IdOf(made), room_maxid);
  EXPECT_EQ(QJKZL_instance_create(1, 1, kChild), room_maxid);
  g_fSuppressErrors = true;
  // The direct entry returns a bare integer, so failure is a plain -1 and not a reference.
  EXPECT_EQ(QJKZL_instance_create(1, 1, 42), -1);
}

TEST_F(InstanceBuiltins, DestroyWithoutEventsRunsOnlyCleanUpAndOnlyAfterCreate) {
  CInstance* created = Add(kChild, 0, 0);
  CInstance* unborn = m_room->AddInstance(0, 0, kChild);  // its Create never ran
  // The count is static and shared by all instances, so the test measures its growth, not its
  // value.
  const int marked = CInstance::ms_markedCount;
  // The second argument 0 leaves out the Destroy event. Both kChild instances become marked, but
  // the trace has a single clean-up line, for the one whose Create ran.
  Call(F_InstanceDestroy, nullptr, {Real(kChild), Real(0)});
  EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"cleanup " + std::to_string(created->i_id)}));
  EXPECT_TRUE(created->Is(INSTANCE_MARKED));
  EXPECT_TRUE(unborn->Is(INSTANCE_MARKED));
  EXPECT_EQ(CInstance::ms_markedCount, marked + 2);
  // Self by default, with the Destroy event; marked ones are left alone.
  CInstance* self = Add(kChild, 0, 0);
  Call(F_InstanceDestroy, self, {});
  // The second call finds self already marked, so the trace below still holds one destroy and one
  // cleanup.
  Call(F_InstanceDestroy, self, {});
  EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"destroy " + std::to_string(self->i_id),
                                                   "cleanup " + std::to_string(self->i_id)}));
  // Target -5 matches no instance, so the call passes quietly.
  Call(F_InstanceDestroy, nullptr, {Real(-5)});
  CInstance* direct = Add(kChild, 0, 0);
  RValue target = Real(direct->i_id);
  // The direct entry takes pointers to its arguments and here works without a self, by id alone.
  RValue* pointers[] = {&target};
  QJKZL_instance_destroy(nullptr, nullptr, 1, pointers);
  EXPECT_TRUE(direct->Is(INSTANCE_MARKED));
}

TEST_F(InstanceBuiltins, CopyTakesTheVariablesUnderANewIdWithoutEvents) {
  CInstance* self = Add(kChild, 12, 13);
  self->Add("hp", 9.0, 0);
  // Saved before the copy, which must take exactly the next id.
  const int maxid = room_maxid;
  const RValue& result = Call(F_InstanceCopy, self, {Real(0)});
  const int id = IdOf(result);
  EXPECT_EQ(id, maxid + 1);
  CInstance* copy = CInstance::Find(id);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->i_x, 12);
  EXPECT_EQ(copy->FindValue("hp")->val, 9);
  EXPECT_EQ(copy->i_objindex, kChild);
  // The original must still be found under its own id after the copy has been registered.
  EXPECT_EQ(CInstance::Find(self->i_id), self);
  EXPECT_TRUE(TakeTrace().empty());
  // With argument 1 the copy runs events, which leave two trace entries where the earlier copy
  // left none.
  Call(F_InstanceCopy, self, {Real(1)});
  EXPECT_EQ(TakeTrace().size(), 2u);
  // From a struct: no copy, the real -1.
  QJObjectBase* shape = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  // The struct is cast because the handler expects an instance pointer; the command must notice
  // its kind and raise the error.
  EXPECT_EQ(ErrorOf([&] { Call(F_InstanceCopy, reinterpret_cast<CInstance*>(shape), {Real(0)}); }),
            "instance_copy : source is not an instance");
  g_fSuppressErrors = true;
  // Counted before the call to show that a refused copy adds no instance to the room.
  const int count = m_room->m_Active.count();
  const RValue& none = Call(F_InstanceCopy, reinterpret_cast<CInstance*>(shape), {Real(0)});
  EXPECT_EQ(none.Kind(), VALUE_REAL);
  EXPECT_EQ(none.val, -1);
  EXPECT_EQ(m_room->m_Active.count(), count);
}

TEST_F(InstanceBuiltins, IdGetChangeAndThePositionCommands) {
  CInstance* first = Add(kPlain, 0, 0);
  first->i_flags |= INSTANCE_MARKED;  // still counted here
  CInstance* second = Add(kChild, 50, 50);
  // Unlike instance_find, this indexes the active instances with the marked ones included;
  // out-of-range positions give noone.
  EXPECT_EQ(IdOf(Call(F_InstanceIdGet, nullptr, {Real(0)})), first->i_id);
  EXPECT_EQ(IdOf(Call(F_InstanceIdGet, nullptr, {Real(1)})), second->i_id);
  EXPECT_EQ(IdOf(Call(F_InstanceIdGet, nullptr, {Real(2)})), kNoone);
  EXPECT_EQ(IdOf(Call(F_InstanceIdGet, nullptr, {Real(-1)})), kNoone);
  // The 0 asks for no events. The exact trace check further down also covers this call, since an
  // event run here would appear in it.
  Call(F_InstanceChange, second, {Real(kPlain), Real(0)});
  EXPECT_EQ(second->i_objindex, kPlain);
  // The point (55, 55) falls in second's box at (50, 50), and the final 1 runs the events of the
  // new object.
  Call(F_PositionChange, nullptr, {Real(55), Real(55), Real(kChild), Real(1)});
  EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"precreate 100002", "create 100002"}));
  Call(F_PositionDestroy, nullptr, {Real(55), Real(55)});
  EXPECT_TRUE(second->Is(INSTANCE_MARKED));
}

}  // namespace
}  // namespace commands_test
