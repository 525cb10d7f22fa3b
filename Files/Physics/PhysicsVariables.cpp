/*
 * Backs the phy_* instance variables with an instance's Box2D body and with the collision being
 * handled. Getters go through GetBody or, when a length must be turned into pixels, through
 * GetInWorld; with nothing to read, these give undefined instead of an error. Setters first ask
 * SetterTarget for the physics object, then test the converted number, and only then write to the
 * body. A routine returns false after raising a script error, while an ignored or refused write
 * still counts as done. kRoutines pairs the names with their routines and PhysicsVariables_Install
 * registers them.
 */
#include "Files/Physics/PhysicsVariables.h"

#include <cmath>

#include "Files/Base/GameTimer.h"
#include "Files/Code/ScriptError.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Physics/PhysicsChecks.h"
#include "Files/Physics/PhysicsObject.h"
#include "Files/Physics/PhysicsWorld.h"
#include "Files/Variable/BuiltInVariableValues.h"
#include "Files/Variable/BuiltInVariables.h"
#include "Files/Variable/VariableAccess.h"

namespace {

// Self may be null or an object of another kind, so both cases become null here and callers have
// one pointer to test.
CInstance* InstanceOf(CInstance* self) {
  return self != nullptr && self->m_kind == OBJECT_KIND_INSTANCE ? self : nullptr;
}

// Null at any of three stages: self is no instance, the instance has no physics object, or the
// object holds no body.
b2Body* BodyOf(CInstance* self) {
  CInstance* instance = InstanceOf(self);
  CPhysicsObject* object = instance != nullptr ? instance->PhysicsObject() : nullptr;
  return object != nullptr ? object->m_body : nullptr;
}

// Converts between per-second and per-step speeds: the speed getters divide by it and the per-step
// setter multiplies by it, so both must use the same rate for a written speed to read back
// unchanged.
float Fps() { return float(g_GameTimer.GetFPS()); }

// Body values.
template <typename Read>
bool GetBody(CInstance* self, RValue* value, Read read) {
  const b2Body* body = BodyOf(self);
  if (body == nullptr) return BuiltInUndefined(value);
  return BuiltInReal(value, read(body));
}

// Values that need the current room's world too.
template <typename Read>
bool GetInWorld(CInstance* self, RValue* value, Read read) {
  // Self is dereferenced only after InstanceOf has shown that it is a non-null instance.
  CPhysicsObject* object = InstanceOf(self) != nullptr ? self->PhysicsObject() : nullptr;
  CPhysicsWorld* world = Physics_CurrentWorld();
  // The scale is metres per pixel and the callbacks divide by it, so without a world there is no
  // pixel value to give even when the body exists.
  if (object == nullptr || object->m_body == nullptr || world == nullptr) return BuiltInUndefined(value);
  return BuiltInReal(value, read(object, world->Scale()));
}

// kBody suits values without a length, such as angles, damping and flags. kWorld is for positions
// and linear velocities, which are multiplied by the current world's scale.
enum class SetterNeeds { kBody, kWorld };

// The setters' checks in order: (positions and speeds) no room does
// nothing, a room without a world raises; every setter needs a body. The
// value must be usable by the library.
CPhysicsObject* SetterTarget(CInstance* self, SetterNeeds needs, bool* done) {
  *done = true;
  CInstance* instance = InstanceOf(self);
  // Null with *done still true means "ignore quietly". Null with *done false means an error was
  // raised. Callers return *done unchanged in both cases.
  if (instance == nullptr) return nullptr;
  if (needs == SetterNeeds::kWorld) {
    if (Run_Room == nullptr) return nullptr;
    if (Run_Room->m_pPhysicsWorld == nullptr) {
      QJError("Can not set any physics properties as physics has not been in this room.");
      *done = false;
      return nullptr;
    }
  }
  // Reached by kBody setters without a look at the room, so a rotation or a damping can be set
  // even when the current room has no physics world.
  CPhysicsObject* object = instance->PhysicsObject();
  if (object == nullptr || object->m_body == nullptr) {
    QJError(
        "Can not set the physics property for object \"%s\", as physics have not been enabled for this "
        "object.",
        Object_Name(instance->i_objindex));
    *done = false;
    return nullptr;
  }
  return object;
}

// Expects the value as the body will get it. Positions and linear velocities arrive already
// scaled, so their message shows metres rather than the pixels the script wrote.
bool UsableSetting(const char* name, float value) {
  if (Physics_Usable(value)) return true;
  return Physics_Refuse("%s set to %g", name, double(value));
}

// ---- rotation, position and velocities ----

bool GetRotation(CInstance* self, int, RValue* value) {
  // The body angle is in radians, so π/2 reads as 90. The sign is the body's own: the world's
  // transfer gives the same body an image angle of -90.
  return GetBody(self, value, [](const b2Body* body) { return body->GetAngle() * 180.0f / kPhysicsPi; });
}
bool SetRotation(CInstance* self, int, RValue* value) {
  bool done;
  CPhysicsObject* object = SetterTarget(self, SetterNeeds::kBody, &done);
  const float degrees = BuiltInSingle(value);
  // An unusable number leaves the rotation as it was, and the routine still returns true.
  if (object != nullptr && UsableSetting("phy_rotation", degrees)) object->SetRotation(degrees);
  return done;
}

template <int axis>
bool GetPosition(CInstance* self, int, RValue* value) {
  return GetInWorld(self, value, [](CPhysicsObject* object, float scale) {
    // Axis 0 is x and 1 is y. Dividing metres by metres per pixel gives pixels: 3.2 at a scale of
    // 0.1 is 32.
    return object->m_body->GetPosition()(axis) / scale;
  });
}
template <int axis>
bool SetPosition(CInstance* self, int, RValue* value) {
  bool done;
  CPhysicsObject* object = SetterTarget(self, SetterNeeds::kWorld, &done);
  if (object == nullptr) return done;
  // A copy of the whole position, because SetPosition takes both coordinates and the other axis
  // must keep its value.
  b2Vec2 position = object->m_body->GetPosition();
  // The world cannot be null here: SetterTarget has just checked it for kWorld.
  position(axis) = BuiltInSingle(value) * Physics_CurrentWorld()->Scale();
  // The test comes after the scaling, so a product that leaves the usable range is caught as well
  // as a bad input.
  if (UsableSetting(axis == 0 ? "phy_position_x" : "phy_position_y", position(axis)))
    object->SetPosition(position.x, position.y);
  return true;
}

bool GetAngularVelocity(CInstance* self, int, RValue* value) {
  return GetBody(self, value,
                 [](const b2Body* body) { return body->GetAngularVelocity() * 180.0f / kPhysicsPi; });
}
bool SetAngularVelocity(CInstance* self, int, RValue* value) {
  bool done;
  CPhysicsObject* object = SetterTarget(self, SetterNeeds::kBody, &done);
  const float degrees = BuiltInSingle(value);
  if (object != nullptr && UsableSetting("phy_angular_velocity", degrees))
    object->SetAngularVelocity(degrees);
  return done;
}

template <int axis>
bool GetLinearVelocity(CInstance* self, int, RValue* value) {
  return GetInWorld(self, value, [](CPhysicsObject* object, float scale) {
    return object->m_body->GetLinearVelocity()(axis) / scale;
  });
}
template <int axis>
bool GetSpeed(CInstance* self, int, RValue* value) {
  return GetInWorld(self, value, [](CPhysicsObject* object, float scale) {
    // Metres per second become pixels per second, then pixels per step: 12 at a scale of 0.1 and
    // 60 frames per second is 120, then 2.
    return object->m_body->GetLinearVelocity()(axis) / scale / Fps();
  });
}
// Per second (factor 1) or per step (the frame rate).
template <int axis, bool perStep>
bool SetVelocity(CInstance* self, int, RValue* value) {
  bool done;
  CPhysicsObject* object = SetterTarget(self, SetterNeeds::kWorld, &done);
  if (object == nullptr) return done;
  b2Vec2 velocity = object->m_body->GetLinearVelocity();
  // The inverse of the getters: a per-step speed of 2 at a scale of 0.1 and 60 frames per second
  // becomes 2 × 0.1 × 60 = 12 metres per second. The per-second form stops at 0.2.
  velocity(axis) = BuiltInSingle(value) * Physics_CurrentWorld()->Scale() * (perStep ? Fps() : 1.0f);
  if (UsableSetting(perStep ? "phy_speed" : "phy_linear_velocity", velocity(axis)))
    object->SetLinearVelocity(velocity.x, velocity.y);
  return true;
}

bool GetSpeedLength(CInstance* self, int, RValue* value) {
  return GetInWorld(self, value, [](CPhysicsObject* object, float scale) {
    const b2Vec2& v = object->m_body->GetLinearVelocity();
    // Both components are converted before the length is taken, so per-step speeds of 3 and 4 give
    // 5. The result has no direction and is never negative.
    const float x = v.x / scale / Fps(), y = v.y / scale / Fps();
    return std::sqrt(x * x + y * y);
  });
}

// ---- damping and flags ----

template <bool angular>
bool GetDamping(CInstance* self, int, RValue* value) {
  return GetBody(self, value, [](const b2Body* body) {
    return angular ? body->GetAngularDamping() : body->GetLinearDamping();
  });
}
template <bool angular>
bool SetDamping(CInstance* self, int, RValue* value) {
  bool done;
  CPhysicsObject* object = SetterTarget(self, SetterNeeds::kBody, &done);
  if (object == nullptr) return done;
  const float damping = BuiltInSingle(value);
  const char* name = angular ? "phy_angular_damping" : "phy_linear_damping";
  if (!UsableSetting(name, damping)) return true;
  // The library scales velocity by 1 / (1 + dt × damping) in each step, so a negative damping
  // would speed the body up. The comma drops the refusal's own result and the routine returns
  // true.
  if (damping < 0.0f)
    return Physics_Refuse("%s set to %g (must not be negative)", name, double(damping)), true;
  if (angular) {
    object->m_body->SetAngularDamping(damping);
  } else {
    object->m_body->SetLinearDamping(damping);
  }
  return true;
}

bool GetBullet(CInstance* self, int, RValue* value) {
  return GetBody(self, value, [](const b2Body* body) { return body->IsBullet() ? 1.0f : 0.0f; });
}
bool SetBullet(CInstance* self, int, RValue* value) {
  bool done;
  CPhysicsObject* object = SetterTarget(self, SetterNeeds::kBody, &done);
  // Flags count as set above 0.5, so 1 is true and exactly 0.5 is false. The other flag setters
  // use the same limit.
  if (object != nullptr) object->m_body->SetBullet(BuiltInNumber(value) > 0.5);
  return done;
}

bool GetFixedRotation(CInstance* self, int, RValue* value) {
  return GetBody(self, value, [](const b2Body* body) { return body->IsFixedRotation() ? 1.0f : 0.0f; });
}
bool SetFixedRotation(CInstance* self, int, RValue* value) {
  bool done;
  CPhysicsObject* object = SetterTarget(self, SetterNeeds::kBody, &done);
  if (object == nullptr) return done;
  const bool fixed = BuiltInNumber(value) > 0.5;
  // The mass is checked against the setting about to be made, before the body changes, so a
  // refusal leaves the body as it was.
  b2Body* body = object->m_body;
  // Freeing the rotation makes the library place the mass again.
  if (!Physics_MassIsSafe(body, nullptr, body->GetType(), fixed))
    return Physics_Refuse("phy_fixed_rotation: the body's mass cannot turn freely"), true;
  body->SetFixedRotation(fixed);
  return true;
}

bool GetActive(CInstance* self, int, RValue* value) {
  return GetBody(self, value, [](const b2Body* body) { return body->IsEnabled() ? 1.0f : 0.0f; });
}
bool SetActive(CInstance* self, int, RValue* value) {
  bool done;
  CPhysicsObject* object = SetterTarget(self, SetterNeeds::kBody, &done);
  if (object == nullptr) return done;
  // The library asserts that its world is unlocked when a body is enabled or disabled, since that
  // adds or removes broad-phase proxies. Collision events are dispatched after the steps have
  // returned, so they can change this flag.
  if (object->m_body->GetWorld()->IsLocked())
    return Physics_Refuse("phy_active cannot change while the world steps"), true;
  object->m_body->SetEnabled(BuiltInNumber(value) > 0.5);
  return true;
}

// ---- read-only body values ----

bool GetMass(CInstance* self, int, RValue* value) {
  return GetBody(self, value, [](const b2Body* body) { return body->GetMass(); });
}
// The library answers the inertia about the body origin already:
// mass × |local centre|² + the inertia about the centre of mass.
bool GetInertia(CInstance* self, int, RValue* value) {
  return GetBody(self, value, [](const b2Body* body) { return body->GetInertia(); });
}
template <int axis>
bool GetCentreOfMass(CInstance* self, int, RValue* value) {
  return GetInWorld(self, value, [](CPhysicsObject* object, float scale) {
    // The centre of mass in room coordinates, which differs from phy_position when the mass is not
    // centred on the body's origin.
    return object->m_body->GetWorldCenter()(axis) / scale;
  });
}
template <b2BodyType type>
bool GetIsType(CInstance* self, int, RValue* value) {
  // A static body answers 0 to both phy_dynamic and phy_kinematic.
  return GetBody(self, value, [](const b2Body* body) { return body->GetType() == type ? 1.0f : 0.0f; });
}
bool GetSleeping(CInstance* self, int, RValue* value) {
  return GetBody(self, value, [](const b2Body* body) { return body->IsAwake() ? 0.0f : 1.0f; });
}
template <int axis>
bool GetPrevious(CInstance* self, int, RValue* value) {
  // Kept in metres by the world's PreProcess before the first sub-step of an update, so it is the
  // position one update back, not one sub-step back.
  return GetInWorld(self, value,
                    [](CPhysicsObject* object, float scale) { return object->m_previous(axis) / scale; });
}

// ---- the collision being handled ----

bool GetCollisionPoints(CInstance* self, int, RValue* value) {
  // GetInWorld has already found a current world. The count is 0 outside a collision event, or
  // when self is not one of the colliding pair.
  return GetInWorld(self, value, [self](CPhysicsObject*, float) {
    return float(Physics_CurrentWorld()->GetCurrentContactPointCount(self));
  });
}

// Contact point or normal n (the subscript; an unsubscripted read is 0).
template <bool normal, int axis>
bool GetContact(CInstance* self, int arrayIndex, RValue* value) {
  // Indexed by the template arguments, with normal false as row 0 and true as row 1, so the error
  // names the variable that was read.
  static const char* const kNames[2][2] = {{"phy_collision_x", "phy_collision_y"},
                                           {"phy_col_normal_x", "phy_col_normal_y"}};
  CInstance* instance = InstanceOf(self);
  if (instance == nullptr || instance->PhysicsObject() == nullptr || Run_Room == nullptr)
    return BuiltInUndefined(value);
  const int n = arrayIndex == ARRAY_INDEX_NO_INDEX ? 0 : arrayIndex;
  // Only a negative index raises an error. One past the end, such as 2 when there are two points,
  // is simply not found and the routine returns true.
  if (n < 0) {
    QJError("Invalid index passed to %s %d", kNames[normal][axis], n);
    return false;
  }
  CPhysicsWorld* world = Run_Room->m_pPhysicsWorld;
  if (world == nullptr) return BuiltInUndefined(value);
  float x, y;
  // Both coordinates are fetched and one is kept. They are set only when the point was found, so
  // they must not be read otherwise. Positions come in pixels, normals without any scaling.
  const bool found = normal ? world->GetCurrentContactNormal(instance, n, &x, &y)
                            : world->GetCurrentContactPosition(instance, n, &x, &y);
  // No such point leaves the value as the caller handed it.
  if (found) BuiltInReal(value, axis == 0 ? x : y);
  return true;
}

// One row of the table. A null setter marks a value that has no write routine here.
struct Routine {
  const char* name;
  BuiltInRoutine getter;
  BuiltInRoutine setter;
};

// Template arguments pick the variant: 0 or 1 for the axis, then true for per-step speeds. The
// linear velocity and speed rows write the same body velocity in different units, so setting one
// changes what the other reads.
const Routine kRoutines[] = {
    {"phy_rotation", GetRotation, SetRotation},
    {"phy_position_x", GetPosition<0>, SetPosition<0>},
    {"phy_position_y", GetPosition<1>, SetPosition<1>},
    {"phy_angular_velocity", GetAngularVelocity, SetAngularVelocity},
    {"phy_linear_velocity_x", GetLinearVelocity<0>, SetVelocity<0, false>},
    {"phy_linear_velocity_y", GetLinearVelocity<1>, SetVelocity<1, false>},
    {"phy_speed_x", GetSpeed<0>, SetVelocity<0, true>},
    {"phy_speed_y", GetSpeed<1>, SetVelocity<1, true>},
    {"phy_angular_damping", GetDamping<true>, SetDamping<true>},
    {"phy_linear_damping", GetDamping<false>, SetDamping<false>},
    {"phy_bullet", GetBullet, SetBullet},
    {"phy_fixed_rotation", GetFixedRotation, SetFixedRotation},
    {"phy_active", GetActive, SetActive},
    {"phy_mass", GetMass, nullptr},
    {"phy_inertia", GetInertia, nullptr},
    {"phy_com_x", GetCentreOfMass<0>, nullptr},
    {"phy_com_y", GetCentreOfMass<1>, nullptr},
    {"phy_speed", GetSpeedLength, nullptr},
    {"phy_dynamic", GetIsType<b2_dynamicBody>, nullptr},
    {"phy_kinematic", GetIsType<b2_kinematicBody>, nullptr},
    {"phy_sleeping", GetSleeping, nullptr},
    {"phy_position_xprevious", GetPrevious<0>, nullptr},
    {"phy_position_yprevious", GetPrevious<1>, nullptr},
    {"phy_collision_points", GetCollisionPoints, nullptr},
    {"phy_collision_x", GetContact<false, 0>, nullptr},
    {"phy_collision_y", GetContact<false, 1>, nullptr},
    {"phy_col_normal_x", GetContact<true, 0>, nullptr},
    {"phy_col_normal_y", GetContact<true, 1>, nullptr},
};

}  // namespace

bool PhysicsVariables_Install() {
  bool all = true;
  // The call stands to the left of &&, so one name that fails does not keep the later ones from
  // being installed.
  for (const Routine& routine : kRoutines)
    all = Variable_BuiltIn_Replace(routine.name, routine.getter, routine.setter) && all;
  return all;
}
