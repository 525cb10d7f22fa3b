// The world's joint constructors: each checks what the library would stop
// on, wakes both bodies and files the new joint in the joint table.
#include <utility>

#include "Files/Physics/PhysicsChecks.h"
#include "Files/Physics/PhysicsJoint.h"
#include "Files/Physics/PhysicsObject.h"
#include "Files/Physics/PhysicsWorld.h"

namespace {

// Below this an axis has no direction the library can normalise.
bool CheckAxis(float x, float y) {
  // The library leaves a vector shorter than b2_epsilon as it is when normalising, so such an axis
  // would never become a unit vector. (0, 0) is refused, while (0, 0.5) passes because only the
  // direction matters.
  if (!Physics_CheckVector("joint axis", x, y)) return false;
  if (b2Vec2(x, y).Length() >= b2_epsilon) return true;
  return Physics_Refuse("a joint axis of (%g, %g) (must not be zero)", double(x), double(y));
}

// Zero is allowed and gives a joint that applies no friction of that sort. `what` serves both
// messages, so it carries its own article.
bool CheckMaximum(const char* what, float value) {
  if (!Physics_CheckValue(what, value)) return false;
  if (value >= 0.0f) return true;
  return Physics_Refuse("%s of %g (must not be negative)", what, double(value));
}

// Swaps limits given the wrong way round, because the library expects the lower one not to exceed
// the upper: 30 and -10 become -10 and 30. Equal limits stay as they are.
void Ordered(float* lower, float* upper) {
  if (*lower > *upper) std::swap(*lower, *upper);
}

}  // namespace

// Each constructor runs this before it touches a body, which is why they can use m_body without a
// test. The null test has to come first. The library asserts on a joint from a body to itself and
// on creation while the world is locked, so both are turned away here.
bool CPhysicsWorld::CanJoin(const CPhysicsObject* a, const CPhysicsObject* b) const {
  if (a->m_body == nullptr || b->m_body == nullptr || a->m_world != this || b->m_world != this)
    return Physics_Refuse("a joint needs two bodies of the current room's world");
  if (a->m_body == b->m_body) return Physics_Refuse("a joint cannot join a body to itself");
  if (m_world->IsLocked()) return Physics_Refuse("joints cannot be made while the world steps");
  return true;
}

// Ids start at 1, so -1 cannot be mistaken for a joint.
int CPhysicsWorld::Made(CPhysicsJoint* joint) { return joint != nullptr ? joint->m_id : -1; }

int CPhysicsWorld::CreateDistanceJoint(CPhysicsObject* a, CPhysicsObject* b, float ax, float ay, float bx,
                                       float by, bool collide) {
  if (!CanJoin(a, b)) return -1;
  // Script positions times m_scale are library units: at a scale of 0.1, (100, 50) becomes (10,
  // 5). The checks below look at the scaled values, since those are what the library receives.
  const b2Vec2 anchorA(ax * m_scale, ay * m_scale), anchorB(bx * m_scale, by * m_scale);
  if (!Physics_CheckVector("joint anchor", anchorA.x, anchorA.y) ||
      !Physics_CheckVector("joint anchor", anchorB.x, anchorB.y))
    return -1;
  // Waking waits until every check has passed, so a refused call leaves both bodies as they were.
  // It is needed because the library does not wake bodies when a joint is made, and a sleeping
  // pair would not react to it.
  a->m_body->SetAwake(true);
  b->m_body->SetAwake(true);
  b2DistanceJointDef definition;
  // Rigid at the distance between the anchors (minimum = maximum = length).
  definition.Initialize(a->m_body, b->m_body, anchorA, anchorB);
  // Zero stiffness agrees with the wrapper's starting frequency of 0. Anchors 3 apart in x and 4
  // in y are held at a length of 5.
  definition.stiffness = 0.0f;
  definition.damping = 0.0f;
  definition.collideConnected = collide;
  return Made(CPhysicsJointFactory::CreateJoint(this, &definition, kJointDistance));
}

