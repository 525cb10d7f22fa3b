// The managed-instance section byte by byte, against sections built by
// hand from the instances' members.
#include <gtest/gtest.h>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/MethodValues.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptException.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/SharedPrototypes.h"
#include "Files/Instance/Room.h"
#include "Files/Multiplayer/InstanceSerializer.h"
#include "Files/Multiplayer/ManagedInstances.h"
#include "Files/Sequence/AnimCurve.h"
#include "Files/Sequence/AnimCurveManager.h"
#include "tests/Files/Multiplayer/RollbackWorld.h"
#include "tests/Files/Multiplayer/TestValues.h"

namespace rollback_test {
namespace {

// The tail of a record or object: its variables, each a name and a value's bytes.
Bytes Vars(std::vector<std::pair<const char*, Bytes>> entries) {
  // A 32-bit count, then for each entry its zero-terminated name followed by the value.
  // Vars({{"vida", Real(3)}}) is 4 + 5 + 12 = 21 bytes.
  Bytes b;
  b.s32(int32_t(entries.size()));
  for (auto& [name, value] : entries) b.text(name).add(value);
  return b;
}

Bytes Real(double n) { return Bytes().u32(VALUE_REAL).f64(n); }

class SaveTest : public RollbackWorld {};

TEST_F(SaveTest, AnEmptyRoomGivesACountOfZeroAndAOneWordList) {
  Make(kPlain, 5, 5);  // not managed: not saved
  std::vector<int32_t> ids;
  EXPECT_EQ(Save(&ids), (std::vector<uint8_t>{0, 0, 0, 0}));
  // The id list begins with its own count, so an empty one is still one word.
  EXPECT_EQ(ids, (std::vector<int32_t>{0}));
}

TEST_F(SaveTest, OneInstanceRecordHoldsItsMembersInOrderWithTheBoxLeftRightTopBottom) {
  CInstance* unit = Make(kUnit, 10, 20);
  Make(kPlain, 1, 1);
  // Four different values, so a swapped pair shows: the member order is left, top, right, bottom,
  // but the section holds left, right, top, bottom, which is 1, 3, 2, 4.
  unit->i_bbox = {1, 2, 3, 4};  // left, top, right, bottom
  // A dirty box would be recomputed by the save, and the values set above would be lost.
  unit->i_flags &= ~INSTANCE_BBOX_DIRTY;
  unit->i_flags |= INSTANCE_IN_COLLISION_TREE;  // never saved
  unit->i_timer[3] = 42;
  unit->i_mouseover = -2;
  unit->i_lastframecount = 6;
  // The layer bit has to be set here, or its absence from the saved flags would prove nothing.
  ASSERT_TRUE(unit->Is(INSTANCE_ON_LAYER));
  const uint32_t flags = unit->i_flags & ~(INSTANCE_ON_LAYER | INSTANCE_IN_COLLISION_TREE);
  std::vector<int32_t> ids;
  const std::vector<uint8_t> section = Save(&ids);
  EXPECT_EQ(section, Bytes().s32(1).add(RecordHead(unit)).s32(0).data);
  EXPECT_EQ(ids, (std::vector<int32_t>{1, unit->i_id}));
  uint32_t savedFlags;
  std::memcpy(&savedFlags, section.data() + 4, 4);
  EXPECT_EQ(savedFlags, flags);
  float box[4];
  // Byte 116: the 4-byte instance count, then 56 bytes and 14 words of the record come before the
  // box.
  std::memcpy(box, section.data() + 4 + 56 + 14 * 4, 16);
  EXPECT_EQ(std::vector<float>(box, box + 4), (std::vector<float>{1, 3, 2, 4}));
  int32_t pathFlag;
  // Byte 184, the word that tells whether path fields follow. It is zero here, so the 2-byte mouse
  // value comes directly after it, at byte 188.
  std::memcpy(&pathFlag, section.data() + 4 + 56 + 18 * 4 + 4 + 48, 4);
  EXPECT_EQ(pathFlag, 0);
  int16_t mouse;
  std::memcpy(&mouse, section.data() + 4 + 56 + 18 * 4 + 4 + 48 + 4, 2);
  EXPECT_EQ(mouse, -2);
}

TEST_F(SaveTest, ADirtyBoxIsRecomputedBeforeItIsWritten) {
  CInstance* unit = Make(kUnit, 10, 20);
  unit->i_bbox = {100, 100, 100, 100};
  unit->MarkBoxDirty();
  // The save comes before RecordHead(), which reads the members: the other way round, the expected
  // bytes would be built from the old box.
  const std::vector<uint8_t> section = Save();
  EXPECT_FALSE(unit->Is(INSTANCE_BBOX_DIRTY));
  EXPECT_EQ(section, Bytes().s32(1).add(RecordHead(unit)).s32(0).data);
  EXPECT_EQ(unit->i_bbox.left, 10.0f);  // no sprite: the box is the point
}

TEST_F(SaveTest, APathRecordAddsItsThirteenFields) {
  CInstance* unit = Make(kUnit);
  SPathTimelineInfo* path = unit->PathInfo();
  path->path_index = 3;
  path->path_speed = 2.5f;
  path->path_endaction = 1;
  path->timeline_index = 4;
  path->timeline_speed = 0.5f;
  const std::vector<uint8_t> section = Save();
  Bytes expected = Bytes().s32(1).add(RecordHead(unit)).s32(0);
  EXPECT_EQ(Difference(section, expected.data), "");
  // 4 bytes for the instance count, 46 words up to and including the path flag, 13 path words, 2
  // bytes for the mouse value and two last words, the second being the variable count: 250 bytes.
  EXPECT_EQ(section.size(), size_t(4 + 4 * 46 + 4 * 13 + 2 + 4 + 4));
}

TEST_F(SaveTest, SharedStructsAndCyclesAreWrittenOnceAndNamedByRefIdAfterwards) {
  CInstance* first = Make(kUnit);
  CInstance* second = Make(kUnit);
  RValue shared = Struct();
  Set(shared.pObj, "vida", Number(3));
  Set(first, "amigo", shared);
  Set(second, "amigo", shared);
  RValue loop = Struct();
  // The struct holds itself, so a writer that went into its members before giving it a ref id
  // would recurse without end.
  Set(loop.pObj, "eu", loop);
  Set(second, "laco", loop);
  // A struct met for the first time: the byte 0, its new ref id, then its variables.
  const Bytes newShared =
      Bytes().u32(VALUE_OBJECT).s32(0).s32(OBJECT_KIND_STRUCT).u8(0).s32(0).add(Vars({{"vida", Real(3)}}));
  // The same struct met again: the byte 1 and the ref id, with no variables, 17 bytes in all.
  const Bytes knownShared = Bytes().u32(VALUE_OBJECT).s32(0).s32(OBJECT_KIND_STRUCT).u8(1).s32(0);
  // Ref ids go up across the whole section and not per instance, so this struct gets 1. Inside it
  // "eu" already names 1 as known, which means the id is given before the variables are written.
  const Bytes selfHolding =
      Bytes()
          .u32(VALUE_OBJECT)
          .s32(0)
          .s32(OBJECT_KIND_STRUCT)
          .u8(0)
          .s32(1)
          .add(Vars({{"eu", Bytes().u32(VALUE_OBJECT).s32(0).s32(OBJECT_KIND_STRUCT).u8(1).s32(1)}}));
  const std::vector<uint8_t> section = Save();
  Bytes expected =
      Bytes().s32(2).add(RecordHead(first)).add(Vars({{"amigo", newShared}})).add(RecordHead(second));
  // The second instance's variables in slot order: "amigo" was named first.
  expected.add(Vars({{"amigo", knownShared}, {"laco", selfHolding}}));
  EXPECT_EQ(Difference(section, expected.data), "");
}

TEST_F(SaveTest, ValuesOfEveryKindAreWrittenAfterTheirWholeKindWord) {
  CInstance* a = Make(kUnit);
  CInstance* b = Make(kUnit);
  CInstance* c = Make(kUnit);
  CInstance* plain = Make(kPlain);
  // An array value with no array behind it. It is written with the byte 3 and a zero, and takes no
  // ref id: "t1" after it still gets 0.
  RValue absent;
  absent.v64 = 0;
  absent.flags = 0;
  absent.kind = VALUE_ARRAY;
  RefDynamicArrayOfRValue* array = ARRAY_RefAlloc(2);
  array->m_refCount = 1;
  RValue_SetReal(&array->m_Array[0], 1);
  // A reference to a saved instance is written as its position in the section, not as its id: a is
  // 0, b is 1, c is 2.
  RValue_SetRef(&array->m_Array[1], REFTYPE_INSTANCE, c->i_id);
  RValue list;
  RValue_SetArray(&list, array);
  RValue text = Text("ola");
  RValue marked = Number(2);
  // An extra bit on top of the kind. The kind word is written with it, and the payload is still
  // that of a real.
  marked.kind |= 0x40000000;
  RValue small;
  RValue_SetInt32(&small, -9);
  RValue big;
  // Needs 41 bits, so a write cut to 32 bits would give 0.
  RValue_SetInt64(&big, int64_t(1) << 40);
  RValue yes;
  RValue_SetBool(&yes, true);
  RValue none;
  RValue_SetNull(&none);
  Set(a, "t0", absent);
  Set(a, "t1", list);
  Set(a, "t2", text);
  Set(a, "t3", marked);
  Set(a, "t4", small);
  Set(a, "t5", big);
  Set(a, "t6", yes);
  Set(a, "t7", none);
  Set(a, "t8", Ref(REFTYPE_INSTANCE, c->i_id));
  // The plain instance is not in the section and has no position there, so the reference to it is
  // written as undefined; so is the sprite reference below.
  Set(a, "t9", Ref(REFTYPE_INSTANCE, plain->i_id));
  Set(a, "ta", Ref(REFTYPE_SPRITE, 0));
  RValue undefined;
  RValue_SetUndefined(&undefined);
  Set(a, "tb", undefined);
  RValue unset;
  RValue_SetUnset(&unset);
  a->Add("tc", unset, 0);  // neither written nor counted
  const std::vector<uint8_t> section = Save();
  // A new array: the byte 0, ref id 0, the length 2, then the elements as whole values with their
  // own kind words.
  const Bytes array2 = Bytes().u32(VALUE_ARRAY).u8(0).s32(0).s32(2).add(Real(1)).u32(VALUE_REF).s32(2);
  Bytes expected = Bytes()
                       .s32(3)
                       .add(RecordHead(a))
                       .add(Vars({
                           {"t0", Bytes().u32(VALUE_ARRAY).u8(3).s32(0)},
                           {"t1", array2},
                           {"t2", Bytes().u32(VALUE_STRING).text("ola")},
                           {"t3", Bytes().u32(0x40000000).f64(2)},
                           {"t4", Bytes().u32(VALUE_INT32).s32(-9)},
                           {"t5", Bytes().u32(VALUE_INT64).u64(uint64_t(1) << 40)},
                           {"t6", Bytes().u32(VALUE_BOOL).f64(1)},
                           {"t7", Bytes().u32(VALUE_NULL)},
                           {"t8", Bytes().u32(VALUE_REF).s32(2)},
                           {"t9", Bytes().s32(VALUE_UNDEFINED)},
                           {"ta", Bytes().s32(VALUE_UNDEFINED)},
                           {"tb", Bytes().u32(VALUE_UNDEFINED)},
                       }));
  expected.add(RecordHead(b)).s32(0).add(RecordHead(c)).s32(0);
  EXPECT_EQ(Difference(section, expected.data), "");
}

TEST_F(SaveTest, VariablesComeOutInAscendingSlotIdWhateverTheMapsOrder) {
  // Slot ids are given in the order names are first seen; the map's own
  // order follows their hashes and its growth.
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) names.push_back("ordem_" + std::to_string(i));
  // The names get their slot ids here, in ascending order, before one is set on the instance.
  for (const std::string& name : names) QJObject_MemberIdOfName(name.c_str());
  CInstance* unit = Make(kUnit);
  // Set in reverse, so the order of insertion cannot pass for the order of slot ids.
  for (int i = 39; i >= 0; --i) Set(unit, names[size_t(i)].c_str(), Number(i));
  std::vector<std::pair<const char*, Bytes>> entries;
  for (int i = 0; i < 40; ++i) entries.emplace_back(names[size_t(i)].c_str(), Real(i));
  const std::vector<uint8_t> section = Save();  // first: it recomputes the dirty box
  EXPECT_EQ(Difference(section, Bytes().s32(1).add(RecordHead(unit)).add(Vars(entries)).data), "");
}

TEST_F(SaveTest, AMethodWritesItsFunctionAndBoundSelfAndACurveItsChannelsAndPoints) {
  CInstance* unit = Make(kUnit);
  const int function = TestFunction();
  RValue arguments[2];
  RValue_SetObject(&arguments[0], unit);
  RValue_SetReal(&arguments[1], function);
  RValue method;
  RValue_SetUndefined(&method);
  F_Method(method, unit, unit, 2, arguments);
  ASSERT_TRUE(IsMethodValue(&method));
  Set(unit, "acao", method);
  CAnimCurve* curve = g_AnimCurveManager.GetCurveFromName("curva");
  ASSERT_NE(curve, nullptr);
  RValue curveValue;
  RValue_SetObject(&curveValue, curve);
  Set(unit, "curva", curveValue);
  // The bound self is a short entry that ends with the object index, not a full instance record:
  // it is the unit being saved, and its record would lead back to this method.
  const Bytes methodBytes = Bytes()
                                .u32(VALUE_OBJECT)
                                .s32(0)
                                .s32(OBJECT_KIND_SCRIPTREF)
                                .u8(0)
                                .s32(0)
                                .s32(function)
                                .s32(1)
                                .u32(VALUE_OBJECT)
                                .s32(0)
                                .s32(OBJECT_KIND_INSTANCE)
                                .s32(-1)
                                .s32(kUnit)
                                .add(Vars({{"length", Real(0)}}));  // every method has its argument count
  // The curve gets ref id 1, the next after the method's 0; the bound instance took none. Near the
  // end come the point count 2 and six floats for each point, which start with 0, 1 and with 1, 3.
  const Bytes curveBytes = Bytes()
                               .u32(VALUE_OBJECT)
                               .s32(0)
                               .s32(11)
                               .u8(0)
                               .s32(1)
                               .text("curva")
                               .s32(1)
                               .s32(1)
                               .text("altura")
                               .s32(1)
                               .s32(8)
                               .s32(2)
                               .f32(0)
                               .f32(1)
                               .f32(0)
                               .f32(0)
                               .f32(0)
                               .f32(0)
                               .f32(1)
                               .f32(3)
                               .f32(0)
                               .f32(0)
                               .f32(0)
                               .f32(0)
                               .s32(0);
  const std::vector<uint8_t> section = Save();  // first: it recomputes the dirty box
  EXPECT_EQ(Difference(section, Bytes()
                                    .s32(1)
                                    .add(RecordHead(unit))
                                    .add(Vars({{"acao", methodBytes}, {"curva", curveBytes}}))
                                    .data),
            "");
}

TEST_F(SaveTest, AValueOfAKindThatCannotBeSavedFailsTheWholeSave) {
  CInstance* unit = Make(kUnit);
  RValue vector;
  vector.v64 = 0;
  vector.flags = 0;
  vector.kind = VALUE_VEC3;
  unit->Add("vetor", vector, 0);
  IBuffer buffer(64, eBuffer_Format_Grow, 1);
  unsigned char* ids = nullptr;
  // Start values that the save must overwrite; the check for 0 below would pass by itself if count
  // began at 0.
  int length = -1, count = -1;
  try {
    Rollback::SaveManagedInstances(&buffer, ids, length, count);
    FAIL() << "no error";
  } catch (const QJKZLException& error) {
    EXPECT_STREQ(error.message(), "Can't serialize RValue with kind=4 (vec3).");
  }
  // Errors suppressed: still no saved frame.
  g_fSuppressErrors = true;
  // The same failure now comes back as false. No list is handed out, so there is nothing to free.
  EXPECT_FALSE(Rollback::SaveManagedInstances(&buffer, ids, length, count));
  EXPECT_EQ(ids, nullptr);
  EXPECT_EQ(count, 0);
  // The flag is global and would silence errors in later tests if left set.
  g_fSuppressErrors = false;
  RValue_SetUndefined(&vector);
  unit->Add("vetor", vector, 0);
}

TEST_F(SaveTest, StructsNestedPastTheLimitFailTheSave) {
  CInstance* unit = Make(kUnit);
  RValue outer = Struct();
  RValue inner = outer;
  // The outer struct and 1000 inner ones make a chain of 1001.
  for (int i = 0; i < 1000; ++i) {
    RValue next = Struct();
    Set(inner.pObj, "proximo", next);
    inner = *Get(inner.pObj, "proximo");
  }
  Set(unit, "cadeia", outer);
  IBuffer buffer(64, eBuffer_Format_Grow, 1);
  unsigned char* ids = nullptr;
  int length = 0, count = 0;
  EXPECT_FALSE(Rollback::SaveManagedInstances(&buffer, ids, length, count));
  EXPECT_EQ(ids, nullptr);
  // One level less is saved.
  Set(Get(unit, "cadeia")->pObj, "proximo", Number(0));
  RValue shorter = Struct();
  inner = shorter;
  // One struct and 998 more make a chain of 999, which the save accepts.
  for (int i = 0; i < 998; ++i) {
    RValue next = Struct();
    Set(inner.pObj, "proximo", next);
    inner = *Get(inner.pObj, "proximo");
  }
  Set(unit, "cadeia", shorter);
  // The failed save may have moved the position; from the start again, the second one writes over
  // what is there.
  buffer.Seek(eBuffer_Start, 0);
  EXPECT_TRUE(Rollback::SaveManagedInstances(&buffer, ids, length, count));
  // After a successful save the list belongs to the caller and must be given back through this
  // function.
  Rollback::FreeInstanceIdList(ids);
}

TEST_F(SaveTest, MarkedAndProvisionallyDeadInstancesAreLeftOut) {
  CInstance* living = Make(kUnit);
  CInstance* marked = Make(kUnit);
  CInstance* dead = Make(kUnit);
  marked->i_flags |= INSTANCE_MARKED;
  dead->i_flags |= INSTANCE_DESTROYED;
  std::vector<int32_t> ids;
  Save(&ids);
  EXPECT_EQ(ids, (std::vector<int32_t>{1, living->i_id}));
  // The flags were set by hand and are cleared again, so the fixture tears down ordinary
  // instances.
  marked->i_flags &= ~INSTANCE_MARKED;
  dead->i_flags &= ~INSTANCE_DESTROYED;
}

}  // namespace
}  // namespace rollback_test
