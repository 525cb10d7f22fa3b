// Collision categories from the objects' collision events, and making
// bodies and fixtures from definitions.
#include <cmath>
#include <vector>

#include "Files/Code/ScriptError.h"
#include "Files/Event/ObjectLists.h"
#include "Files/Instance/Instance.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Physics/PhysicsChecks.h"
#include "Files/Physics/PhysicsFixture.h"
#include "Files/Physics/PhysicsObject.h"
#include "Files/Physics/PhysicsWorld.h"

namespace {

// A pair packs two object indices into 64 bits, one in each half. An object paired with itself
// counts once, because the two halves are tested in a single condition.
int PairCount(int object) {
  int count = 0;
  for (uint64_t pair : g_col_pairs) {
    if (int(pair >> 32) == object || int(pair & 0xFFFFFFFFu) == object) ++count;
  }
  return count;
}

// Rotates the vector by the angle in radians: (1, 0) turned by half of pi becomes about (0, 1).
// Units pass through, so callers may hand in pixels or metres.
b2Vec2 Turned(float x, float y, float angle) {
  if (x == 0.0f && y == 0.0f) return b2Vec2(x, y);
  const float c = std::cos(angle), s = std::sin(angle);
  return b2Vec2(x * c - y * s, x * s + y * c);
}

bool CheckMaterial(const CPhysicsFixture& definition) {
  if (!Physics_CheckValue("density", definition.m_density) ||
      !Physics_CheckValue("friction", definition.m_friction) ||
      !Physics_CheckValue("restitution", definition.m_restitution) ||
      !Physics_CheckValue("linear damping", definition.m_linearDamping) ||
      !Physics_CheckValue("angular damping", definition.m_angularDamping))
    return false;
  if (definition.m_linearDamping < 0.0f || definition.m_angularDamping < 0.0f)
    return Physics_Refuse("damping of %g and %g (must not be negative)", double(definition.m_linearDamping),
                          double(definition.m_angularDamping));
  return true;
}

// Makes one definition per shape, all with the same material. They hold raw pointers into the
// shape list, so that list must outlive them. Category and mask stay at the library's defaults
// here; CreateBody passes the real ones to AddFixtures separately.
std::vector<b2FixtureDef> Definitions(const CPhysicsFixture& definition, const PhysicsShapeList& shapes) {
  std::vector<b2FixtureDef> definitions;
  for (const auto& shape : shapes) {
    b2FixtureDef made;
    made.shape = shape.get();
    made.friction = definition.m_friction;
    made.restitution = definition.m_restitution;
    made.density = definition.m_density;
    made.isSensor = definition.m_sensor;
    made.filter.groupIndex = definition.m_group;
    definitions.push_back(made);
  }
  return definitions;
}

}  // namespace

int CPhysicsWorld::GetCollisionCategory(int object) const {
  for (int i = 0; i < kPhysicsCategoryCount; ++i) {
    if (m_categories[i].object == object) return i;
  }
  return -1;
}

// Gives the object a slot, reusing the one it already has. The slot number sets the bit, so slot 3
// gets bit value 8. An object index of -1 marks a free slot, and a new mask of 0 matches nothing
// until BuildCollisionBits adds to it.
int CPhysicsWorld::AssignCollisionCategory(int object) {
  const int existing = GetCollisionCategory(object);
  if (existing >= 0) return existing;
  for (int i = 0; i < kPhysicsCategoryCount; ++i) {
    if (m_categories[i].object != -1) continue;
    m_categories[i].object = object;
    m_categories[i].bit = uint64_t(1) << i;
    m_categories[i].mask = 0;
    return i;
  }
  QJError(
      "Unable to assign a collision category for object %s.\nConsider using parenting to reduce collision "
      "overheads where possible.",
      Object_Name(object));
  return -1;
}