int CPhysicsWorld::CreateRopeJoint(CPhysicsObject* a, CPhysicsObject* b, float ax, float ay, float bx,
                                   float by, float maxLength, bool collide) {
  if (!CanJoin(a, b)) return -1;
  const b2Vec2 anchorA(ax * m_scale, ay * m_scale), anchorB(bx * m_scale, by * m_scale);
  // The rope's length is a distance, so it is scaled like the anchors: 200 at a scale of 0.1 is
  // 20.
  const float length = maxLength * m_scale;
  if (!Physics_CheckVector("joint anchor", anchorA.x, anchorA.y) ||
      !Physics_CheckVector("joint anchor", anchorB.x, anchorB.y) ||
      !Physics_CheckValue("rope length", length))
    return -1;
  a->m_body->SetAwake(true);
  b->m_body->SetAwake(true);
  // A distance joint free between no length and the rope's.
  b2DistanceJointDef definition;
  // Filled by hand because Initialize would take the lengths from the present distance between the
  // anchors. It would also have turned the world anchors into each body's local points, so that is
  // done here.
  definition.bodyA = a->m_body;
  definition.bodyB = b->m_body;
  definition.localAnchorA = a->m_body->GetLocalPoint(anchorA);
  definition.localAnchorB = b->m_body->GetLocalPoint(anchorB);
  definition.minLength = 0.0f;
  definition.maxLength = length;
  definition.length = length;
  // With no stiffness, nothing pulls the bodies towards `length`; the joint only acts when they
  // reach the maximum.
  definition.stiffness = 0.0f;
  definition.damping = 0.0f;
  definition.collideConnected = collide;
  return Made(CPhysicsJointFactory::CreateJoint(this, &definition, kJointRope));
}

int CPhysicsWorld::CreateRevoluteJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float lower,
                                       float upper, bool limit, float maxMotorTorque, float motorSpeed,
                                       bool motor, bool collide) {
  if (!CanJoin(a, b)) return -1;
  const b2Vec2 anchor(x * m_scale, y * m_scale);
  // The limits are already in radians and are angles, so they are not scaled. The vector check is
  // used here simply to test two numbers at once.
  if (!Physics_CheckVector("joint anchor", anchor.x, anchor.y) ||
      !Physics_CheckVector("joint limits", lower, upper) ||
      !Physics_CheckVector("joint motor", maxMotorTorque, motorSpeed))
    return -1;
  Ordered(&lower, &upper);
  a->m_body->SetAwake(true);
  b->m_body->SetAwake(true);
  b2RevoluteJointDef definition;
  // Initialize records the present angle between the bodies as the reference, so the limits count
  // from the pose at creation, not from angle 0.
  definition.Initialize(a->m_body, b->m_body, anchor);
  definition.lowerAngle = lower;
  definition.upperAngle = upper;
  definition.enableLimit = limit;
  definition.maxMotorTorque = maxMotorTorque;
  definition.motorSpeed = motorSpeed;
  definition.enableMotor = motor;
  definition.collideConnected = collide;
  return Made(CPhysicsJointFactory::CreateJoint(this, &definition, kJointRevolute));
}

int CPhysicsWorld::CreatePrismaticJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float axisX,
                                        float axisY, float lower, float upper, bool limit,
                                        float maxMotorForce, float motorSpeed, bool motor, bool collide) {
  if (!CanJoin(a, b)) return -1;
  const b2Vec2 anchor(x * m_scale, y * m_scale);
  // These limits are distances along the axis, so unlike a revolute joint's they are scaled. At
  // 0.1, limits of 50 and -20 become 5 and -2, and are then ordered to -2 and 5.
  lower *= m_scale;
  upper *= m_scale;
  if (!Physics_CheckVector("joint anchor", anchor.x, anchor.y) || !CheckAxis(axisX, axisY) ||
      !Physics_CheckVector("joint limits", lower, upper) ||
      !Physics_CheckVector("joint motor", maxMotorForce, motorSpeed))
    return -1;
  Ordered(&lower, &upper);
  a->m_body->SetAwake(true);
  b->m_body->SetAwake(true);
  b2PrismaticJointDef definition;
  // Both bodies share this anchor at creation, so the translation starts at 0 and the limits are
  // measured from there. The axis is not scaled, as only its direction is used.
  definition.Initialize(a->m_body, b->m_body, anchor, b2Vec2(axisX, axisY));
  definition.lowerTranslation = lower;
  definition.upperTranslation = upper;
  definition.enableLimit = limit;
  definition.maxMotorForce = maxMotorForce;
  definition.motorSpeed = motorSpeed;
  definition.enableMotor = motor;
  definition.collideConnected = collide;
  return Made(CPhysicsJointFactory::CreateJoint(this, &definition, kJointPrismatic));
}

