// Restoring the room from a saved section: overwrite in place, destroy what
// came later, bring back what died later, re-create what has gone, re-link
// shared objects and instance references.
#include <gtest/gtest.h>

#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptException.h"
#include "Files/Function/Game/CollisionTargets.h"
#include "Files/Instance/RollbackState.h"
#include "Files/Instance/Room.h"
#include "Files/Multiplayer/InstanceDeserializer.h"
#include "Files/Room/LayerManager.h"
#include "Files/Step/Step.h"
#include "tests/Files/Multiplayer/RollbackWorld.h"
#include "tests/Files/Multiplayer/TestValues.h"

namespace rollback_test {
namespace {

// Adds two helpers to the shared world: one to compare the room's instances as a list, one to turn
// a failing load into its message.
class RestoreTest : public RollbackWorld {
 protected:
  // Walks the active list by its links, so comparing two results checks identity and order as well
  // as the count.
  std::vector<CInstance*> RoomInstances() {
    std::vector<CInstance*> all;
    for (CInstance* i = Run_Room->m_Active.first(); i != nullptr; i = i->m_pRoomNext) all.push_back(i);
    return all;
  }
  // Gives the message of a thrown script error, or an empty text when Load returns. A load refused
  // by returning false also gives the empty text, so refusals are tested on Load itself.
  std::string LoadError(const std::vector<uint8_t>& section, const std::vector<int32_t>* ids) {
    try {
      Load(section, ids);
    } catch (const QJKZLException& error) {
      return error.message();
    }
    return "";
  }
};

// Changes built-in fields, a timer and a script variable after the save, then expects the load to
// write the old values into the same two instances.
TEST_F(RestoreTest, TheFrameSavedAStepEarlierIsOverwrittenInPlace) {
  CInstance* a = Make(kUnit, 10, 20);
  CInstance* b = Make(kUnit, 30, 40);
  Set(a, "hp", Number(5));
  Set(b, "nome", Number(1));
  std::vector<int32_t> ids;
  const std::vector<uint8_t> saved = Save(&ids);
  a->i_x = 99;
  a->i_timer[0] = 7;
  Set(a, "hp", Number(1));
  b->i_imagealpha = 0.5f;
  // Taken before the load: finding the same pointers in the same order afterwards shows that
  // neither instance was replaced.
  const std::vector<CInstance*> before = RoomInstances();
  ASSERT_TRUE(Load(saved, &ids));
  RemoveMarked();
  EXPECT_EQ(RoomInstances(), before);
  // The id list starts with its count, so ids[1] is the first saved instance.
  EXPECT_EQ(a->i_id, ids[1]);
  EXPECT_EQ(a->i_x, 10.0f);
  EXPECT_EQ(a->i_timer[0], -1);
  EXPECT_EQ(Get(a, "hp")->val, 5.0);
  EXPECT_EQ(b->i_imagealpha, 1.0f);
  EXPECT_TRUE(Trace().empty());
  std::vector<int32_t> again;
  // Saving once more and comparing bytes and ids catches differences in saved fields that the
  // checks above don't name.
  EXPECT_EQ(Difference(Save(&again), saved), "");
  EXPECT_EQ(again, ids);
}

// Places three instances around the save at frame 10: one died at frame 8, one dies at 12 and one
// is created at 12. Only the middle one may come back to life.
TEST_F(RestoreTest, DestroyedCreatedLaterRevivedDiedLaterAndDeadBeforeStaysDead) {
  CInstance* diedBefore = Make(kUnit);
  SetCurrentRollbackFrame(8);
  DoDestroy(diedBefore, true, false);
  ASSERT_TRUE(diedBefore->Is(INSTANCE_DESTROYED));
  SetCurrentRollbackFrame(10);
  CInstance* diesLater = Make(kUnit, 4, 4);
  Set(diesLater, "hp", Number(3));
  std::vector<int32_t> ids;
  const std::vector<uint8_t> saved = Save(&ids);
  // One living instance is listed: the count 1, then its id. The one that died at frame 8 has no
  // entry, which is why the load must leave it dead.
  EXPECT_EQ(ids, (std::vector<int32_t>{1, diesLater->i_id}));

  SetCurrentRollbackFrame(12);
  Set(diesLater, "hp", Number(0));
  DoDestroy(diesLater, true, false);  // provisionally dead at frame 12
  CInstance* createdLater = Make(kUnit);
  const int laterId = createdLater->i_id;
  // The deaths at frames 8 and 12 are both still provisional. The load takes back the later one,
  // so the count falls from 2 to 1.
  ASSERT_EQ(CInstance::ms_provisionallyDeadCount, 2);

  SetCurrentRollbackFrame(10);  // the caller moves to the loaded frame first
  ASSERT_TRUE(Load(saved, &ids));
  EXPECT_EQ(Trace(), (std::vector<std::string>{"cleanup #" + std::to_string(laterId)}));  // no destroy event
  EXPECT_FALSE(diesLater->Is(INSTANCE_DESTROYED));
  EXPECT_EQ(Get(diesLater, "hp")->val, 3.0);
  EXPECT_TRUE(diedBefore->Is(INSTANCE_DESTROYED));
  EXPECT_EQ(CInstance::ms_provisionallyDeadCount, 1);
  RemoveMarked();
  EXPECT_EQ(CInstance::Find(laterId), nullptr);
  EXPECT_EQ(CInstance::Find(diesLater->i_id), diesLater);
}

// The keeper refers to the lost instance twice, by id and by object pointer. The id works again
// once the new instance carries the saved id, but the pointer has to be linked to the new object.
TEST_F(RestoreTest, AListedInstanceThatHasGoneComesBackWithItsSavedIdAndReferencesFindIt) {
  CInstance* keeper = Make(kKeeper, 1, 2);
  CInstance* gone = Make(kUnit, 50, 60);
  const int goneId = gone->i_id;
  Set(gone, "hp", Number(8));
  Set(keeper, "alvo", Ref(REFTYPE_INSTANCE, goneId));
  RValue held;
  RValue_SetObject(&held, gone);
  Set(keeper, "objeto", held);
  std::vector<int32_t> ids;
  const std::vector<uint8_t> saved = Save(&ids);
  DoDestroy(gone, false, true);  // destroyed for good
  RemoveMarked();
  // Makes sure the instance has really gone; otherwise the load could pass by overwriting it in
  // place.
  ASSERT_EQ(CInstance::Find(goneId), nullptr);

  ASSERT_TRUE(Load(saved, &ids));
  CInstance* back = CInstance::Find(goneId);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->i_objindex, kUnit);
  EXPECT_EQ(back->i_x, 50.0f);
  EXPECT_EQ(back->i_y, 60.0f);
  EXPECT_EQ(Get(back, "hp")->val, 8.0);
  // Only the low 32 bits are compared, since that is where the reference holds the id.
  EXPECT_EQ(Get(keeper, "alvo")->v64 & 0xFFFFFFFF, uint32_t(goneId));
  EXPECT_EQ(Get(keeper, "objeto")->pObj, back);  // completed after the last record
  std::vector<int32_t> again;
  EXPECT_EQ(Difference(Save(&again), saved), "");
  EXPECT_EQ(again, ids);
}

// Covers what a load does with values that are not plain numbers: a struct held by two instances,
// an array that contains itself, and a variable the section doesn't know.
TEST_F(RestoreTest, VariablesAddedLaterKeepTheirValuesAndSharedStructsStayShared) {
  CInstance* a = Make(kUnit);
  CInstance* b = Make(kUnit);
  RValue shared = Struct();
  Set(shared.pObj, "vida", Number(3));
  Set(a, "amigo", shared);
  Set(b, "amigo", shared);
  RValue loop = Array(2);
  // The array is met again while its own elements are being read, so the reader must know it by
  // its ref id before it reads them.
  RValue_Assign(&loop.pRefArray->m_Array[1], &loop);  // holds itself
  Set(a, "laco", loop);
  std::vector<int32_t> ids;
  const std::vector<uint8_t> saved = Save(&ids);
  // Added after the save, so the section has no value for it. The load overwrites the variables it
  // finds in the record and doesn't remove others.
  Set(a, "novo", Number(11));
  ASSERT_TRUE(Load(saved, &ids));
  EXPECT_EQ(Get(a, "novo")->val, 11.0);
  QJObjectBase* first = Get(a, "amigo")->pObj;
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, shared.pObj);  // a new object of this load
  EXPECT_EQ(Get(b, "amigo")->pObj, first);
  // A write through one holder that shows through the other proves that both hold one struct, not
  // two equal copies.
  Set(first, "vida", Number(9));
  EXPECT_EQ(Get(Get(b, "amigo")->pObj, "vida")->val, 9.0);
  RValue* restored = Get(a, "laco");
  ASSERT_EQ(restored->Kind(), VALUE_ARRAY);
  EXPECT_EQ(restored->pRefArray->m_Array[1].pRefArray, restored->pRefArray);
  // Break the cycles so the arrays can go.
  RValue_SetUndefined(&loop);
  RValue none = Number(0);
  RValue_Assign(&restored->pRefArray->m_Array[1], &none);
}

