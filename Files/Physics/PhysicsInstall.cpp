/*
 * Connects the physics world to instance and room code, which reach it through tables of function
 * pointers. Physics_Install fills in both tables, so that rooms have their worlds made or copied
 * here and instances have their bodies made and destroyed here. An object's own body takes the
 * same route as a script's fixture: a definition is filled from the spec and handed to CreateBody,
 * but it lives no longer than the call.
 */
#include "Files/Physics/PhysicsInstall.h"

#include <vector>

#include "Files/Code/ScriptError.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Physics/PhysicsChecks.h"
#include "Files/Physics/PhysicsFixture.h"
#include "Files/Physics/PhysicsObject.h"
#include "Files/Physics/PhysicsWorld.h"
#include "Files/Room/RoomSeams.h"
#include "Files/Support/NumberCasts.h"

namespace {

float PixelToMetre(CPhysicsWorld* world) { return world->Scale(); }

void DestroyBody(CPhysicsObject* object) { delete object; }

void DeleteWorld(CPhysicsWorld* world) { delete world; }

void UpdateWorld(CPhysicsWorld* world, int fps, bool anyPath) { world->Update(fps, anyPath); }

// Deletes the temporary definition however the binding ends.
struct TemporaryDefinition {
  // Takes an id from the same counter as definitions made by scripts, so the ids scripts see can
  // have gaps.
  CPhysicsFixture* definition = CPhysicsFixtureFactory::CreateFixture();
  ~TemporaryDefinition() { CPhysicsFixtureFactory::DestroyFixture(definition->Id()); }
};

}  // namespace

CPhysicsWorld* Physics_CreateRoomWorld(const CRoom* room) {
  const float scale = room->m_physicsPixToMeters;
  // A scale of 0 would break the divisions that turn metres back into pixels; the negated
  // comparison also stops NaN.
  if (!Physics_Usable(scale) || !(scale > 0.0f)) {
    Physics_Refuse("a physics world with a scale of %g metres per pixel (must be greater than 0)",
                   double(scale));
    return nullptr;
  }
  auto* world = new CPhysicsWorld(scale, int(TruncToInt64(g_WadGameSpeed)));
  world->SetGravity(float(room->m_physicsGravityX), float(room->m_physicsGravityY));
  return world;
}

CPhysicsWorld* Physics_CopyWorld(const CPhysicsWorld* source) { return new CPhysicsWorld(source); }

void Physics_CreateObjectBody(CPhysicsWorld* world, const PhysicsFixtureSpec& spec, CInstance* instance) {
  TemporaryDefinition temporary;
  CPhysicsFixture& definition = *temporary.definition;
  if (spec.circle) {
    definition.SetCircleShape(spec.radius);
  } else {
    // The list is flat, x then y, so 18 numbers make 9 points, one too many. Leaving here makes no
    // body, and the temporary definition is still destroyed.
    if (spec.points.size() / 2 > size_t(b2_maxPolygonVertices)) {
      QJError(
          "The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points");
      return;
    }
    std::vector<b2Vec2> points;
    // A single number left over at the end of the list is ignored.
    for (size_t i = 0; i + 1 < spec.points.size(); i += 2)
      points.emplace_back(spec.points[i], spec.points[i + 1]);
    definition.SetPolygonPoints(std::move(points));
  }
  definition.m_sensor = spec.sensor;
  definition.m_density = spec.density;
  definition.m_restitution = spec.restitution;
  definition.m_friction = spec.friction;
  definition.m_group = int16_t(spec.group);
  definition.m_linearDamping = spec.linearDamping;
  definition.m_angularDamping = spec.angularDamping;
  definition.m_awake = spec.awake;
  definition.m_kinematic = spec.kinematic;
  world->CreateBody(&definition, instance, spec.offsetX, spec.offsetY, true);
}

void Physics_Install() {
  InstancePhysicsHooks hooks;
  hooks.pixelToMetre = PixelToMetre;
  hooks.createBody = Physics_CreateObjectBody;
  hooks.destroyBody = DestroyBody;
  hooks.deleteWorld = DeleteWorld;
  hooks.update = UpdateWorld;
  Instance_SetPhysicsHooks(&hooks);
  // Starts from the seams now in place, so that the ones not set here are kept.
  RoomSeams seams = Room_Seams();
  seams.createPhysicsWorld = Physics_CreateRoomWorld;
  seams.copyPhysicsWorld = Physics_CopyWorld;
  Room_SetSeams(&seams);
}