int CPhysicsWorld::CreatePulleyJoint(CPhysicsObject* a, CPhysicsObject* b, float groundAx, float groundAy,
                                     float groundBx, float groundBy, float localAx, float localAy,
                                     float localBx, float localBy, float ratio, bool collide) {
  if (!CanJoin(a, b)) return -1;
  const b2Vec2 groundA(groundAx * m_scale, groundAy * m_scale),
      groundB(groundBx * m_scale, groundBy * m_scale);
  if (!Physics_CheckVector("pulley ground anchor", groundA.x, groundA.y) ||
      !Physics_CheckVector("pulley ground anchor", groundB.x, groundB.y) ||
      !Physics_CheckVector("pulley anchor", localAx, localAy) ||
      !Physics_CheckVector("pulley anchor", localBx, localBy) || !Physics_CheckValue("pulley ratio", ratio))
    return -1;
  // The library divides by the ratio.
  if (!(ratio > b2_epsilon))
    return Physics_Refuse("a pulley ratio of %g (must be above 0)", double(ratio)), -1;
  // Initialize wants world anchors, so the local points go through each body's present position
  // and rotation. The results are checked again because that transform can produce a value the
  // inputs did not show.
  const b2Vec2 anchorA = a->m_body->GetWorldPoint(b2Vec2(localAx, localAy));
  const b2Vec2 anchorB = b->m_body->GetWorldPoint(b2Vec2(localBx, localBy));
  if (!Physics_CheckVector("pulley anchor", anchorA.x, anchorA.y) ||
      !Physics_CheckVector("pulley anchor", anchorB.x, anchorB.y))
    return -1;
  a->m_body->SetAwake(true);
  b->m_body->SetAwake(true);
  b2PulleyJointDef definition;
  // The rope lengths are taken from the present distances, and the library keeps length A plus
  // ratio times length B constant. With lengths 4 and 6 and a ratio of 2 the sum is 16, so
  // shortening side A by 2 lengthens side B by 1.
  definition.Initialize(a->m_body, b->m_body, groundA, groundB, anchorA, anchorB, ratio);
  // The library's pulley definition starts with collision on, so this must be written even when
  // the script asks for false.
  definition.collideConnected = collide;
  return Made(CPhysicsJointFactory::CreateJoint(this, &definition, kJointPulley));
}

int CPhysicsWorld::CreateWheelJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float axisX,
                                    float axisY, bool motor, float maxMotorTorque, float motorSpeed,
                                    float frequency, float dampingRatio, bool collide) {
  if (!CanJoin(a, b)) return -1;
  const b2Vec2 anchor(x * m_scale, y * m_scale);
  if (!Physics_CheckVector("joint anchor", anchor.x, anchor.y) || !CheckAxis(axisX, axisY) ||
      !Physics_CheckVector("joint motor", maxMotorTorque, motorSpeed) ||
      !Physics_CheckVector("joint spring", frequency, dampingRatio))
    return -1;
  a->m_body->SetAwake(true);
  b->m_body->SetAwake(true);
  b2WheelJointDef definition;
  definition.Initialize(a->m_body, b->m_body, anchor, b2Vec2(axisX, axisY));
  definition.enableMotor = motor;
  definition.maxMotorTorque = maxMotorTorque;
  definition.motorSpeed = motorSpeed;
  definition.collideConnected = collide;
  // Made is not used, because the wrapper is still needed to set the spring before its id is
  // returned.
  CPhysicsJoint* joint = CPhysicsJointFactory::CreateJoint(this, &definition, kJointWheel);
  if (joint == nullptr) return -1;
  // Both numbers must be stored before ApplySpring, which converts what the wrapper holds into the
  // joint's stiffness and damping. The definition above leaves those two unset.
  joint->m_frequency = frequency;
  joint->m_dampingRatio = dampingRatio;
  joint->ApplySpring();
  return joint->m_id;
}