TEST_F(RestoreTest, AnAbsentArrayComesBackEmptyAndARecordWithoutPathLeavesThePathAlone) {
  CInstance* unit = Make(kUnit);
  RValue absent;
  absent.v64 = 0;
  absent.flags = 0;
  // The fields are set by hand to get a value of array kind with no array behind it. It must load
  // as a real array of length 0, not as a null pointer.
  absent.kind = VALUE_ARRAY;
  unit->Add("lista", absent, 0);
  std::vector<int32_t> ids;
  const std::vector<uint8_t> saved = Save(&ids);
  // The path info is first asked for after the save, so the record carries none. The load must
  // then keep both the pointer and the values set here.
  SPathTimelineInfo* path = unit->PathInfo();
  path->path_index = 4;
  path->path_speed = 3;
  ASSERT_TRUE(Load(saved, &ids));
  RValue* list = Get(unit, "lista");
  ASSERT_EQ(list->Kind(), VALUE_ARRAY);
  ASSERT_NE(list->pRefArray, nullptr);
  EXPECT_EQ(list->pRefArray->m_length, 0);
  EXPECT_EQ(unit->m_pPathInfo, path);
  EXPECT_EQ(path->path_index, 4);
  EXPECT_EQ(path->path_speed, 3.0f);
}

