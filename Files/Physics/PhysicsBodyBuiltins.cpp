// The built-ins that act on the calling instance's body: forces, mass,
// material, overlap tests, removing fixtures, ray casts, and drawing the
// world or one body for debugging. Lengths and points are pixels, turned
// into metres by the world's scale.
#include <cmath>
#include <vector>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/ArrayAccess.h"
#include "Files/Code/PaddedArguments.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Event/WithObjIterator.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Physics/PhysicsBuiltins.h"
#include "Files/Physics/PhysicsChecks.h"
#include "Files/Physics/PhysicsObject.h"
#include "Files/Physics/PhysicsWorld.h"

namespace {

const char kNoBody[] = "The instance does not have an associated physics representation";
const char kNoWorldForBody[] = "The current room does not have a physics world representation";

// Frees the old value before writing, so a built-in can store its failure answer first and replace
// it later.
void SetBodyResult(RValue& result, double number) {
  FREE_RValue(&result);
  RValue_SetReal(&result, number);
}

// The kind is tested before PhysicsObject is asked for, since self may be something other than an
// instance. An object whose body is gone counts as none. No error is raised here, which suits
// loops over many instances.
CPhysicsObject* ObjectWithBody(CInstance* self) {
  if (self == nullptr || self->m_kind != OBJECT_KIND_INSTANCE) return nullptr;
  CPhysicsObject* object = self->PhysicsObject();
  return object != nullptr && object->m_body != nullptr ? object : nullptr;
}

// The caller's body, or null after the error.
CPhysicsObject* BodyOrError(CInstance* self) {
  CPhysicsObject* object = ObjectWithBody(self);
  if (object == nullptr) QJError("%s", kNoBody);
  return object;
}

// The caller's body and the world's scale, or null after the error.
CPhysicsObject* BodyInWorld(CInstance* self, float* scale) {
  // The scale is written only on success, so callers must test the returned pointer before using
  // it. The body is checked before the world, which decides the error shown when both are absent.
  CPhysicsObject* object = BodyOrError(self);
  if (object == nullptr) return nullptr;
  CPhysicsWorld* world = Physics_CurrentWorld();
  if (world == nullptr) {
    QJError("%s", kNoWorldForBody);
    return nullptr;
  }
  *scale = world->Scale();
  return object;
}

// Instances a built-in visits as a with-statement would, less those marked,
// deactivated or destroyed.
constexpr uint32_t kNotVisited = INSTANCE_MARKED | INSTANCE_DEACTIVATED | INSTANCE_DESTROYED;

using Push = void (CPhysicsObject::*)(float, float, float, float);

// Only the first two arguments, the point, are scaled; the last two go to the chosen method as
// given. At scale 0.1, a point at (50, 20) arrives as (5, 2). The member pointer is the only thing
// that differs between the four built-ins using this.
void ApplyAtPoint(CInstance* self, int count, RValue* given, Push push) {
  PaddedArguments<4> args(count, given);
  float scale = 0.0f;
  CPhysicsObject* object = BodyInWorld(self, &scale);
  if (object == nullptr) return;
  (object->*push)(QJGetFloat(args, 0) * scale, QJGetFloat(args, 1) * scale, QJGetFloat(args, 2),
                  QJGetFloat(args, 3));
}

// One hit as a plain struct appended to the result (an array from then on).
void RaycastAddHit(RValue& result, double x1, double y1, double x2, double y2, float normalX, float normalY,
                   float fraction, int id) {
  RValue hit;
  RValue_SetUndefined(&hit);
  JS_StandardBuiltInObjectConstructor(hit, nullptr, nullptr, 0, nullptr);
  hit.pObj->Add("normalX", double(normalX), MEMBER_DEFAULT);
  hit.pObj->Add("normalY", double(normalY), MEMBER_DEFAULT);
  // The hit point is interpolated between the ray's ends in pixels, so nothing has to be converted
  // back from metres. From x 100 to 300, a fraction of 0.25 gives 150.
  hit.pObj->Add("hitpointX", x1 + (x2 - x1) * double(fraction), MEMBER_DEFAULT);
  hit.pObj->Add("hitpointY", y1 + (y2 - y1) * double(fraction), MEMBER_DEFAULT);
  hit.pObj->Add("fraction", double(fraction), MEMBER_DEFAULT);
  hit.pObj->Add("instance", double(id), MEMBER_DEFAULT);
  int index = 0;
  // The first hit finds the result undefined and replaces it with a new array, at index 0. Later
  // hits find that array and go in at its current length, which appends them.
  if (result.Kind() == VALUE_ARRAY && result.pRefArray != nullptr) {
    index = result.pRefArray->m_length;
  } else {
    RefDynamicArrayOfRValue* array = ARRAY_RefAlloc();
    array->m_Owner = g_CurrentArrayOwner;
    FREE_RValue(&result);
    RValue_SetArray(&result, array);
  }
  RValue view;
  RValue_SetArray(&view, result.pRefArray);
  SET_RValue_Array(&view, &hit, nullptr, index);
  FREE_RValue(&hit);
}

// One instance's hit, with the fraction measured along the whole ray. The found flag matters only
// for the nearest hit kept by F_PhysicsRaycast.
struct RayHit {
  bool found = false;
  float normalX = 0.0f, normalY = 0.0f, fraction = 0.0f;
  int id = 0;
};

}  // namespace

