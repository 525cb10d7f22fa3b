/*
 * Checks how an instance is built, changed, copied and destroyed, and what each step does to the
 * state it shares with others: the per-object instance lists, the id map, the pending change and
 * activation arrays and the dirty flags. The tests mainly make instances through the fixture,
 * drive one group of setters and then read the fields directly. An object change works in two
 * stages: it alters the instance and queues it at once, and the lists follow only at the relink.
 * The last tests cover physics shapes built from an object and the lookups made through the
 * instance world.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "Files/Code/Conversions.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptException.h"
#include "Files/Instance/PhysicsHooks.h"
#include "Files/Instance/Room.h"
#include "Files/Variable/InstanceAccess.h"
#include "InstanceTestSupport.h"

namespace {

using instance_test::InstanceTest;
using instance_test::kChild;
using instance_test::kOther;
using instance_test::kPlain;
using instance_test::kSolid;
using instance_test::kSpriteOne;
using instance_test::kSpriteThree;

TEST_F(InstanceTest, ConstructionTakesDefaultsFromTheObject) {
  // The counter is static and is copied into each new instance, so an unusual value shows that it
  // was really read. It is put back to 0 at the end because it outlives the test.
  CInstance::ms_CurrentCreateCounter = 41;
  CInstance* a = Make(kPlain, 10, 20, 100007);
  EXPECT_EQ(a->m_kind, OBJECT_KIND_INSTANCE);
  EXPECT_GE(a->m_slot, 0);
  ASSERT_NE(a->m_pPrototype, nullptr);
  EXPECT_STREQ(a->m_pPrototype->m_class, "[[Instance]]");
  EXPECT_EQ(a->m_pPrototype, Make(kOther)->m_pPrototype);  // one prototype for all
  EXPECT_EQ(a->i_createcounter, 41);
  EXPECT_EQ(a->i_id, 100007);
  EXPECT_EQ(a->i_objindex, kPlain);
  EXPECT_EQ(a->m_pObject, Object_Data(kPlain));
  EXPECT_EQ(a->i_flags, INSTANCE_DRAWN_BY_SEQUENCE | INSTANCE_VISIBLE | INSTANCE_BBOX_DIRTY);
  EXPECT_EQ(a->i_spriteindex, kSpriteThree);
  EXPECT_EQ(a->i_maskindex, -1);
  EXPECT_FLOAT_EQ(a->i_depth, 5.0f);
  // The start and previous positions begin equal to the position itself, so a new instance has no
  // movement behind it.
  for (float v : {a->i_x, a->i_xstart, a->i_xprevious}) EXPECT_FLOAT_EQ(v, 10.0f);
  for (float v : {a->i_y, a->i_ystart, a->i_yprevious}) EXPECT_FLOAT_EQ(v, 20.0f);
  EXPECT_FLOAT_EQ(a->i_gravitydir, 270.0f);
  EXPECT_FLOAT_EQ(a->i_imagescalex, 1.0f);
  EXPECT_FLOAT_EQ(a->i_seqvalue2, 1.0f);
  EXPECT_FLOAT_EQ(a->i_lastframecount, -1.0f);
  EXPECT_EQ(a->i_imageblend, 0xFFFFFFu);
  EXPECT_EQ(a->i_layer, -1);
  EXPECT_EQ(a->i_mouseover, 2);
  EXPECT_EQ(a->i_deathframe, -1);
  EXPECT_EQ(a->i_collisionstamp, -1);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(a->i_timer[k], -1);
  // A node that points to itself is an empty ring: the instance is in no collision test list yet.
  EXPECT_EQ(a->m_CollisionTestNode.next, &a->m_CollisionTestNode);
  EXPECT_TRUE(Object_Data(kPlain)->m_Instances.Contains(a));
  // Construction does not enter the id map.
  EXPECT_EQ(CInstance::Find(100007), nullptr);

  // Passing false keeps the instance out of its object's lists, while the object's settings are
  // still applied. This object is not visible, so the visible flag is absent here and solid,
  // persistent and managed take its place.
  CInstance* s = Make(kSolid, 0, 0, 100008, false);
  EXPECT_EQ(s->i_flags, INSTANCE_DRAWN_BY_SEQUENCE | INSTANCE_SOLID | INSTANCE_PERSISTENT | INSTANCE_MANAGED |
                            INSTANCE_BBOX_DIRTY);
  EXPECT_EQ(s->i_maskindex, 3);
  EXPECT_FLOAT_EQ(s->i_depth, -10.0f);
  EXPECT_FALSE(Object_Data(kSolid)->m_Instances.Contains(s));
  CInstance::ms_CurrentCreateCounter = 0;
}

// An instance's block is not zero-filled before construction, so every field
// must get its value from the constructor: an instance built over a block of
// 0xFF bytes reads exactly as one built over zeros.
TEST_F(InstanceTest, ANewInstanceReadsTheSameWhateverItsBlockHeldBefore) {
  // Raw storage with the class's own alignment, so that the test decides what the memory holds
  // before the constructor runs.
  alignas(CInstance) unsigned char block[sizeof(CInstance)];
  std::vector<unsigned char> built[2];
  const unsigned char fills[2] = {0x00, 0xFF};
  size_t first = 0, last = 0;
  for (int k = 0; k < 2; ++k) {
    std::memset(block, fills[k], sizeof(block));
    // Not added to the object's lists, because the block is on the stack and is used again in the
    // next round.
    CInstance* instance = ::new (block) CInstance(10, 20, 100009, kPlain, false);
    // The instance's own fields, first to last declared; the base's are
    // checked by its own suite.
    first = static_cast<size_t>(reinterpret_cast<unsigned char*>(&instance->i_flags) - block);
    // One past the last field, which makes the copied range half-open. The bytes are compared with
    // any padding in that range included, so a gap between fields that keeps the old fill shows up
    // as a difference too.
    last = static_cast<size_t>(reinterpret_cast<unsigned char*>(&instance->i_lastframecount + 1) - block);
    built[k].assign(block + first, block + last);
    // Placement new has no matching delete, so the destructor is called by hand, after the bytes
    // have been copied out.
    instance->~CInstance();
  }
  for (size_t i = 0; i < built[0].size(); ++i)
    EXPECT_EQ(built[0][i], built[1][i]) << "byte " << first + i << " of " << last;
}

// Room drawing and the event walks read these for every instance on every
// pass; each further cache line they spread over is one more wait per
// instance. Lines are counted from the instance's start (its block is aligned
// to its size).
TEST_F(InstanceTest, TheFieldsEveryWalkReadsShareTwoCacheLines) {
  CInstance* a = Make(kPlain);
  const auto* start = reinterpret_cast<const unsigned char*>(a);
  auto lineOf = [&](const auto& field) {
    const auto* first = reinterpret_cast<const unsigned char*>(&field);
    const size_t firstLine = size_t(first - start) / 64,
                 lastLine = size_t(first + sizeof field - 1 - start) / 64;
    return firstLine == lastLine ? int(firstLine) : -1;
  };
  EXPECT_EQ(sizeof(QJObjectBase), 128u);
  const int walked[] = {
      lineOf(a->i_flags),       lineOf(a->m_pRoomNext),   lineOf(a->m_pObject),    lineOf(a->i_createcounter),
      lineOf(a->i_objindex),    lineOf(a->i_spriteindex), lineOf(a->i_x),          lineOf(a->i_y),
      lineOf(a->i_imagescalex), lineOf(a->i_imagescaley), lineOf(a->i_imageangle), lineOf(a->i_imageindex)};
  for (int line : walked) EXPECT_EQ(line, 2);
  const int drawnOrTested[] = {lineOf(a->i_bbox), lineOf(a->i_imagealpha), lineOf(a->i_imageblend),
                               lineOf(a->i_maskindex), lineOf(a->i_mouseover)};
  for (int line : drawnOrTested) EXPECT_EQ(line, 3);
}

TEST_F(InstanceTest, MissingObjectsLeaveTheInstanceWithoutOne) {
  CInstance* a = Make(kPlain);
  a->SetObjectIndex(-1, true);  // stores 0, looks up -1
  EXPECT_EQ(a->i_objindex, 0);
  EXPECT_EQ(a->m_pObject, nullptr);
  EXPECT_FALSE(Object_Data(kPlain)->m_Instances.Contains(a));
  // An unknown index given at construction is stored as it is, unlike the -1 above. There is no
  // object to take defaults from, so the sprite stays -1.
  CInstance* b = Make(77);
  EXPECT_EQ(b->i_objindex, 77);
  EXPECT_EQ(b->m_pObject, nullptr);
  EXPECT_EQ(b->i_spriteindex, -1);
}

// An object's own list holds only its direct instances, while its all-instances list also takes
// those of its descendants. Destroying the child must therefore clear an entry in the parent's
// list as well.
TEST_F(InstanceTest, ChildInstancesJoinTheirAncestorsAllInstanceLists) {
  CInstance* c = Make(kChild);
  EXPECT_TRUE(Object_Data(kChild)->m_Instances.Contains(c));
  EXPECT_TRUE(Object_Data(kPlain)->m_AllInstances.Contains(c));
  EXPECT_FALSE(Object_Data(kPlain)->m_Instances.Contains(c));
  delete c;
  // The fixture deletes whatever is still in m_made, so an instance deleted by a test has to be
  // taken out. Popping the back is right only because it was the last one made.
  m_made.pop_back();
  EXPECT_EQ(Object_Data(kPlain)->m_AllInstances.count(), 0);
}

TEST_F(InstanceTest, ObjectChangeWaitsForTheRelink) {
  CInstance* a = Make(kPlain);
  // Two changes before one relink: the instance is queued once, and the old object stays the one
  // whose lists still hold it. Had the second change recorded kSolid instead, the relink would
  // look in the wrong lists and leave the entry under kPlain.
  a->ChangeObjectIndex(kSolid);
  a->ChangeObjectIndex(kOther);
  EXPECT_EQ(g_InstanceChangeArray.count, 1);
  EXPECT_EQ(a->i_objindex, kOther);
  EXPECT_EQ(a->m_pObject, Object_Data(kOther));
  EXPECT_EQ(a->m_pOldObject, Object_Data(kPlain));  // the first one is kept
  EXPECT_TRUE(a->Is(INSTANCE_OBJECT_CHANGED));
  EXPECT_EQ(a->i_spriteindex, -1);
  // The lists are unchanged until the relink.
  EXPECT_TRUE(Object_Data(kPlain)->m_Instances.Contains(a));
  EXPECT_FALSE(Object_Data(kOther)->m_Instances.Contains(a));
  a->RelinkObjectTypes();
  EXPECT_EQ(a->m_pOldObject, nullptr);
  EXPECT_FALSE(Object_Data(kPlain)->m_Instances.Contains(a));
  EXPECT_TRUE(Object_Data(kOther)->m_Instances.Contains(a));

  // Destroyed with a change pending: it leaves the old object's lists too.
  CInstance* b = Make(kPlain);
  // The solid flag comes over from the new object at once, while list membership still belongs to
  // kPlain. The destructor has to look there and not only at the current object.
  b->ChangeObjectIndex(kSolid);
  EXPECT_TRUE(b->Is(INSTANCE_SOLID));
  delete b;
  m_made.pop_back();
  EXPECT_FALSE(Object_Data(kPlain)->m_Instances.Contains(b));
  EXPECT_EQ(g_InstanceChangeArray.count, 1);
}

TEST_F(InstanceTest, IdMapFindsInstancesByTheirId) {
  CInstance* a = Make(kPlain, 0, 0, 100001);
  a->SetID(100001, true);
  EXPECT_EQ(CInstance::Find(100001), a);
  // Entering the map under a new id also drops the old key, so one instance is not found under two
  // ids.
  a->SetID(100002, true);
  EXPECT_EQ(CInstance::Find(100001), nullptr);
  EXPECT_EQ(CInstance::Find(100002), a);
  // With false only the field changes: the map still leads from 100002 to this instance although
  // its own id now reads 100003.
  a->SetID(100003, false);
  EXPECT_EQ(a->i_id, 100003);
  EXPECT_EQ(CInstance::Find(100002), a);
  EXPECT_EQ(CInstance::Find(-1), nullptr);
  // The field is brought back in line with the map's key before the delete, after which the entry
  // is gone too.
  a->SetID(100002, false);
  delete a;
  m_made.pop_back();
  EXPECT_EQ(CInstance::Find(100002), nullptr);
  EXPECT_EQ(Instance_MapCount(), 0);

  // Allocated directly and not through Make, so the fixture keeps no pointer to an instance that
  // FINALIZE_Instance_Class deals with.
  CInstance* left = CInstance::Alloc(0, 0, 100009, kPlain, true);
  left->SetID(100009, true);
  FINALIZE_Instance_Class();
  EXPECT_EQ(Instance_MapCount(), 0);
  EXPECT_EQ(Object_Data(kPlain)->m_Instances.count(), 0);
}

// Directions are degrees counted anticlockwise and kept within one turn, while y grows downwards
// on screen. So hspeed is speed * cos and vspeed is -speed * sin: direction 270 with speed 4 gives
// (0, 4). Setting a component works the other way and derives speed and direction from the pair.
TEST_F(InstanceTest, MotionRulesKeepSpeedAndComponentsConsistent) {
  struct Case {
    const char* what;
    void (*act)(CInstance*);
    float direction, speed, hspeed, vspeed;
  } cases[] = {
      {"direction -90",
       [](CInstance* i) {
         i->SetSpeed(4);
         i->SetDirection(-90);
       },
       270, 4, 0, 4},
      {"direction 450",
       [](CInstance* i) {
         // 450 is one full turn and 90, so the stored direction is 90 and the motion goes up the
         // screen, with a negative vspeed.
         i->SetSpeed(2);
         i->SetDirection(450);
       },
       90, 2, 0, -2},
      {"direction 180",
       [](CInstance* i) {
         i->SetSpeed(3);
         i->SetDirection(180);
       },
       180, 3, -3, 0},
      {"direction 45",
       [](CInstance* i) {
         i->SetSpeed(2);
         i->SetDirection(45);
       },
       45, 2, 1.4142135f, -1.4142135f},
      {"hspeed 0, vspeed 0",
       [](CInstance* i) {
         // The 30 does not survive: an hspeed of 5 with no vspeed turns the direction to 0, and
         // stopping afterwards leaves that 0 in place.
         i->SetDirection(30);
         i->SetHspeed(5);
         i->SetHspeed(0);
       },
       0, 0, 0, 0},
      {"hspeed then vspeed",
       [](CInstance* i) {
         // The components (3, -4) give a speed of sqrt(9 + 16) = 5 and a direction of atan2(4, 3),
         // about 53.13 degrees; the vertical sign is turned because up is negative.
         i->SetHspeed(3);
         i->SetVspeed(-4);
       },
       53.130104f, 5, 3, -4},
      {"vspeed down", [](CInstance* i) { i->SetVspeed(2); }, 270, 2, 0, 2},
      {"vspeed up", [](CInstance* i) { i->SetVspeed(-2); }, 90, 2, 0, -2},
      {"hspeed left", [](CInstance* i) { i->SetHspeed(-1); }, 180, 1, -1, 0},
      {"left then stop",
       [](CInstance* i) {
         // When both components become zero there is no direction to derive, so the last one, 180,
         // is kept.
         i->SetHspeed(-1);
         i->SetHspeed(0);
       },
       180, 0, 0, 0},
  };
  for (const Case& c : cases) {
    CInstance* a = Make(kOther);
    c.act(a);
    EXPECT_NEAR(a->i_direction, c.direction, 1e-4) << c.what;
    EXPECT_NEAR(a->i_speed, c.speed, 1e-5) << c.what;
    EXPECT_NEAR(a->i_hspeed, c.hspeed, 1e-5) << c.what;
    EXPECT_NEAR(a->i_vspeed, c.vspeed, 1e-5) << c.what;
  }
  // Snapped exactly: direction 270 gives an hspeed of 0, not a tiny value.
  CInstance* b = Make(kOther);
  b->SetSpeed(7);
  b->SetDirection(-90);
  EXPECT_EQ(b->i_hspeed, 0.0f);
  EXPECT_EQ(b->i_vspeed, 7.0f);
  // Unchanged values do nothing (the box flag stays clear).
  b->i_flags &= ~INSTANCE_BBOX_DIRTY;
  // The speed is already 7 and the hspeed already 0, so both calls must leave before they touch
  // the flags.
  b->SetSpeed(7);
  b->SetHspeed(0);
  EXPECT_FALSE(b->Is(INSTANCE_BBOX_DIRTY));
  b->SetDirection(270);  // always runs
  EXPECT_TRUE(b->Is(INSTANCE_BBOX_DIRTY));
}

TEST_F(InstanceTest, NanImageAngleRaisesTheScriptError) {
  CInstance* a = Make(kOther);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The error is thrown before the angle is stored, so the field still holds 0 afterwards.
  EXPECT_THROW(a->SetImageAngle(nan), QJKZLException);
  EXPECT_FLOAT_EQ(a->i_imageangle, 0.0f);
  // With errors suppressed the call returns normally: the error is only recorded and the NaN does
  // reach the field. Code after the setter can thus meet a NaN angle.
  g_fSuppressErrors = true;
  a->SetImageAngle(nan);
  EXPECT_TRUE(Code_Error_Occured);
  EXPECT_TRUE(std::isnan(a->i_imageangle));
}

// The flag is worked out from the whole transform, not just from the value being set, so putting
// one value back restores it only if the others are at their defaults too.
TEST_F(InstanceTest, ImageSettersMaintainTheDefaultTransformFlag) {
  CInstance* a = Make(kOther);
  a->SetImageScaleX(2);
  EXPECT_FALSE(a->Is(INSTANCE_DEFAULT_TRANSFORM));
  a->SetImageScaleX(1);
  EXPECT_TRUE(a->Is(INSTANCE_DEFAULT_TRANSFORM));
  a->SetImageAngle(90);
  EXPECT_FALSE(a->Is(INSTANCE_DEFAULT_TRANSFORM));
  a->SetImageAngle(0);
  // Written straight to the field, so the flag is not updated until a setter runs. The scale then
  // goes to 1.5 and back to 1, which leaves alpha as the only value off its default.
  a->i_imagealpha = 0.5f;
  a->SetImageScaleY(1.5f);
  a->SetImageScaleY(1);
  EXPECT_FALSE(a->Is(INSTANCE_DEFAULT_TRANSFORM));  // alpha is not 1
  a->i_flags &= ~INSTANCE_BBOX_DIRTY;
  // Make placed the instance at (0, 0), so this is no move and the bounding box stays valid.
  a->SetPosition(0, 0);
  EXPECT_FALSE(a->Is(INSTANCE_BBOX_DIRTY));
  a->SetPosition(3, 4);
  EXPECT_TRUE(a->Is(INSTANCE_BBOX_DIRTY));
  EXPECT_FLOAT_EQ(a->i_x, 3.0f);
}

TEST_F(InstanceTest, SpriteAndMaskChanges) {
  CInstance* a = Make(kPlain);  // sprite with three frames
  EXPECT_EQ(a->GetImageNumber(), 3);
  // Animation state that only a real sprite change may reset; setting the same sprite again must
  // leave it alone.
  a->i_imageindex = 2.5f;
  a->i_imagedelta = 1.0f;
  a->i_lastframecount = 3;
  a->i_flags &= ~INSTANCE_BBOX_DIRTY;
  a->SetSpriteIndex(kSpriteThree);  // same sprite: nothing
  EXPECT_FLOAT_EQ(a->i_imagedelta, 1.0f);
  EXPECT_FALSE(a->Is(INSTANCE_BBOX_DIRTY));
  // Index 2.5 means frame 2, which a sprite with one frame does not have, so the index goes back
  // to 0. The change also clears the delta and sets the last frame count to -1.
  a->SetSpriteIndex(kSpriteOne);  // frame 2 is past one frame
  EXPECT_FLOAT_EQ(a->i_imageindex, 0.0f);
  EXPECT_FLOAT_EQ(a->i_imagedelta, 0.0f);
  EXPECT_FLOAT_EQ(a->i_lastframecount, -1.0f);
  EXPECT_TRUE(a->Is(INSTANCE_BBOX_DIRTY));
  a->i_imageindex = 0.75f;
  a->SetSpriteIndex(kSpriteThree);  // frame 0 still exists
  EXPECT_FLOAT_EQ(a->i_imageindex, 0.75f);
  a->SetSpriteIndex(55);  // no such sprite
  EXPECT_FLOAT_EQ(a->i_imageindex, 0.0f);
  EXPECT_EQ(a->GetImageNumber(), 0);
  // With no frames at all the value is still stored unchanged: this setter does not limit it to
  // the frame count.
  a->SetImageIndexExt(1.5f);
  EXPECT_FLOAT_EQ(a->GetImageIndex(), 1.5f);

  a->i_flags &= ~INSTANCE_BBOX_DIRTY;
  // The mask is already -1, so the box is not marked; only a different mask makes it dirty.
  a->Set_MaskIndex(-1);
  EXPECT_FALSE(a->Is(INSTANCE_BBOX_DIRTY));
  a->Set_MaskIndex(kSpriteOne);
  EXPECT_EQ(a->i_maskindex, kSpriteOne);
  EXPECT_TRUE(a->Is(INSTANCE_BBOX_DIRTY));
}

// The index survives when its integer part, cut toward zero, is below the new sprite's frame
// count. 2.99 gives 2, below 3, and stays; 1.0 gives 1, not below 1, and resets. The test has to
// be made on the float first, because converting NaN or 1e30 to int is undefined in C++.
TEST_F(InstanceTest, ASpriteChangeComparesTheIntegerPartOfTheImageIndex) {
  const struct {
    float index;
    int sprite;
    float after;
  } cases[] = {
      {-0.5f, 55, 0.0f},           // integer part 0, no frames: reset (rounding down kept it)
      {-0.5f, kSpriteOne, -0.5f},  // frame 0 exists
      {0.99f, kSpriteOne, 0.99f},
      {1.0f, kSpriteOne, 0.0f},
      {2.99f, kSpriteThree, 2.99f},
      {1e30f, kSpriteThree, 0.0f},  // no int conversion of an index this large
      {std::nanf(""), kSpriteThree, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.index << " -> sprite " << c.sprite);
    CInstance* a = Make(kOther);  // no sprite, so every case changes it
    a->i_imageindex = c.index;
    a->SetSpriteIndex(c.sprite);
    EXPECT_FLOAT_EQ(a->i_imageindex, c.after);
  }
}

// Each instance's position is tracked for each array, which is how a repeated append is noticed. A
// position counts only if the array really holds that instance there.
TEST_F(InstanceTest, PendingArraysQueueOnceAndKeepOrderOnRemoval) {
  CInstance* a = Make(kOther, 0, 0, 100001);
  CInstance* b = Make(kOther, 0, 0, 100002);
  CInstance* c = Make(kOther, 0, 0, 100003);
  for (CInstance* i : {a, b, c, a, b}) g_InstanceActivateDeactive.AppendOnce(i);
  g_InstanceChangeArray.AppendOnce(b);
  ASSERT_EQ(g_InstanceActivateDeactive.count, 3);
  // Removal closes the gap and keeps the order: b moves from 1 to 0 and c from 2 to 1. If c's
  // stored position stayed at 2, the append below would not recognise it and would queue it twice.
  g_InstanceActivateDeactive.Remove(a);
  ASSERT_EQ(g_InstanceActivateDeactive.count, 2);
  EXPECT_EQ(g_InstanceActivateDeactive.items[0], b);
  EXPECT_EQ(g_InstanceActivateDeactive.items[1], c);
  g_InstanceActivateDeactive.AppendOnce(c);
  EXPECT_EQ(g_InstanceActivateDeactive.count, 2) << "c's position moved with the removal";
  EXPECT_TRUE(g_InstanceChangeArray.Contains(b)) << "each array keeps its own position";
  EXPECT_FALSE(g_InstanceChangeArray.Contains(c));
  // After a clear the old positions mean nothing.
  g_InstanceActivateDeactive.Clear();
  // Appended in the opposite order on purpose: b's old position 0 is now taken by c, so a check on
  // the position alone would wrongly find b already queued.
  g_InstanceActivateDeactive.AppendOnce(c);
  g_InstanceActivateDeactive.AppendOnce(b);
  EXPECT_FALSE(g_InstanceActivateDeactive.Contains(a));
  g_InstanceActivateDeactive.AppendOnce(b);
  EXPECT_EQ(g_InstanceActivateDeactive.count, 2);
  EXPECT_EQ(g_InstanceActivateDeactive.items[1], b);
}

// Valid alarms are 0 to 11. Writes to 12 and -1 are ignored, and reading them gives -1, the same
// value as an alarm that is not set.
TEST_F(InstanceTest, AlarmsAndPathsStayInRange) {
  CInstance* a = Make(kOther);
  a->SetTimer(3, 30);
  a->SetTimer(12, 5);
  a->SetTimer(-1, 5);
  EXPECT_EQ(a->GetTimer(3), 30);
  EXPECT_EQ(a->GetTimer(12), -1);
  EXPECT_EQ(a->GetTimer(-1), -1);
  EXPECT_EQ(a->m_pPathInfo, nullptr);
  // The path block is created by the first setter that needs it. Path positions are limited to 0
  // to 1, so 1.5 is stored as 1 and the -2 below as 0.
  a->SetPathPosition(1.5f);
  ASSERT_NE(a->m_pPathInfo, nullptr);
  EXPECT_FLOAT_EQ(a->m_pPathInfo->path_position, 1.0f);
  a->SetPathPositionPrevious(-2);
  EXPECT_FLOAT_EQ(a->m_pPathInfo->path_positionprevious, 0.0f);
  EXPECT_EQ(a->m_pPathInfo->timeline_index, -1);
  EXPECT_FLOAT_EQ(a->m_pPathInfo->timeline_speed, 1.0f);
}

TEST_F(InstanceTest, ActivationQueuesOnceAndRaisesTheDirtyFlags) {
  CInstance* a = Make(kOther);
  a->Activate();  // already active: no list, no dirty flag
  EXPECT_EQ(g_InstanceActivateDeactive.count, 0);
  EXPECT_FALSE(g_ActiveListDirty || g_DeactiveListDirty);
  // The second call finds the instance already deactivated, so it is not queued again.
  a->Deactivate();
  a->Deactivate();
  EXPECT_TRUE(a->Is(INSTANCE_DEACTIVATED));
  EXPECT_EQ(g_InstanceActivateDeactive.count, 1);
  EXPECT_TRUE(g_ActiveListDirty && g_DeactiveListDirty);
  // In the active list (0x80000 clear) Activate does not queue it.
  g_ActiveListDirty = g_DeactiveListDirty = false;
  g_InstanceActivateDeactive.Clear();
  // The instance was flagged but never moved to the deactivated list, so it has no list to leave.
  // The active list is still marked dirty, as walks must see the instance again.
  a->Activate();
  EXPECT_FALSE(a->Is(INSTANCE_DEACTIVATED));
  EXPECT_EQ(g_InstanceActivateDeactive.count, 0);
  EXPECT_TRUE(g_ActiveListDirty);
  // Held in the deactivated list: Activate queues it.
  a->i_flags |= INSTANCE_IN_DEACTIVE_LIST | INSTANCE_DEACTIVATED;
  a->Activate();
  EXPECT_EQ(g_InstanceActivateDeactive.count, 1);
  // SetDeactivated never queues.
  g_InstanceActivateDeactive.Clear();
  g_ActiveListDirty = false;
  a->SetDeactivated(true);
  EXPECT_TRUE(a->Is(INSTANCE_DEACTIVATED));
  EXPECT_EQ(g_InstanceActivateDeactive.count, 0);
  EXPECT_TRUE(g_ActiveListDirty);
  g_ActiveListDirty = false;
  // Setting the state it already has changes nothing, so the dirty flag stays down.
  a->SetDeactivated(true);
  EXPECT_FALSE(g_ActiveListDirty);
  a->SetDeactivated(false);
  EXPECT_FALSE(a->Is(INSTANCE_DEACTIVATED));
}

TEST_F(InstanceTest, AssignCopiesFlagsWholeButNotThePathStart) {
  // The source is kept out of the object lists, so finding the copy there afterwards is the work
  // of Assign alone.
  CInstance* source = Make(kSolid, 5, 6, 100010, false);
  source->i_flags |= INSTANCE_CREATED | INSTANCE_TIMELINE_LOOP;
  source->i_flags &= ~INSTANCE_BBOX_DIRTY;
  // Written by hand and not matching the sprite, so the copy can have these numbers only by taking
  // them over, not by working them out.
  source->i_bbox = {1, 2, 3, 4};
  source->SetSpeed(3);
  source->SetTimer(5, 9);
  source->i_layer = 12;
  source->i_imagealpha = 0.25f;
  SPathTimelineInfo* path = source->PathInfo();
  path->path_index = 4;
  // Stored past the setter's limit on purpose: the copy arrives as 1.0, so Assign limits the
  // position instead of copying the block bytewise.
  path->path_position = 1.75f;  // out of range in the source
  path->path_xstart = 50;
  path->path_ystart = 60;
  path->timeline_index = 2;
  path->timeline_speed = 3;
  const int hp = VariableId("hp");
  RValue* cell = source->InternalGetQJVarRefL(hp);
  QJSetString(cell, "full");

  CInstance* copy = Make(kPlain);
  // The copy takes the source's id as well as its object, and moves from kPlain's list to
  // kSolid's. The path start is left out: the copy keeps 0, not 50 and 60.
  copy->Assign(source, true);
  EXPECT_EQ(copy->i_flags, source->i_flags);
  EXPECT_EQ(copy->i_id, 100010);
  EXPECT_EQ(copy->m_pObject, Object_Data(kSolid));
  EXPECT_TRUE(Object_Data(kSolid)->m_Instances.Contains(copy));
  EXPECT_FALSE(Object_Data(kPlain)->m_Instances.Contains(copy));
  EXPECT_FLOAT_EQ(copy->i_bbox.right, 3.0f);
  EXPECT_FLOAT_EQ(copy->i_speed, 3.0f);
  EXPECT_FLOAT_EQ(copy->i_hspeed, 3.0f);
  EXPECT_FLOAT_EQ(copy->i_imagealpha, 0.25f);
  EXPECT_EQ(copy->GetTimer(5), 9);
  EXPECT_EQ(copy->i_layer, 12);
  ASSERT_NE(copy->m_pPathInfo, nullptr);
  EXPECT_EQ(copy->m_pPathInfo->path_index, 4);
  EXPECT_FLOAT_EQ(copy->m_pPathInfo->path_position, 1.0f);
  EXPECT_FLOAT_EQ(copy->m_pPathInfo->path_xstart, 0.0f);
  EXPECT_FLOAT_EQ(copy->m_pPathInfo->path_ystart, 0.0f);
  EXPECT_EQ(copy->m_pPathInfo->timeline_index, 2);
  EXPECT_FLOAT_EQ(copy->m_pPathInfo->timeline_speed, 3.0f);
  RValue* copied = copy->InternalReadQJVar(hp);
  ASSERT_NE(copied, nullptr);
  EXPECT_STREQ(RValue_StringText(copied), "full");
  EXPECT_EQ(copy->m_pPrototype, source->m_pPrototype);
}

TEST_F(InstanceTest, PhysicsFixturesFollowTheShapeAndScales) {
  CObjectKZ* object = Object_Data(kOther);
  // Points are x, y pairs. A corner at 10 becomes 10 * 2 * 0.1 = 2 across and 10 * 1 * 0.1 = 1
  // down.
  const float square[] = {0, 0, 10, 0, 10, 10, 0, 10};
  object->m_pPhysicsPoints = static_cast<float*>(QJ_MEM_ALLOC(sizeof square));
  std::memcpy(object->m_pPhysicsPoints, square, sizeof square);
  object->m_PointCount = 4;
  object->m_Shape = OBJECT_SHAPE_POLYGON;
  object->m_Density = 2;
  PhysicsFixtureSpec spec;
  ASSERT_TRUE(BuildPhysicsFixture(object, 2, 1, 0.1f, &spec));
  EXPECT_EQ(spec.points, (std::vector<float>{0, 0, 2, 0, 2, 1, 0, 1}));
  EXPECT_FLOAT_EQ(spec.density, 2.0f);
  // A negative scale on one axis turns the winding round, so the points are written in reverse
  // order to keep it: (0, 0), (-1, 0), (-1, 1), (0, 1) comes out last point first.
  ASSERT_TRUE(BuildPhysicsFixture(object, -1, 1, 0.1f, &spec));  // mirrored: reversed
  EXPECT_EQ(spec.points, (std::vector<float>{0, 1, -1, 1, -1, 0, 0, 0}));

  object->m_Shape = OBJECT_SHAPE_CIRCLE;
  // The radius comes from the same points and is scaled like them: 10 * 2 * 0.1 = 2. Unequal
  // scales would make an ellipse, so they raise an error, as does a circle with a single point.
  ASSERT_TRUE(BuildPhysicsFixture(object, 2, 2, 0.1f, &spec));
  EXPECT_TRUE(spec.circle);
  EXPECT_FLOAT_EQ(spec.radius, 2.0f);
  EXPECT_THROW(BuildPhysicsFixture(object, 2, 1, 0.1f, &spec), QJKZLException);
  object->m_PointCount = 1;
  EXPECT_THROW(BuildPhysicsFixture(object, 1, 1, 0.1f, &spec), QJKZLException);
  object->m_PointCount = 0;
  // The capture must exist before the call that prints. No points at all is milder than too few:
  // the build returns false with a message and throws nothing, though the shape is still a circle.
  runner_test::ConsoleCapture console;
  EXPECT_FALSE(BuildPhysicsFixture(object, 1, 1, 0.1f, &spec));
  EXPECT_TRUE(console.Has("Physics data with no vertices found, ignoring\n"));
}

}  // namespace

namespace {

// Walk callback: the context is the vector to fill, and returning true lets the walk go on to the
// next instance.
bool Collect(QJObjectBase* instance, void* context) {
  static_cast<std::vector<QJObjectBase*>*>(context)->push_back(instance);
  return true;
}

// Only the first instance enters the id map, so the test can tell lookups by id from walks over
// object lists, which find both.
TEST_F(InstanceTest, VariableAccessSeesInstancesThroughTheWorld) {
  CInstance* a = Make(kChild, 0, 0, 100031);
  CInstance* b = Make(kPlain, 0, 0, 100032);
  a->SetID(100031, true);
  InstanceWorld* world = Instance_World();
  EXPECT_EQ(world->FindById(100031), a);
  EXPECT_EQ(world->FindById(100032), nullptr);  // never entered the map
  EXPECT_EQ(world->Id(b), 100032);
  EXPECT_EQ(world->ObjectIndex(a), kChild);
  EXPECT_EQ(world->Flags(a), a->i_flags);
  EXPECT_STREQ(world->ObjectName(kChild), "obj_child");
  EXPECT_EQ(world->ObjectName(99), nullptr);
  // An object counts as its own descendant, and the relation runs only from child to parent.
  EXPECT_TRUE(world->ObjectIsOrDescends(kChild, kPlain));
  EXPECT_TRUE(world->ObjectIsOrDescends(kPlain, kPlain));
  EXPECT_FALSE(world->ObjectIsOrDescends(kPlain, kChild));
  EXPECT_TRUE(world->ObjectManaged(kSolid));
  std::vector<QJObjectBase*> seen;
  world->ForEachOfObject(kPlain, Collect, &seen);
  EXPECT_EQ(seen, (std::vector<QJObjectBase*>{a, b}));
  // The first of that list a walk does not skip, as obj.variable reads it.
  EXPECT_EQ(world->FirstOfObject(kPlain), a);
  a->i_flags |= INSTANCE_DEACTIVATED;
  // Deactivated and marked instances are passed over one after the other, until no candidate is
  // left and the result is null.
  EXPECT_EQ(world->FirstOfObject(kPlain), b);
  b->i_flags |= INSTANCE_MARKED;
  EXPECT_EQ(world->FirstOfObject(kPlain), nullptr);
  a->i_flags &= ~INSTANCE_DEACTIVATED;
  b->i_flags &= ~INSTANCE_MARKED;
  // An object without instances and an index without an object give the same null.
  EXPECT_EQ(world->FirstOfObject(kOther), nullptr);
  EXPECT_EQ(world->FirstOfObject(99), nullptr);
  seen.clear();
  // Queues the instance in the change array, which is what ForEachChanged walks; no relink is
  // needed for it to show.
  b->ChangeObjectIndex(kOther);
  world->ForEachChanged(Collect, &seen);
  EXPECT_EQ(seen, (std::vector<QJObjectBase*>{b}));
  EXPECT_FALSE(world->HasRoom());
}

}  // namespace