// The unit is taken off its layer and given another layer's id before the load. It ends up on
// kUpperLayer, so the load goes by the i_layer the instance has at that time and doesn't set it
// back to the layer it was saved on.
TEST_F(RestoreTest, TheInstanceReturnsToTheLayerItNames) {
  CInstance* unit = Make(kUnit);
  std::vector<int32_t> ids;
  const std::vector<uint8_t> saved = Save(&ids);
  CLayerManager::RemoveInstanceFromLayer(Run_Room, CLayerManager::GetLayerFromID(Run_Room, kInstancesLayer),
                                         unit);
  ASSERT_EQ(CLayerManager::GetLayerIDForInstance(Run_Room, unit->i_id), -1);
  unit->i_layer = kUpperLayer;
  ASSERT_TRUE(Load(saved, &ids));
  EXPECT_EQ(CLayerManager::GetLayerIDForInstance(Run_Room, unit->i_id), kUpperLayer);
  EXPECT_EQ(unit->i_layer, kUpperLayer);
  EXPECT_TRUE(unit->Is(INSTANCE_ON_LAYER));
}

// These two failures are found while records are being read, so they arrive as script errors and
// not as a false result.
TEST_F(RestoreTest, ReadingErrorsNameTheBadPositionAndTheMissingInstance) {
  CInstance* a = Make(kUnit);
  Make(kUnit);
  CInstance* c = Make(kUnit);
  Set(a, "alvo", Ref(REFTYPE_INSTANCE, c->i_id));
  std::vector<int32_t> ids;
  const std::vector<uint8_t> saved = Save(&ids);
  // The first two records with a two-id list: position 2 is out of range.
  std::vector<int32_t> shortList = {2, ids[1], ids[2]};
  // Replaces the leading four-byte count 3 with 2 and keeps the rest. The short list has positions
  // 0 and 1, while the reference in `a` names c by position 2.
  Bytes section = Bytes().s32(2);
  section.data.insert(section.data.end(), saved.begin() + 4, saved.end());
  EXPECT_EQ(
      LoadError(section.data, &shortList),
      "Instance mapping is enabled but we tried to deserialise an out of range index. 2 is not in [0, 2].");

  // The failed load destroyed c (not in the short list) before it failed.
  CInstance* holder = Make(kUnit);
  // An instance of kPlain gets no record of its own. The holder's record can only name it, so once
  // it is destroyed the load has nothing to re-create it from and must stop.
  CInstance* plain = Make(kPlain);
  RValue held;
  RValue_SetObject(&held, plain);
  Set(holder, "objeto", held);
  const int plainId = plain->i_id;
  std::vector<int32_t> ids2;
  const std::vector<uint8_t> withObject = Save(&ids2);
  DoDestroy(plain, false, true);
  RemoveMarked();
  EXPECT_EQ(LoadError(withObject, &ids2), "Couldn't find instance " + std::to_string(plainId) +
                                              " of object 1 (obj_plain) referenced in rollback data.");
}

