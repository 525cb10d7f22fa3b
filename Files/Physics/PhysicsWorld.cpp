/*
 * Steps a room's Box2D world and keeps it in agreement with the room's instances. Update moves
 * path followers, drops the bodies of marked instances, runs the sub-steps, copies positions and
 * angles back, and then performs collision events. Contacts registered meanwhile wait in
 * m_contacts, so scripts run only when the library is no longer stepping. During an event
 * m_currentContact points at its record, which the GetCurrentContact methods read. Body positions
 * are in metres and instance positions in pixels, with m_scale as metres per pixel.
 */
#include "Files/Physics/PhysicsWorld.h"

#include <cmath>

#include "Files/Event/EventDispatch.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Object/Event.h"
#include "Files/Physics/PhysicsChecks.h"
#include "Files/Physics/PhysicsDebugRender.h"
#include "Files/Physics/PhysicsJoint.h"
#include "Files/Physics/PhysicsObject.h"

namespace {
constexpr int OTHER_END_OF_PATH = 8;

// Every instance-owned body of the world whose instance holds it; the next
// body is taken first, so the visit may destroy the body.
template <typename Visit>
void ForEachInstanceBody(b2World* world, Visit visit) {
  for (b2Body* body = world->GetBodyList(); body != nullptr;) {
    b2Body* next = body->GetNext();
    CInstance* instance = Physics_InstanceOf(body);
    CPhysicsObject* object = instance != nullptr ? instance->PhysicsObject() : nullptr;
    // An instance may by now hold a different body or none, so only the body its physics object
    // really points at is visited.
    if (object != nullptr && object->m_body == body) visit(instance, object);
    body = next;
  }
}

// Rotates the offset by an angle in radians: (1, 0) turned by π/2 becomes (0, 1). A zero offset
// skips the trigonometry.
b2Vec2 Turned(const b2Vec2& offset, float angle) {
  if (offset.x == 0.0f && offset.y == 0.0f) return offset;
  const float c = std::cos(angle), s = std::sin(angle);
  return b2Vec2(offset.x * c - offset.y * s, offset.x * s + offset.y * c);
}
}  // namespace

// Gravity starts at 10 along positive y until SetGravity changes it.
CPhysicsWorld::CPhysicsWorld(float scale, int updateSpeed)
    : m_updateSpeed(updateSpeed), m_world(std::make_unique<b2World>(b2Vec2(0.0f, 10.0f))), m_scale(scale) {
  Init();
}

CPhysicsWorld::CPhysicsWorld(const CPhysicsWorld* other)
    : m_updateSpeed(other->m_updateSpeed),
      m_iterations(other->m_iterations),
      m_world(std::make_unique<b2World>(other->m_world->GetGravity())),
      m_scale(other->m_scale) {
  Init();
}

// Shared by both constructors, so a world copied from a paused one starts unpaused and with free
// categories. The library keeps plain pointers to the helpers made here, and the unique_ptr
// members keep them alive.
void CPhysicsWorld::Init() {
  m_paused = false;
  m_currentContact = nullptr;
  m_listener = std::make_unique<CRunnerContactListener>(this);
  m_filter = std::make_unique<CPhysicsContactFilter>();
  m_world->SetContactListener(m_listener.get());
  m_world->SetContactFilter(m_filter.get());
  // Forces are cleared once after all sub-steps of an update.
  m_world->SetAutoClearForces(false);
  for (PhysicsCategory& category : m_categories) category = PhysicsCategory();
  // The library removes a body's joints with it: their wrappers go too.
  m_destruction = std::make_unique<CPhysicsDestructionListener>();
  m_world->SetDestructionListener(m_destruction.get());
  m_debugRender = std::make_unique<CPhysicsDebugRender>(this);
  m_world->SetDebugDraw(m_debugRender.get());
}

