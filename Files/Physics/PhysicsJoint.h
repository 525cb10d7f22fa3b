// Joints between the bodies of two instances. Every library joint made by a
// script is wrapped in a CPhysicsJoint with an id from a counter that starts
// at 1 and is never reset; the global table finds a joint by id and by its
// library joint. The library removes a body's joints with the body: its
// destruction listener purges their wrappers, so no id outlives its joint.
//
// The library has no rope joint: a rope is a distance joint whose minimum
// length is 0 and whose maximum is the rope's, and the wrapper keeps the
// rope's own kind. Joints take stiffness and damping; the frequency and
// damping ratio scripts give are kept here and converted on every change.
#pragma once

#include <box2d/box2d.h>

#include <map>
#include <memory>

class CPhysicsWorld;

// The kinds of joint as scripts' value codes know them.
enum PhysicsJointKind : int {
  kJointRevolute = 1,
  kJointPrismatic = 2,
  kJointDistance = 3,
  kJointPulley = 4,
  kJointGear = 6,
  kJointWheel = 7,
  kJointWeld = 8,
  kJointFriction = 9,
  kJointRope = 10,
};

class CPhysicsJoint {
 public:
  CPhysicsJoint(CPhysicsWorld* world, b2Joint* joint, int id, int kind)
      : m_world(world), m_joint(joint), m_id(id), m_kind(kind) {}

  // Revolute, prismatic and wheel joints: both bodies woken, the motor on
  // or off. Other kinds: nothing.
  void EnableMotor(bool on);
  // The value codes 0-24; an unknown code, or one the kind does not have,
  // reads 0 and writes nothing. Written values the library cannot take are
  // refused (physics_debug decides how).
  float GetValue(int code) const;
  void SetValue(int code, float value);

  // Distance, wheel and weld joints: the spring from frequency and damping
  // ratio. A distance joint of frequency 0 is rigid at its length.
  void ApplySpring();

  CPhysicsWorld* m_world;
  b2Joint* m_joint;
  int m_id;
  int m_kind;
  float m_frequency = 0.0f;
  float m_dampingRatio = 0.0f;
};

class CPhysicsJointFactory {
 public:
  // Makes the library joint in the world and files its wrapper under the
  // next id; null when the world is stepping.
  static CPhysicsJoint* CreateJoint(CPhysicsWorld* world, b2JointDef* definition, int kind);
  // Destroys the joint (and first any gear joint built on it); false for an
  // unknown id.
  static bool DestroyJoint(int id);
  static CPhysicsJoint* FindJoint(int id);
  static CPhysicsJoint* FindJoint(const b2Joint* joint);
  // The library is removing the joint (a body went): the wrapper goes.
  static void Forget(b2Joint* joint);
  // The world is going: the wrappers of all its joints go.
  static void ForgetWorld(const CPhysicsWorld* world);
  // Destroys every gear joint built on a joint of the body, before the body
  // takes those joints with it (a gear keeps pointers to both).
  static void DestroyGearsOnBody(b2Body* body);
  static int Count();
  static int ms_LastJointID;

 private:
  static void DestroyGearsOn(const b2Joint* joint);
  static std::map<int, std::unique_ptr<CPhysicsJoint>>& Table();
};

// Purges the wrappers of the joints the library removes with a body.
class CPhysicsDestructionListener : public b2DestructionListener {
 public:
  void SayGoodbye(b2Joint* joint) override { CPhysicsJointFactory::Forget(joint); }
  void SayGoodbye(b2Fixture*) override {}
};