void F_PhysicsApplyForce(RValue&, CInstance* self, CInstance*, int count, RValue* args) {
  ApplyAtPoint(self, count, args, &CPhysicsObject::ApplyForce);
}

void F_PhysicsApplyImpulse(RValue&, CInstance* self, CInstance*, int count, RValue* args) {
  ApplyAtPoint(self, count, args, &CPhysicsObject::ApplyImpulse);
}

void F_PhysicsApplyLocalForce(RValue&, CInstance* self, CInstance*, int count, RValue* args) {
  ApplyAtPoint(self, count, args, &CPhysicsObject::ApplyLocalForce);
}

void F_PhysicsApplyLocalImpulse(RValue&, CInstance* self, CInstance*, int count, RValue* args) {
  ApplyAtPoint(self, count, args, &CPhysicsObject::ApplyLocalImpulse);
}

void F_PhysicsApplyTorque(RValue&, CInstance* self, CInstance*, int count, RValue* given) {
  PaddedArguments<1> args(count, given);
  // Torque needs no length conversion, so this asks for a body only and not for a current world.
  CPhysicsObject* object = BodyOrError(self);
  if (object != nullptr) object->ApplyTorque(QJGetFloat(args, 0));
}

void F_PhysicsApplyAngularImpulse(RValue&, CInstance* self, CInstance*, int count, RValue* given) {
  PaddedArguments<1> args(count, given);
  float scale = 0.0f;
  // The scale goes unused; this call is made for its check that the room has a world. The impulse
  // is passed on unscaled.
  CPhysicsObject* object = BodyInWorld(self, &scale);
  if (object != nullptr) object->ApplyAngularImpulse(QJGetFloat(args, 0));
}

void F_PhysicsMassProperties(RValue&, CInstance* self, CInstance*, int count, RValue* given) {
  PaddedArguments<4> args(count, given);
  float scale = 0.0f;
  CPhysicsObject* object = BodyInWorld(self, &scale);
  if (object == nullptr) return;
  // Only the two middle arguments are lengths and get scaled; the first and last pass through
  // unchanged.
  object->SetMass(QJGetFloat(args, 0), QJGetFloat(args, 1) * scale, QJGetFloat(args, 2) * scale,
                  QJGetFloat(args, 3));
}

void F_PhysicsTestOverlap(RValue& result, CInstance* self, CInstance* other, int count, RValue* given) {
  PaddedArguments<4> args(count, given);
  // Stored ahead of the checks, so each early return below answers 0.
  SetBodyResult(result, 0);
  float scale = 0.0f;
  CPhysicsObject* object = BodyInWorld(self, &scale);
  if (object == nullptr) return;
  const float x = QJGetFloat(args, 0) * scale, y = QJGetFloat(args, 1) * scale;
  // Degrees as given: no image-angle sign change.
  const float angle = QJGetFloat(args, 2) * kPhysicsPi / 180.0f;
  if (!Physics_CheckVector("overlap position", x, y) || !Physics_CheckValue("overlap angle", angle)) return;
  // The target is resolved as a with-statement would, relative to self and other. The first
  // overlapping instance settles the answer and ends the loop, so the number of overlaps is not
  // reported.
  for (WithObjIterator it(QJGetInt32(args, 3), self, other, false); *it != nullptr; ++it) {
    CInstance* instance = *it;
    if (instance->Is(kNotVisited)) continue;
    if (CPhysicsWorld::TestOverlap(object, ObjectWithBody(instance), x, y, angle)) {
      SetBodyResult(result, 1);
      return;
    }
  }
}