CPhysicsWorld::~CPhysicsWorld() {
  // Detached first, so the teardown below does not call back into a half-destroyed object.
  m_world->SetContactListener(nullptr);
  m_world->SetDestructionListener(nullptr);
  m_world->SetDebugDraw(nullptr);
  // The destruction listener no longer reports joints that go with their bodies, so the factory is
  // told about the whole world at once.
  CPhysicsJointFactory::ForgetWorld(this);
  // The particle groups and their particles go first.
  for (LiquidGroup*& group : m_groupTable) {
    m_particles.DestroyGroup(group);
    group = nullptr;
  }
  m_groupTable.clear();
  // Every body goes with the library world: the instances let go of theirs,
  // whichever room is current.
  ForEachInstanceBody(m_world.get(), [](CInstance* instance, CPhysicsObject* object) {
    // The instance lets go before its object is deleted, and ForgetBody leaves the body itself to
    // m_world.reset() below.
    instance->SetPhysicsObject(nullptr);
    object->ForgetBody();
    delete object;
  });
  m_contacts.Clear();
  m_world.reset();
}

void CPhysicsWorld::SetGravity(float x, float y) {
  m_world->SetGravity(b2Vec2(x, y));
  // The library does not wake sleeping bodies when gravity changes, so they would hang where they
  // are. Zero gravity gives them no reason to move.
  if (x == 0.0f && y == 0.0f) return;
  for (b2Body* body = m_world->GetBodyList(); body != nullptr; body = body->GetNext()) {
    if (body->GetType() == b2_dynamicBody) body->SetAwake(true);
  }
}

void CPhysicsWorld::Update(int fps, bool anyPaths) {
  // The profiler's physics marker ("PhysicsWorldUpdate") wraps this once
  // the profiler exists.
  if (fps <= 0) return;
  // Paths come before the pause test, so path followers keep moving while the physics is paused.
  if (anyPaths) UpdatePaths();
  if (m_paused) return;
  PreProcess();
  // At 50 steps per second and 30 frames per second there are 50 / 30 = 1.67 steps: one of 0.02 s
  // and one of 0.0133 s, together one frame. m_iterations serves as both the velocity and the
  // position iteration count.
  Physics_ForEachSubStep(m_updateSpeed, fps, [this](float dt) {
    m_world->Step(dt, m_iterations, m_iterations);
    m_particles.Step(m_world.get(), dt);
  });
  m_world->ClearForces();
  // Runs before the events, so their scripts see the instances where the step left them.
  TransferPhysicalPositions();
  DispatchContactEvents();
}

void CPhysicsWorld::UpdatePaths() {
  if (Run_Room == nullptr) return;
  for (CInstance* instance = Run_Room->m_Active.first(); instance != nullptr;) {
    // Taken before the end-of-path event, whose script may change the room's list. The physics
    // object is likewise fetched only after that event.
    CInstance* next = instance->m_pRoomNext;
    if (instance->m_pPathInfo != nullptr) {
      if (instance->Adapt_Path()) Perform_Event(instance, instance, EVENT_OTHER, OTHER_END_OF_PATH);
      // A dynamic body is moved back to its body by the transfer.
      CPhysicsObject* object = instance->PhysicsObject();
      if (object != nullptr && object->m_body != nullptr && object->m_body->GetType() != b2_dynamicBody) {
        // Without this the transfer would pull the instance back to the body's old position and
        // undo the path's movement.
        const b2Vec2 position(instance->i_x * m_scale, instance->i_y * m_scale);
        if (Physics_Usable(position)) object->SetPosition(position.x, position.y);
      }
    }
    instance = next;
  }
}

void CPhysicsWorld::PreProcess() {
  ForEachInstanceBody(m_world.get(), [](CInstance* instance, CPhysicsObject* object) {
    // Bodies of marked instances go before the step, so they cannot collide in it. The others
    // record where they stand as their previous position.
    if (instance->Is(INSTANCE_MARKED)) {
      instance->SetPhysicsObject(nullptr);
      delete object;
    } else {
      object->m_previous = object->m_body->GetPosition();
    }
  });
}

void CPhysicsWorld::TransferPhysicalPositions() {
  const float toPixels = 1.0f / m_scale;
  ForEachInstanceBody(m_world.get(), [toPixels](CInstance* instance, CPhysicsObject* object) {
    const float angle = object->m_body->GetAngle();
    // The offset is in pixels and turns with the body, so it is added after the scaling. At a
    // scale of 0.1, a body at x 3.2 with offset (4, 0) turned by π/2 puts the instance at x 32 and
    // 4 further along y.
    const b2Vec2 offset = Turned(object->m_visualOffset, angle);
    const b2Vec2& position = object->m_body->GetPosition();
    instance->i_x = position.x * toPixels + offset.x;
    instance->i_y = position.y * toPixels + offset.y;
    // Image angles run opposite to body angles: π/2 radians becomes -90 degrees.
    instance->SetImageAngle(angle * -180.0f / kPhysicsPi);
    instance->MarkBoxDirty();
  });
}