// Each case damages the section or the list in one way. The load must find that out before its
// first write, because a load stopped halfway would leave a mixed room.
TEST_F(RestoreTest, ASectionThatDoesNotFitTheGameIsRefusedBeforeAnythingChanges) {
  CInstance* unit = Make(kUnit, 3, 3);
  std::vector<int32_t> ids;
  const std::vector<uint8_t> saved = Save(&ids);
  // Differs from the saved 3, so even a partial overwrite would show.
  unit->i_x = 50;
  struct Case {
    const char* what;
    std::vector<uint8_t> section;
    std::vector<int32_t> list;
  };
  std::vector<uint8_t> badObject = saved;
  // Offset 8 lies after the four-byte record count and the first four bytes of the record.
  badObject[8] = 77;  // object index 77
  std::vector<uint8_t> hugeCount = saved;
  // Byte 3 is the high byte of the little-endian count, so 1 becomes 0x10000001, far more records
  // than the section could hold.
  hugeCount[3] = 0x10;
  std::vector<uint8_t> cut(saved.begin(), saved.end() - 3);
  // The last two cases keep the section whole and spoil the list: one announces five ids but holds
  // one, the other names two instances for a section of one record.
  const Case cases[] = {
      {"object index not in the game", badObject, ids},
      {"count beyond the bytes", hugeCount, ids},
      {"record cut short", cut, ids},
      {"list count beyond its bytes", saved, {5, ids[1]}},
      {"list and section disagree", saved, {2, ids[1], ids[1] + 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(Load(c.section, &c.list));
    EXPECT_EQ(unit->i_x, 50.0f);
    EXPECT_FALSE(unit->Is(INSTANCE_MARKED));
  }
}

TEST_F(RestoreTest, AListedInstanceDeactivatedSinceIsActivatedInPlaceNotMadeTwice) {
  CInstance* unit = Make(kUnit, 3, 4);
  std::vector<int32_t> ids;
  const std::vector<uint8_t> saved = Save(&ids);
  unit->Deactivate();
  // Deactivate only takes effect on the lists here, when the unit moves from the active to the
  // deactivated one. The load must look there too, or it would make a second instance with the
  // same id.
  UpdateActiveLists();
  ASSERT_TRUE(unit->Is(INSTANCE_IN_DEACTIVE_LIST));
  const int before = room_maxid;
  ASSERT_TRUE(Load(saved, &ids));
  EXPECT_EQ(room_maxid, before);  // nothing made
  EXPECT_FALSE(unit->Is(INSTANCE_DEACTIVATED));
  // The load clears the flag at once, but the unit returns to the active list only with this
  // update.
  UpdateActiveLists();
  EXPECT_TRUE(Run_Room->m_Active.Contains(unit));
  EXPECT_FALSE(unit->Is(INSTANCE_IN_DEACTIVE_LIST));
  EXPECT_EQ(Difference(Save(), saved), "");
}

// Builds sections by hand whose sizes may be plausible but whose values contradict each other. All
// must be refused with false, before the unit is touched.
TEST_F(RestoreTest, SectionsThatWouldMisleadTheReaderAreRefused) {
  CInstance* unit = Make(kUnit);
  // A valid head taken from a living unit, so that what follows it is the only reason for a
  // refusal.
  const Bytes head = RecordHead(unit);
  // Wraps one value as the variable "v" of a section with a single record.
  auto withVariable = [&](const Bytes& value) {
    return Bytes().s32(1).add(head).s32(1).text("v").add(value).data;
  };
  // A struct written out in full, which gives ref id 0. Its u8 is 0; a 1 there means a reference
  // back to an id given earlier, as the case with id 4 uses it.
  const Bytes structRef0 = Bytes().u32(VALUE_OBJECT).s32(0).s32(0).u8(0).s32(0).s32(0);
  Bytes deep;
  // Each array has one element, the next array, so 1001 levels stand above the single undefined
  // value at the bottom.
  for (int i = 0; i < 1001; ++i) deep.u32(VALUE_ARRAY).u8(3).s32(1);
  deep.u32(VALUE_UNDEFINED);
  struct Case {
    const char* what;
    std::vector<uint8_t> section;
  };
  const Case cases[] = {
      {"an array named by a struct's ref id", Bytes()
                                                  .s32(1)
                                                  .add(head)
                                                  .s32(2)
                                                  .text("a")
                                                  .add(structRef0)
                                                  .text("b")
                                                  .u32(VALUE_ARRAY)
                                                  .u8(1)
                                                  .s32(0)
                                                  .data},
      {"an array said to be the instance", withVariable(Bytes().u32(VALUE_ARRAY).u8(2))},
      {"a ref id never given", withVariable(Bytes().u32(VALUE_OBJECT).s32(0).s32(0).u8(1).s32(4))},
      {"a ref id given twice",
       Bytes().s32(1).add(head).s32(2).text("a").add(structRef0).text("b").add(structRef0).data},
      {"a method of a function the game lacks",
       withVariable(Bytes().u32(VALUE_OBJECT).s32(0).s32(3).u8(0).s32(0).s32(4321).s32(0).s32(0))},
      {"an object kind nothing makes",
       withVariable(Bytes().u32(VALUE_OBJECT).s32(0).s32(6).u8(0).s32(0).s32(0))},
      {"a value kind no state holds", withVariable(Bytes().u32(VALUE_VEC3))},
      {"a text without its end", Bytes().s32(1).add(head).s32(1).u8('v').data},
      {"an array longer than the bytes", withVariable(Bytes().u32(VALUE_ARRAY).u8(3).s32(1 << 30))},
      {"arrays nested past the limit", withVariable(deep)},
  };
  std::vector<int32_t> ids = {1, unit->i_id};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    unit->i_x = 77;
    // Tried with and without an id list, because the checks on values must hold on both ways into
    // the loader.
    EXPECT_FALSE(Load(c.section, &ids));
    EXPECT_FALSE(Load(c.section, nullptr));
    EXPECT_EQ(unit->i_x, 77.0f);
  }
}

// With no list there are no ids to match, so the record can't be tied to an existing instance and
// a new one is made.
TEST_F(RestoreTest, WithoutAListEveryRecordMakesANewInstance) {
  Make(kUnit, 7, 8);
  const std::vector<uint8_t> saved = Save();
  // Removes the saved unit first, so the one instance gained below can only come from the record.
  Run_Room->ClearManagedInstances();
  const size_t before = RoomInstances().size();
  ASSERT_TRUE(Load(saved, nullptr));
  const std::vector<CInstance*> after = RoomInstances();
  ASSERT_EQ(after.size(), before + 1);
  EXPECT_EQ(after.back()->i_objindex, kUnit);
  EXPECT_EQ(after.back()->i_x, 7.0f);
}

}  // namespace
}  // namespace rollback_test
