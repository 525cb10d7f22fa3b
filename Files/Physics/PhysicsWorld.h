// A room's physics world: one library world stepped once per game step,
// which writes every body's position and angle back into its instance and
// turns the step's contacts into collision events. Units: a world's scale is
// metres per pixel; a body angle in radians is the image angle times -π/180.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Files/Physics/LiquidParticles.h"
#include "Files/Physics/PhysicsContacts.h"

class CInstance;
class IBuffer;
class CPhysicsDebugRender;
class CPhysicsDestructionListener;
class CPhysicsFixture;
class CPhysicsJoint;
class CPhysicsObject;

constexpr int kPhysicsCategoryCount = 32;

struct PhysicsCategory {
  int32_t object = -1;  // -1: free
  uint64_t bit = 0;
  uint64_t mask = 0;
};

// The sub-steps of one update: `speed` steps per second at `fps` frames per
// second give steps of 1/speed seconds, the last one cut to what remains.
template <typename Step>
void Physics_ForEachSubStep(int speed, int fps, Step step) {
  if (fps <= 0 || speed <= 0) return;
  const float dt = 1.0f / float(speed);
  for (float r = float(speed) / float(fps); r > 0.0f; r -= 1.0f) step(dt * (r < 1.0f ? r : 1.0f));
}

class CPhysicsWorld {
 public:
  CPhysicsWorld(float scale, int updateSpeed);
  // Speed, iterations, scale and gravity of another world; nothing in it.
  explicit CPhysicsWorld(const CPhysicsWorld* other);
  ~CPhysicsWorld();
  CPhysicsWorld(const CPhysicsWorld&) = delete;
  CPhysicsWorld& operator=(const CPhysicsWorld&) = delete;

  // Any gravity but (0, 0) wakes every dynamic body.
  void SetGravity(float x, float y);
  // One game step: paths, then (unless paused) the sub-steps, the positions
  // back into the instances and the collision events.
  void Update(int fps, bool anyPaths);

  // Bodies and categories.
  int GetCollisionCategory(int object) const;
  int AssignCollisionCategory(int object);
  int FindBaseObjectForCollisions(int object, int pairs) const;
  int BuildCollisionBits(int object);
  void UpdateInstantiatedShapesCollisionBits();
  // Binds the definition to the instance, making its body on first use.
  // The offset is in pixels; with visualOffset the body's origin sits at the
  // instance position minus the turned offset and the instance follows the
  // origin plus the offset. The fixture index, or -1.
  int CreateBody(CPhysicsFixture* definition, CInstance* instance, float xOffset, float yOffset,
                 bool visualOffset);

  // Contacts.
  void RegisterContactResult(b2Contact* contact);
  void InvalidateFixture(const PhysicsFixtureEntry* entry);
  void DispatchContactEvents();
  // The running collision's record when the instance is one of its two.
  const PhysicsContactRecord* GetValidCollisionData(const CInstance* instance) const;
  int GetCurrentContactPointCount(const CInstance* instance) const;
  // Pixels; false (x, y untouched) when there is no such point.
  bool GetCurrentContactPosition(const CInstance* instance, int n, float* x, float* y) const;
  // Pointing from the instance towards the other body.
  bool GetCurrentContactNormal(const CInstance* instance, int n, float* x, float* y) const;