int CPhysicsWorld::CreateWeldJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y,
                                   float referenceAngle, float frequency, float dampingRatio, bool collide) {
  if (!CanJoin(a, b)) return -1;
  const b2Vec2 anchor(x * m_scale, y * m_scale);
  if (!Physics_CheckVector("joint anchor", anchor.x, anchor.y) ||
      !Physics_CheckValue("weld angle", referenceAngle) ||
      !Physics_CheckVector("joint spring", frequency, dampingRatio))
    return -1;
  a->m_body->SetAwake(true);
  b->m_body->SetAwake(true);
  b2WeldJointDef definition;
  definition.Initialize(a->m_body, b->m_body, anchor);
  // Replaces the angle Initialize took from the bodies' present pose, so the weld holds them at
  // the angle the script gave. It is turned to radians with its sign reversed: 90 becomes about
  // -1.571.
  definition.referenceAngle = referenceAngle * -kPhysicsPi / 180.0f;
  definition.collideConnected = collide;
  CPhysicsJoint* joint = CPhysicsJointFactory::CreateJoint(this, &definition, kJointWeld);
  if (joint == nullptr) return -1;
  // As for the wheel joint, the spring values go in before ApplySpring reads them.
  joint->m_frequency = frequency;
  joint->m_dampingRatio = dampingRatio;
  joint->ApplySpring();
  return joint->m_id;
}

int CPhysicsWorld::CreateFrictionJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float maxForce,
                                       float maxTorque, bool collide) {
  if (!CanJoin(a, b)) return -1;
  const b2Vec2 anchor(x * m_scale, y * m_scale);
  // Only the anchor is scaled; the force and torque limits are passed on as given.
  if (!Physics_CheckVector("joint anchor", anchor.x, anchor.y) ||
      !CheckMaximum("a maximum friction force", maxForce) ||
      !CheckMaximum("a maximum friction torque", maxTorque))
    return -1;
  a->m_body->SetAwake(true);
  b->m_body->SetAwake(true);
  b2FrictionJointDef definition;
  definition.Initialize(a->m_body, b->m_body, anchor);
  definition.maxForce = maxForce;
  definition.maxTorque = maxTorque;
  definition.collideConnected = collide;
  return Made(CPhysicsJointFactory::CreateJoint(this, &definition, kJointFriction));
}

int CPhysicsWorld::CreateGearJoint(CPhysicsObject* a, CPhysicsObject* b, CPhysicsJoint* joint1,
                                   CPhysicsJoint* joint2, float ratio) {
  // Asks the library for the joint's type rather than trusting m_kind. The library's gear accepts
  // just these two types and asserts on others.
  auto geared = [](const CPhysicsJoint* joint) {
    const b2JointType type = joint->m_joint->GetType();
    return type == e_revoluteJoint || type == e_prismaticJoint;
  };
  // Returns -1 without a refusal message, and before CanJoin, so an unsuitable joint gives this
  // quiet answer even if the bodies are wrong too.
  if (!geared(joint1) || !geared(joint2)) return -1;
  if (!CanJoin(a, b) || !Physics_CheckValue("gear ratio", ratio)) return -1;
  // The comma drops the refusal's own result so that the script gets -1.
  if (joint1->m_world != this || joint2->m_world != this)
    return Physics_Refuse("a gear needs two joints of the current room's world"), -1;
  // The gear joins the second bodies of its two joints.
  if (joint1->m_joint->GetBodyB() == joint2->m_joint->GetBodyB())
    return Physics_Refuse("a gear cannot join a body to itself"), -1;
  a->m_body->SetAwake(true);
  b->m_body->SetAwake(true);
  b2GearJointDef definition;
  // The library's base joint asserts that these two differ, which CanJoin has ensured, but the
  // gear then takes its working bodies from the two joints.
  definition.bodyA = a->m_body;
  definition.bodyB = b->m_body;
  // The gear keeps these pointers, so it has to be destroyed before either joint is.
  definition.joint1 = joint1->m_joint;
  definition.joint2 = joint2->m_joint;
  // The library keeps the first joint's coordinate plus ratio times the second's constant. With a
  // ratio of 2, the first turning by 1 radian turns the second by -0.5.
  definition.ratio = ratio;
  definition.collideConnected = false;
  return Made(CPhysicsJointFactory::CreateJoint(this, &definition, kJointGear));
}