void CPhysicsWorld::RegisterContactResult(b2Contact* contact) { m_contacts.Push(contact); }

void CPhysicsWorld::InvalidateFixture(const PhysicsFixtureEntry* entry) { m_contacts.Invalidate(entry); }

void CPhysicsWorld::DispatchContactEvents() {
  // A script error leaving an event ends the dispatch: nothing stale stays
  // for the next update.
  struct Reset {
    CPhysicsWorld* world;
    ~Reset() {
      world->m_currentContact = nullptr;
      world->m_contacts.Clear();
    }
  } reset{this};
  while (PhysicsContactRecord* record = m_contacts.Pop()) {
    // Events of earlier records can remove fixtures, so each record is checked again when its turn
    // comes.
    if (record->a == nullptr || record->b == nullptr) continue;
    CInstance* a = Physics_InstanceOf(record->a->owner->m_body);
    CInstance* b = Physics_InstanceOf(record->b->owner->m_body);
    if (a == nullptr || b == nullptr) continue;
    constexpr uint32_t kNoEvents = INSTANCE_MARKED | INSTANCE_DESTROYED;
    // An instance marked or destroyed by an earlier event in this loop takes part in no further
    // collisions.
    if (a->Is(kNoEvents) || b->Is(kNoEvents)) continue;
    m_currentContact = record;
    // Read before either event runs, so a script that changes an instance's object does not alter
    // the second event. With objects 3 and 5, a gets the collision event for 5 and b the one for
    // 3.
    const int objectA = a->i_objindex, objectB = b->i_objindex;
    Perform_Event(a, b, EVENT_COLLISION, objectB);
    Perform_Event(b, a, EVENT_COLLISION, objectA);
    m_currentContact = nullptr;
  }
}

const PhysicsContactRecord* CPhysicsWorld::GetValidCollisionData(const CInstance* instance) const {
  if (m_currentContact == nullptr || instance == nullptr) return nullptr;
  const CPhysicsObject* object = instance->PhysicsObject();
  if (object == nullptr) return nullptr;
  // A script can ask on behalf of a third instance during the event. It owns neither fixture, so
  // it gets no data.
  if (object->IsOurFixture(m_currentContact->a) || object->IsOurFixture(m_currentContact->b))
    return m_currentContact;
  return nullptr;
}

int CPhysicsWorld::GetCurrentContactPointCount(const CInstance* instance) const {
  const PhysicsContactRecord* record = GetValidCollisionData(instance);
  return record != nullptr ? record->PointCount() : 0;
}

bool CPhysicsWorld::GetCurrentContactPosition(const CInstance* instance, int n, float* x, float* y) const {
  const PhysicsContactRecord* record = GetValidCollisionData(instance);
  int manifold, point;
  // Locate turns the running number n into a manifold and a point within it. When it fails, x and
  // y stay untouched.
  if (record == nullptr || !record->Locate(n, &manifold, &point)) return false;
  const float toPixels = 1.0f / m_scale;
  *x = record->world[manifold].points[point].x * toPixels;
  *y = record->world[manifold].points[point].y * toPixels;
  return true;
}

// The normal is flipped for the owner of fixture B, so each side sees it pointing at the other: a
// stored (0, 1) is (0, 1) for A's owner and (0, -1) for B's. It is a direction, so no scale is
// applied.
bool CPhysicsWorld::GetCurrentContactNormal(const CInstance* instance, int n, float* x, float* y) const {
  const PhysicsContactRecord* record = GetValidCollisionData(instance);
  int manifold, point;
  if (record == nullptr || !record->Locate(n, &manifold, &point)) return false;
  // The library's normal points from fixture A to fixture B.
  const float sign = instance->PhysicsObject()->IsOurFixture(record->b) ? -1.0f : 1.0f;
  *x = record->world[manifold].normal.x * sign;
  *y = record->world[manifold].normal.y * sign;
  return true;
}

CPhysicsWorld* Physics_CurrentWorld() { return Run_Room != nullptr ? Run_Room->m_pPhysicsWorld : nullptr; }