  // Joints between the bodies of two physics objects, positions in pixels
  // (multiplied by the scale here), angles in radians. Both bodies are woken.
  // The new joint's id, or -1 when a value is refused (physics_debug decides
  // how) or the gear's joints are not both revolute or prismatic.
  int CreateDistanceJoint(CPhysicsObject* a, CPhysicsObject* b, float ax, float ay, float bx, float by,
                          bool collide);
  int CreateRopeJoint(CPhysicsObject* a, CPhysicsObject* b, float ax, float ay, float bx, float by,
                      float maxLength, bool collide);
  int CreateRevoluteJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float lower, float upper,
                          bool limit, float maxMotorTorque, float motorSpeed, bool motor, bool collide);
  int CreatePrismaticJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float axisX, float axisY,
                           float lower, float upper, bool limit, float maxMotorForce, float motorSpeed,
                           bool motor, bool collide);
  // Ground anchors in pixels; local anchors in metres, unscaled.
  int CreatePulleyJoint(CPhysicsObject* a, CPhysicsObject* b, float groundAx, float groundAy, float groundBx,
                        float groundBy, float localAx, float localAy, float localBx, float localBy,
                        float ratio, bool collide);
  int CreateWheelJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float axisX, float axisY,
                       bool motor, float maxMotorTorque, float motorSpeed, float frequency,
                       float dampingRatio, bool collide);
  // The reference angle in degrees (an image angle).
  int CreateWeldJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float referenceAngle,
                      float frequency, float dampingRatio, bool collide);
  int CreateFrictionJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float maxForce,
                          float maxTorque, bool collide);
  int CreateGearJoint(CPhysicsObject* a, CPhysicsObject* b, CPhysicsJoint* joint1, CPhysicsJoint* joint2,
                      float ratio);

  // Queries.
  // Whether a's fixtures, placed at (x, y) metres turned by angle radians,
  // overlap b's where b is.
  static bool TestOverlap(const CPhysicsObject* a, const CPhysicsObject* b, float x, float y, float angle);

  // The library's debug drawing through the runner's 2-D primitives; the
  // script flags 0x1 shapes, 0x2 joints, 0x4 centres of mass, 0x8 bounding
  // boxes, 0x40 broad-phase pairs.
  void DebugRender(uint32_t flags);
  static uint32_t DebugDrawFlags(uint32_t scriptFlags);

  // Liquid particles. Positions and velocities in pixels (times the scale
  // here), colours as 0xBBGGRR with an alpha of 0-1.
  int CreateParticle(uint32_t flags, float x, float y, float vx, float vy, uint32_t colour, double alpha,
                     int32_t category);
  void DeleteParticle(int index);
  void DeleteParticleCircleRegion(float x, float y, float radius);
  void DeleteParticleBoxRegion(float x, float y, float halfWidth, float halfHeight);
  // The first min(count, 32) (x, y) pairs.
  void DeleteParticlePolyRegion(const float* points, int count);
  void SetParticleFlags(int index, uint32_t flags);
  // Category 0: every particle.
  void SetParticleCategoryFlags(int32_t category, uint32_t flags);
  // Field bits: 0x1 flags, 0x2 position, 0x4 velocity, 0x8 colour, 0x10
  // category, written for particles first .. last - 1 from the buffer's
  // position, which is put back after. Nothing unless the range is valid.
  void GetParticleData(IBuffer* buffer, uint32_t fields, int first, int last);
  void GetParticleData(IBuffer* buffer, uint32_t fields);
  void GetParticleDataParticle(int index, IBuffer* buffer, uint32_t fields);

  // Particle groups: the pending definition, then the group table.
  void BeginParticleGroup(uint32_t flags, uint32_t groupFlags, float x, float y, float angle, float vx,
                          float vy, float angularVelocity, uint32_t colour, double alpha, float strength,
                          int32_t category);
  void ParticleGroupCircle(float radius);
  void ParticleGroupBox(float halfWidth, float halfHeight);
  void ParticleGroupPoly();
  void ParticleGroupAddPoint(float x, float y);
  int EndParticleGroup();
  LiquidGroup* GetParticleGroup(int index) const;
  void JoinParticleGroups(int a, int b);
  void DeleteParticleGroup(int index);
  void SetParticleGroupFlags(int index, uint32_t flags);
  uint32_t GetParticleGroupFlags(int index) const;
  int GetParticleGroupCount(int index) const;
  void GetParticleDataGroup(int index, IBuffer* buffer, uint32_t fields);
  enum class GroupQuery {
    Mass,
    Inertia,
    CentreX,
    CentreY,
    VelocityX,
    VelocityY,
    AngularVelocity,
    X,
    Y,
    Angle
  };
  float QueryParticleGroup(int index, GroupQuery query) const;
  int ParticleGroupTableSize() const { return int(m_groupTable.size()); }

  // Stamps a sprite frame at every particle that passes the filter.
  void DrawParticles(uint32_t typeFlags, int32_t category, int sprite, int subimage);
  void DrawParticlesExt(uint32_t typeFlags, int32_t category, int sprite, int subimage, float xScale,
                        float yScale, float angle, uint32_t colour, float alpha);

  LiquidParticles& Particles() { return m_particles; }
  const LiquidParticles& Particles() const { return m_particles; }
  const LiquidGroupDef& PendingGroup() const { return m_groupDef; }

  b2World* World() const { return m_world.get(); }
  float Scale() const { return m_scale; }
  void SetScale(float scale) { m_scale = scale; }
  const PhysicsCategory& Category(int index) const { return m_categories[index]; }
  int PendingContacts() const { return m_contacts.Count(); }

  int m_updateSpeed;
  int m_iterations = 10;
  bool m_paused = false;

 private:
  void Init();
  void UpdatePaths();
  void PreProcess();
  void TransferPhysicalPositions();
  // Checks shared by the joint constructors; false after the refusal.
  bool CanJoin(const CPhysicsObject* a, const CPhysicsObject* b) const;
  int Made(CPhysicsJoint* joint);

  ContactsStack m_contacts;
  const PhysicsContactRecord* m_currentContact = nullptr;
  std::unique_ptr<b2World> m_world;
  std::unique_ptr<CRunnerContactListener> m_listener;
  std::unique_ptr<CPhysicsContactFilter> m_filter;
  std::unique_ptr<CPhysicsDestructionListener> m_destruction;
  std::unique_ptr<CPhysicsDebugRender> m_debugRender;
  float m_scale;
  PhysicsCategory m_categories[kPhysicsCategoryCount];
  LiquidParticles m_particles;
  LiquidGroupDef m_groupDef;
  std::vector<LiquidGroup*> m_groupTable;
};

// The current room's world, or null (no room, or none there).
CPhysicsWorld* Physics_CurrentWorld();