// Slots are few, so an object shares its ancestor's slot while each parent on the way up has the
// same number of pairs. Only the counts are compared, not the partners. With 3 pairs on the
// object, 3 on its parent and 5 on its grandparent, the climb stops at the parent.
int CPhysicsWorld::FindBaseObjectForCollisions(int object, int pairs) const {
  int current = object;
  // A parent chain is at most as long as there are objects (a loop ends it).
  for (int guard = 0; guard <= g_ObjectNumber; ++guard) {
    const CObjectKZ* data = Object_Data(current);
    if (data == nullptr) break;
    const int parent = data->m_ParentIndex;
    if (parent < 0 || !Object_Exists(parent) || PairCount(parent) != pairs) break;
    current = parent;
  }
  return current;
}

int CPhysicsWorld::BuildCollisionBits(int object) {
  std::vector<int> others;
  for (uint64_t pair : g_col_pairs) {
    const int high = int(pair >> 32), low = int(pair & 0xFFFFFFFFu);
    if (high == object) {
      others.push_back(low);
    } else if (low == object) {
      others.push_back(high);
    }
  }
  // An object without collision events takes no slot, and the caller then uses zero category and
  // mask bits.
  if (others.empty()) return -1;
  const int k = AssignCollisionCategory(FindBaseObjectForCollisions(object, int(others.size())));
  if (k < 0) return -1;
  for (int other : others) {
    // Both masks are widened because the library's filter needs each side to accept the other.
    // Slots 0 and 1 have bits 1 and 2, so their masks gain 2 and 1. A partner that has no slot yet
    // is passed over; a later call for it can make the link from its side.
    for (int j = 0; j < kPhysicsCategoryCount; ++j) {
      if (m_categories[j].object != other) continue;
      m_categories[k].mask |= m_categories[j].bit;
      m_categories[j].mask |= m_categories[k].bit;
    }
  }
  return k;
}

// Fixtures carry their own copy of the filter bits, so a mask widened by BuildCollisionBits
// reaches existing bodies only through this pass. Bodies without an instance, without a category,
// or no longer the current body of their object are left alone.
void CPhysicsWorld::UpdateInstantiatedShapesCollisionBits() {
  for (b2Body* body = m_world->GetBodyList(); body != nullptr; body = body->GetNext()) {
    CInstance* instance = Physics_InstanceOf(body);
    CPhysicsObject* object = instance != nullptr ? instance->PhysicsObject() : nullptr;
    if (object == nullptr || object->m_body != body || object->m_category < 0) continue;
    const PhysicsCategory& category = m_categories[object->m_category];
    object->SetFilter(uint32_t(category.bit), uint32_t(category.mask));
  }
}

