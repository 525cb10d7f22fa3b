// The physics body of an instance whose object uses physics. The body itself
// belongs to the room's physics world; this side turns the object's shape
// into the fixture the world builds.
#include <cmath>

#include "Files/Base/Console.h"
#include "Files/Code/ScriptError.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/PhysicsHooks.h"
#include "Files/Instance/Room.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"

namespace {
InstancePhysicsHooks g_physicsHooks;
}  // namespace

// The table is copied, so the caller's struct need not outlive the call; null puts back a
// default-constructed table.
void Instance_SetPhysicsHooks(const InstancePhysicsHooks* hooks) {
  g_physicsHooks = hooks != nullptr ? *hooks : InstancePhysicsHooks();
}
const InstancePhysicsHooks& Instance_PhysicsHooks() { return g_physicsHooks; }

// The points are a flat x, y array and m_PointCount counts pairs, not floats. On false the spec
// must not be used: it is either untouched or only reset to its defaults.
bool BuildPhysicsFixture(const CObjectKZ* object, float xscale, float yscale, float pixelToMetre,
                         PhysicsFixtureSpec* spec) {
  const int count = object->m_PointCount;
  const float* points = object->m_pPhysicsPoints;
  if (count <= 0 || points == nullptr) {
    dbg_csol->Output("Physics data with no vertices found, ignoring\n");
    return false;
  }
  *spec = PhysicsFixtureSpec();
  if (object->m_Shape == OBJECT_SHAPE_BOX || object->m_Shape == OBJECT_SHAPE_POLYGON) {
    // A mirrored shape would wind the other way round: reverse it back.
    const bool reverse = xscale * yscale < 0.0f;
    for (int k = 0; k < count; ++k) {
      // With scales -1 and 1 and four points the order becomes 3, 2, 1, 0. Two negative scales
      // give a positive product, a half turn that keeps the winding, so the order stays.
      const int i = reverse ? count - 1 - k : k;
      spec->points.push_back(points[2 * i] * pixelToMetre * xscale);
      spec->points.push_back(points[2 * i + 1] * pixelToMetre * yscale);
    }
  } else if (object->m_Shape == OBJECT_SHAPE_CIRCLE) {
    const char* name = object->m_pName != nullptr ? object->m_pName : "<undefined>";
    // A circle keeps its centre in the first pair and its radius in the x of the second, so
    // points[2] needs two pairs.
    if (count < 2) {
      QJError("Corrupt shape data for %s\n", name);
      return false;
    }
    // A circle has one radius, so xscale stands for both axes below; scales of 1 and 1.1 are
    // refused.
    if (std::fabs(xscale - yscale) >= 1e-4f) {
      QJError("Image scale for physics object using circle collision should not vary across axes: %s\n",
              name);
      return false;
    }
    spec->circle = true;
    // A radius of 16 at 0.1 metres per pixel and scale 2 gives 3.2. The offsets are negated and
    // scaled but not converted by pixelToMetre.
    spec->radius = points[2] * pixelToMetre * xscale;
    spec->offsetX = -points[0] * xscale;
    spec->offsetY = -points[1] * xscale;
  } else {
    return false;
  }
  spec->sensor = object->m_IsSensor;
  spec->density = object->m_Density;
  spec->restitution = object->m_Restitution;
  spec->friction = object->m_Friction;
  spec->group = object->m_Group;
  spec->linearDamping = object->m_LinearDamping;
  spec->angularDamping = object->m_AngularDamping;
  spec->awake = object->m_Awake;
  spec->kinematic = object->m_Kinematic;
  return true;
}

// The scales are read at this moment, so a later scale change reaches the fixture only through
// another build.
void CInstance::CreatePhysicsBody(CRoom* room) {
  if (m_pObject == nullptr || !m_pObject->m_UsesPhysics || !Sprite_Exists(i_spriteindex)) return;
  if (room == nullptr || room->m_pPhysicsWorld == nullptr) return;
  if (g_physicsHooks.createBody == nullptr || g_physicsHooks.pixelToMetre == nullptr) return;
  PhysicsFixtureSpec spec;
  if (!BuildPhysicsFixture(m_pObject, i_imagescalex, i_imagescaley,
                           g_physicsHooks.pixelToMetre(room->m_pPhysicsWorld), &spec))
    return;
  g_physicsHooks.createBody(room->m_pPhysicsWorld, spec, this);
}

void CInstance::SetPhysicsObject(CPhysicsObject* object) {
  // Clearing an instance that has no attachments returns before Attach, which would create them
  // just to hold null.
  if (object == nullptr && m_pAttachments == nullptr) return;
  Attach().physicsObject = object;
}

void CInstance::DestroyPhysicsBody(CRoom*) {
  CPhysicsObject* body = PhysicsObject();
  if (body == nullptr) return;
  // Cleared first: deleting the body may look the instance up again.
  m_pAttachments->physicsObject = nullptr;
  if (g_physicsHooks.destroyBody != nullptr) g_physicsHooks.destroyBody(body);
}

void CInstance::RebuildPhysicsBody(CRoom* room) {
  // The old body goes first because CreatePhysicsBody does not look for an existing one. An object
  // without physics simply ends up with no body.
  DestroyPhysicsBody(room);
  if (m_pObject != nullptr && m_pObject->m_UsesPhysics) CreatePhysicsBody(room);
}