// Tries the same fixture index on each visited instance that has a body. The result stays -1 when
// there is no world or no such instance; otherwise it is the answer of the last one visited. If
// the first removes a fixture and the second does not, the script gets 0.
void F_PhysicsRemoveFixture(RValue& result, CInstance* self, CInstance* other, int count, RValue* given) {
  PaddedArguments<2> args(count, given);
  SetBodyResult(result, -1);
  if (Physics_CurrentWorld() == nullptr) {
    QJError("Cannot bind a fixture if no physics world exists for the current room");
    return;
  }
  const int index = QJGetInt32(args, 1);
  for (WithObjIterator it(QJGetInt32(args, 0), self, other, false); *it != nullptr; ++it) {
    CInstance* instance = *it;
    if (instance->Is(kNotVisited)) continue;
    CPhysicsObject* object = ObjectWithBody(instance);
    if (object != nullptr) SetBodyResult(result, object->RemoveFixture(index) ? 1 : 0);
  }
}

// The getters differ only in the method called, so one macro writes them all. Each answers -1 when
// the caller has no body, after BodyOrError has raised the error.
#define MATERIAL_GETTER(name, getter)                                                  \
  void name(RValue& result, CInstance* self, CInstance*, int count, RValue* given) {   \
    PaddedArguments<1> args(count, given);                                             \
    SetBodyResult(result, -1);                                                         \
    CPhysicsObject* object = BodyOrError(self);                                        \
    if (object != nullptr) SetBodyResult(result, object->getter(QJGetInt32(args, 0))); \
  }

MATERIAL_GETTER(F_PhysicsGetFriction, GetFriction)
MATERIAL_GETTER(F_PhysicsGetDensity, GetDensity)
MATERIAL_GETTER(F_PhysicsGetRestitution, GetRestitution)

#undef MATERIAL_GETTER

void F_PhysicsSetFriction(RValue& result, CInstance* self, CInstance*, int count, RValue* given) {
  // The setters store 0 whether or not a body was found, so the result does not tell a script if
  // the change was made.
  PaddedArguments<2> args(count, given);
  SetBodyResult(result, 0);
  CPhysicsObject* object = BodyOrError(self);
  if (object == nullptr) return;
  const float friction = QJGetFloat(args, 1);
  // A negative friction is raised to 0 here, whereas density and restitution are handed on as
  // given.
  object->SetFriction(QJGetInt32(args, 0), friction < 0.0f ? 0.0f : friction);
}

void F_PhysicsSetDensity(RValue& result, CInstance* self, CInstance*, int count, RValue* given) {
  PaddedArguments<2> args(count, given);
  SetBodyResult(result, 0);
  CPhysicsObject* object = BodyOrError(self);
  if (object != nullptr) object->SetDensity(QJGetInt32(args, 0), QJGetFloat(args, 1));
}

void F_PhysicsSetRestitution(RValue& result, CInstance* self, CInstance*, int count, RValue* given) {
  PaddedArguments<2> args(count, given);
  SetBodyResult(result, 0);
  CPhysicsObject* object = BodyOrError(self);
  if (object != nullptr) object->SetRestitution(QJGetInt32(args, 0), QJGetFloat(args, 1));
}