// Adds the definition's shapes to the instance's existing body, or makes a body first. Returns
// what AddFixtures gives, or -1 when refused. The material and angle checks come before
// BuildCollisionBits, so a definition refused there takes no category slot.
int CPhysicsWorld::CreateBody(CPhysicsFixture* definition, CInstance* instance, float xOffset, float yOffset,
                              bool visualOffset) {
  if (definition->Shape() == PhysicsShapeKind::kNone) {
    QJError("No fixture shape data present for %s\n", Object_Name(instance->i_objindex));
    return -1;
  }
  // The library forbids making bodies or fixtures during a step, for instance from a contact
  // callback.
  if (m_world->IsLocked()) return Physics_Refuse("bodies cannot change while the world steps"), -1;
  if (!CheckMaterial(*definition) || !Physics_CheckVector("offset", xOffset, yOffset)) return -1;
  // Image angles are degrees and turn the opposite way to the body's angle: 90 becomes about
  // -1.571 radians.
  const float theta = instance->i_imageangle * -kPhysicsPi / 180.0f;
  if (!std::isfinite(theta))
    return Physics_Refuse("an image angle of %g", double(instance->i_imageangle)), -1;

  const int k = BuildCollisionBits(instance->i_objindex);
  const uint32_t category = k >= 0 ? uint32_t(m_categories[k].bit) : 0;
  const uint32_t mask = k >= 0 ? uint32_t(m_categories[k].mask) : 0;
  // Density decides first: a definition with positive density is dynamic even when it is also
  // flagged kinematic.
  const b2BodyType type = definition->m_density > 0.0f ? b2_dynamicBody
                          : definition->m_kinematic    ? b2_kinematicBody
                                                       : b2_staticBody;

  CPhysicsObject* object = instance->PhysicsObject();
  if (object != nullptr && (object->m_world != this || object->m_body == nullptr)) {
    // A body left in another world is of no use here.
    instance->DestroyPhysicsBody(nullptr);
    object = nullptr;
  }
  PhysicsShapeList shapes;
  if (object != nullptr) {
    // A further fixture on the existing body.
    b2Body* body = object->m_body;
    // On this path visualOffset has no effect, and the definition's damping and awake settings are
    // not applied: the body keeps its own.
    const b2Vec2 offset = Turned(xOffset * m_scale, yOffset * m_scale, theta);
    if (!definition->BuildShapes(instance, offset, &shapes)) return -1;
    const std::vector<b2FixtureDef> definitions = Definitions(*definition, shapes);
    // A body that has lost its fixtures takes the new definition's type; otherwise its present
    // type stands. The mass is tested with whichever type will apply, before anything on the body
    // changes.
    const bool first = body->GetFixtureList() == nullptr;
    if (!Physics_MassIsSafe(body, &definitions, first ? type : body->GetType(), body->IsFixedRotation()))
      return Physics_Refuse(
                 "a fixture whose mass the library cannot place (too far from the body, too large or too "
                 "light)"),
             -1;
    if (first) body->SetType(type);
    return object->AddFixtures(definitions, category, mask, definition->m_group);
  }

  b2BodyDef bodyDefinition;
  bodyDefinition.type = type;
  bodyDefinition.angle = theta;
  bodyDefinition.linearDamping = definition->m_linearDamping;
  bodyDefinition.angularDamping = definition->m_angularDamping;
  bodyDefinition.allowSleep = true;
  bodyDefinition.awake = definition->m_awake;
  bodyDefinition.userData.pointer = reinterpret_cast<uintptr_t>(instance);
  b2Vec2 shapeOffset(0.0f, 0.0f);
  // A visual offset moves the body back and leaves the shapes at its origin; otherwise the body
  // sits on the instance and the shapes move. With x 100, offset 10, angle 0 and scale 0.1, the
  // body lands at 9 with the shape at 0, or at 10 with the shape at 1.
  if (visualOffset) {
    const b2Vec2 turned = Turned(xOffset, yOffset, theta);
    bodyDefinition.position.Set((instance->i_x - turned.x) * m_scale, (instance->i_y - turned.y) * m_scale);
  } else {
    bodyDefinition.position.Set(instance->i_x * m_scale, instance->i_y * m_scale);
    shapeOffset = Turned(xOffset * m_scale, yOffset * m_scale, theta);
  }
  if (!Physics_CheckVector("body position", bodyDefinition.position.x, bodyDefinition.position.y)) return -1;
  if (!definition->BuildShapes(instance, shapeOffset, &shapes)) return -1;
  const std::vector<b2FixtureDef> definitions = Definitions(*definition, shapes);
  if (!Physics_MassIsSafe(nullptr, &definitions, type, false))
    return Physics_Refuse(
               "a fixture whose mass the library cannot place (too far from the body, too large or too "
               "light)"),
           -1;

  // The position, shape and mass checks are all behind us, so a refusal there leaves no body in
  // the world.
  b2Body* body = m_world->CreateBody(&bodyDefinition);
  object = new CPhysicsObject(this, body);
  if (visualOffset) object->m_visualOffset.Set(xOffset, yOffset);
  // The category and the instance's link to the object must both be set before the update below,
  // which finds objects through their instances and skips those with a negative category.
  object->m_category = k;
  instance->SetPhysicsObject(object);
  const int index = object->AddFixtures(definitions, category, mask, definition->m_group);
  UpdateInstantiatedShapesCollisionBits();
  return index;
}
