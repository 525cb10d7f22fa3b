// The joint built-ins: the nine constructors, motors, value codes and
// deleting joints.
#include <cstdio>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/PaddedArguments.h"
#include "Files/Code/ScriptError.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Object/InstanceList.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Physics/PhysicsBuiltins.h"
#include "Files/Physics/PhysicsJoint.h"
#include "Files/Physics/PhysicsObject.h"
#include "Files/Physics/PhysicsWorld.h"

namespace {

// The constructors, the gear and the delete built-in raise this same text, so a room with no world
// reads alike from each of them.
const char kNoWorldForJoint[] = "The current room does not have a physics world representation";
const char kNoJoint[] = "A joint does not exist";

// Frees whatever the result held before writing the number. That lets a built-in call it twice:
// once for the default, then again with the real answer.
void SetJointResult(RValue& result, double number) {
  FREE_RValue(&result);
  RValue_SetReal(&result, number);
}

// -1 the caller, -2 the other instance, below 100000 the first instance of
// that object, else an instance id. Null after "Unable to find instance".
CInstance* FindInstance(int value, CInstance* self, CInstance* other) {
  CInstance* found = nullptr;
  // Negative values other than -1 and -2 match no branch, so they fall through with null to the
  // error below, as do an object with no instances and an unknown id.
  if (value == -1) {
    found = self;
  } else if (value == -2) {
    found = other;
  } else if (value >= 0 && value < 100000) {
    const CObjectKZ* object = Object_Data(value);
    if (object != nullptr && object->m_Instances.head() != nullptr) found = object->m_Instances.head()->item;
  } else if (value >= 100000) {
    found = CInstance::Find(value);
  }
  // The kind is tested for every route, the caller and the other instance included, so something
  // that is not a plain instance is reported as not found.
  if (found != nullptr && found->m_kind != OBJECT_KIND_INSTANCE) found = nullptr;
  if (found == nullptr) {
    char message[256];
    std::snprintf(message, sizeof message, "Unable to find instance: %d", value);
    QJError("%s", message);
  }
  return found;
}

// Null covers both an instance with no physics object and one whose object has no body, so a
// caller that gets an object back may use m_body at once. The instance itself must not be null.
CPhysicsObject* JointObjectOf(CInstance* instance) {
  CPhysicsObject* object = instance->PhysicsObject();
  return object != nullptr && object->m_body != nullptr ? object : nullptr;
}

// The two instances' physics objects and the world, or false after the
// error; `name` starts the message when an instance has none.
struct Pair {
  CPhysicsObject* a = nullptr;
  CPhysicsObject* b = nullptr;
  CPhysicsWorld* world = nullptr;
};

// Raises at most one error, in a fixed order: first instance, second instance, world, bodies. The
// world is tested before the bodies, so a room without one is named as the cause rather than the
// instances. The pair may be partly filled on false, so use it only on true.
bool FindPair(RValue* args, CInstance* self, CInstance* other, const char* name, Pair* pair) {
  CInstance* first = FindInstance(QJGetInt32(args, 0), self, other);
  if (first == nullptr) return false;
  CInstance* second = FindInstance(QJGetInt32(args, 1), self, other);
  if (second == nullptr) return false;
  pair->a = JointObjectOf(first);
  pair->b = JointObjectOf(second);
  pair->world = Physics_CurrentWorld();
  if (pair->world == nullptr) {
    QJError("%s", kNoWorldForJoint);
    return false;
  }
  if (pair->a == nullptr || pair->b == nullptr) {
    QJError("%s: An instance does not have an associated physics representation", name);
    return false;
  }
  return true;
}

// The joint named by argument `at`, or null after the error.
CPhysicsJoint* JointOrError(RValue* args, int at) {
  CPhysicsJoint* joint = CPhysicsJointFactory::FindJoint(QJGetInt32(args, at));
  if (joint == nullptr) QJError("%s", kNoJoint);
  return joint;
}

}  // namespace

// `call` is pasted after `pair.world->`, so it must be a member call on CPhysicsWorld, and it can
// use the locals `pair`, `f` and `b`. The result is set to -1 first, so an early return leaves -1,
// the same number the world gives for a joint it refuses. Arguments 0 and 1 are the instances, so
// the others start at index 2, and argumentCount must be one more than the highest index read: 7
// for a call ending in b(6).
#define JOINT_CONSTRUCTOR(function, script, argumentCount, call)                               \
  void function(RValue& result, CInstance* self, CInstance* other, int count, RValue* given) { \
    PaddedArguments<argumentCount> args(count, given);                                         \
    SetJointResult(result, -1);                                                                \
    Pair pair;                                                                                 \
    if (!FindPair(args, self, other, script, &pair)) return;                                   \
    auto f = [&](int i) { return QJGetFloat(args, i); };                                       \
    auto b = [&](int i) { return QJGetBool(args, i); };                                        \
    SetJointResult(result, pair.world->call);                                                  \
  }

// Values pass in script units, and the world's methods do the scaling. The exception is the
// revolute joint, whose two limits are turned from degrees to radians here: 90 becomes about
// 1.571.
JOINT_CONSTRUCTOR(F_PhysicsJointDistanceCreate, "physics_joint_distance_create", 7,
                  CreateDistanceJoint(pair.a, pair.b, f(2), f(3), f(4), f(5), b(6)))