// Casts one ray against each target instance's body separately, so an instance standing behind
// another can still be hit. The result is undefined when nothing is hit. Otherwise it is an array:
// one struct for the nearest hit, or one per hit when all are asked for.
void F_PhysicsRaycast(RValue& result, CInstance* self, CInstance* other, int count, RValue* args) {
  FREE_RValue(&result);
  RValue_SetUndefined(&result);
  CPhysicsWorld* world = Physics_CurrentWorld();
  if (world == nullptr) {
    QJError("physics_raycast() %s", kNoWorldForBody);
    return;
  }
  // The arguments are read directly here, without padding, so indices 0 to 4 must exist.
  if (count < 5) {
    QJError("physics_raycast() :: must have at least 5 parameters");
    return;
  }
  const double x1 = QJGetReal(args, 0), y1 = QJGetReal(args, 1);
  const double x2 = QJGetReal(args, 2), y2 = QJGetReal(args, 3);
  // An optional argument given as undefined counts as left out, which lets a script pass the
  // fraction without choosing the hit mode. The defaults are nearest hit only and the full ray.
  const bool allHits = count >= 6 && args[5].Kind() != VALUE_UNDEFINED && QJGetBool(args, 5);
  const float maxFraction = count >= 7 && args[6].Kind() != VALUE_UNDEFINED ? QJGetFloat(args, 6) : 1.0f;
  const double scale = world->Scale();
  const float mx1 = float(x1 * scale), my1 = float(y1 * scale), mx2 = float(x2 * scale),
              my2 = float(y2 * scale);
  // The library stops on a fraction that is negative or not a number.
  if (!Physics_CheckVector("ray start", mx1, my1) || !Physics_CheckVector("ray end", mx2, my2) ||
      !Physics_CheckValue("ray fraction", maxFraction))
    return;
  if (maxFraction < 0.0f) {
    Physics_Refuse("a ray fraction of %g (must not be negative)", double(maxFraction));
    return;
  }
  // A single target is treated as an array of one, so both forms share the loops below. An empty
  // array returns at once with the result still undefined.
  int targetCount = 1;
  const RValue* targets = &args[4];
  if (args[4].Kind() == VALUE_ARRAY) {
    const RefDynamicArrayOfRValue* array = args[4].pRefArray;
    if (array == nullptr || array->m_Array == nullptr || array->m_length <= 0) return;
    targetCount = array->m_length;
    targets = array->m_Array;
  }
  // The targets are read before any hit is stored (the result may be the
  // array of targets' holder only through a copy).
  std::vector<int> targetIds;
  for (int t = 0; t < targetCount; ++t) targetIds.push_back(QJGetInt32(const_cast<RValue*>(targets), t));
  RayHit best;
  for (int target : targetIds) {
    for (WithObjIterator it(target, self, other, false); *it != nullptr; ++it) {
      CInstance* instance = *it;
      // The break ends only this target's visit; the outer loop goes on to the next target.
      if (instance->m_kind != OBJECT_KIND_INSTANCE ||
          (instance->Is(INSTANCE_MARKED) && instance->Is(INSTANCE_DESTROYED)))
        break;
      CPhysicsObject* object = ObjectWithBody(instance);
      if (object == nullptr) continue;
      RayHit hit;
      // Each object gets the same ray in metres, so the fractions can be compared directly across
      // instances.
      if (!object->Raycast(mx1, my1, mx2, my2, maxFraction, &hit.normalX, &hit.normalY, &hit.fraction))
        continue;
      hit.id = instance->i_id;
      // In this mode hits are stored in visiting order, not by distance, and an instance reached
      // through two targets is listed twice.
      if (allHits) {
        RaycastAddHit(result, x1, y1, x2, y2, hit.normalX, hit.normalY, hit.fraction, hit.id);
      } else if (!best.found || hit.fraction < best.fraction) {
        best = hit;
        // Must follow the copy, because hit never has its own flag set and the assignment would
        // clear it.
        best.found = true;
      }
    }
  }
  // The nearest hit is known only after every target has been tried, so it is stored here once.
  if (!allHits && best.found)
    RaycastAddHit(result, x1, y1, x2, y2, best.normalX, best.normalY, best.fraction, best.id);
}

void F_PhysicsWorldDrawDebug(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> args(count, given);
  CPhysicsWorld* world = Physics_CurrentWorld();
  if (world == nullptr) {
    QJError("%s", kNoWorldForBody);
    return;
  }
  world->DebugRender(QJGetUint32(args, 0));
}

void F_PhysicsDrawDebug(RValue&, CInstance* self, CInstance*, int, RValue*) {
  CPhysicsWorld* world = Physics_CurrentWorld();
  if (world == nullptr) {
    QJError("%s", kNoWorldForBody);
    return;
  }
  const CPhysicsObject* object = ObjectWithBody(self);
  // A caller without a body draws nothing and raises no error. The inverse scale takes metres back
  // to pixels: a scale of 0.1 gives a factor of 10.
  if (object != nullptr) object->DebugRender(1.0f / world->Scale());
}