JOINT_CONSTRUCTOR(F_PhysicsJointRopeCreate, "physics_rope_distance_create", 8,
                  CreateRopeJoint(pair.a, pair.b, f(2), f(3), f(4), f(5), f(6), b(7)))
JOINT_CONSTRUCTOR(F_PhysicsJointRevoluteCreate, "physics_joint_revolute_create", 11,
                  CreateRevoluteJoint(pair.a, pair.b, f(2), f(3), f(4) * kPhysicsPi / 180.0f,
                                      f(5) * kPhysicsPi / 180.0f, b(6), f(7), f(8), b(9), b(10)))
JOINT_CONSTRUCTOR(F_PhysicsJointPrismaticCreate, "physics_joint_prismatic_create", 13,
                  CreatePrismaticJoint(pair.a, pair.b, f(2), f(3), f(4), f(5), f(6), f(7), b(8), f(9), f(10),
                                       b(11), b(12)))
JOINT_CONSTRUCTOR(F_PhysicsJointPulleyCreate, "physics_joint_pulley_create", 12,
                  CreatePulleyJoint(pair.a, pair.b, f(2), f(3), f(4), f(5), f(6), f(7), f(8), f(9), f(10),
                                    b(11)))
JOINT_CONSTRUCTOR(F_PhysicsJointWheelCreate, "physics_joint_wheel_create", 12,
                  CreateWheelJoint(pair.a, pair.b, f(2), f(3), f(4), f(5), b(6), f(7), f(8), f(9), f(10),
                                   b(11)))
JOINT_CONSTRUCTOR(F_PhysicsJointWeldCreate, "physics_joint_weld_create", 8,
                  CreateWeldJoint(pair.a, pair.b, f(2), f(3), f(4), f(5), f(6), b(7)))
JOINT_CONSTRUCTOR(F_PhysicsJointFrictionCreate, "physics_joint_friction_create", 7,
                  CreateFrictionJoint(pair.a, pair.b, f(2), f(3), f(4), f(5), b(6)))

#undef JOINT_CONSTRUCTOR

void F_PhysicsJointGearCreate(RValue& result, CInstance* self, CInstance* other, int count, RValue* given) {
  // Written out instead of using the macro because the two joints have to be looked up between the
  // body test and the world test.
  PaddedArguments<5> args(count, given);
  SetJointResult(result, -1);
  CInstance* first = FindInstance(QJGetInt32(args, 0), self, other);
  if (first == nullptr) return;
  CInstance* second = FindInstance(QJGetInt32(args, 1), self, other);
  if (second == nullptr) return;
  CPhysicsObject* a = JointObjectOf(first);
  CPhysicsObject* b = JointObjectOf(second);
  CPhysicsWorld* world = Physics_CurrentWorld();
  if (a == nullptr || b == nullptr) {
    // A missing body is blamed on the world when there is none. With both bodies present and no
    // world, an unknown joint id is reported first, since the world is only tested after the
    // joints.
    if (world == nullptr) {
      QJError("%s", kNoWorldForJoint);
    } else {
      QJError("physics_joint_gear_create: An instance does not have an associated physics representation");
    }
    return;
  }
  // The joints are looked up before the world.
  CPhysicsJoint* joint1 = JointOrError(args, 2);
  if (joint1 == nullptr) return;
  CPhysicsJoint* joint2 = JointOrError(args, 3);
  if (joint2 == nullptr) return;
  if (world == nullptr) {
    QJError("%s", kNoWorldForJoint);
    return;
  }
  // Can still store -1 with no error raised here, for instance when one of the joints is of a type
  // that cannot be geared.
  SetJointResult(result, world->CreateGearJoint(a, b, joint1, joint2, QJGetFloat(args, 4)));
}

void F_PhysicsJointEnableMotor(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> args(count, given);
  CPhysicsJoint* joint = JointOrError(args, 0);
  // An unknown id raises the error and changes nothing; a kind without a motor is passed over
  // silently.
  if (joint != nullptr) joint->EnableMotor(QJGetBool(args, 1));
}

void F_PhysicsJointGetValue(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> args(count, given);
  // Zero stays as the answer for an unknown joint. A code the joint lacks also reads 0, so only
  // the error tells the two apart.
  SetJointResult(result, 0);
  CPhysicsJoint* joint = JointOrError(args, 0);
  if (joint != nullptr) SetJointResult(result, joint->GetValue(QJGetInt32(args, 1)));
}

void F_PhysicsJointSetValue(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<3> args(count, given);
  CPhysicsJoint* joint = JointOrError(args, 0);
  if (joint != nullptr) joint->SetValue(QJGetInt32(args, 1), QJGetFloat(args, 2));
}

void F_PhysicsJointDelete(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> args(count, given);
  // Needs a current world even though the joint is found by id alone. The outcome of DestroyJoint
  // is dropped, so an unknown id raises no error here, unlike in the built-ins that go through
  // JointOrError.
  if (Physics_CurrentWorld() == nullptr) {
    QJError("%s", kNoWorldForJoint);
    return;
  }
  CPhysicsJointFactory::DestroyJoint(QJGetInt32(args, 0));
}
