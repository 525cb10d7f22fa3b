/*
 * Keeps a wrapper with an integer id for each Box2D joint made here, in one table shared by the
 * worlds. The wrapper points to the joint and the joint's user data points back, so either can be
 * found from the other. Destroying a joint first destroys the gears that refer to it. GetValue and
 * SetValue pick a property by number and act according to the joint's library type or its m_kind;
 * spring settings pass through ApplySpring.
 */
#include "Files/Physics/PhysicsJoint.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Files/Physics/PhysicsChecks.h"
#include "Files/Physics/PhysicsWorld.h"

namespace {

// The longest an opened distance joint may stretch, in metres: far beyond
// any room, small enough that the library's limit terms stay finite.
constexpr float kOpenLength = 1.0e6f;

template <typename Joint>
Joint* As(b2Joint* joint) {
  return static_cast<Joint*>(joint);
}

// A sleeping body is not simulated, so a changed motor would have no effect until something else
// woke it.
void WakeBoth(b2Joint* joint) {
  joint->GetBodyA()->SetAwake(true);
  joint->GetBodyB()->SetAwake(true);
}

// A rigid distance joint holds its minimum length: all three move together.
void SetRigidLength(b2DistanceJoint* joint, float length) {
  // SetLength returns the length the library took, which can differ from the one asked for. The
  // library holds the minimum at or below the maximum, so the order below matters. Going from 2 to
  // 3, the maximum must rise first, or a minimum of 3 would be cut to 2; going from 3 to 2, the
  // minimum must drop first.
  length = joint->SetLength(length);
  if (length > joint->GetMaxLength()) {
    joint->SetMaxLength(length);
    joint->SetMinLength(length);
  } else {
    joint->SetMinLength(length);
    joint->SetMaxLength(length);
  }
}

// The revolute limits with one of them written; a limit written past the
// other moves both there.
void SetLimit(b2RevoluteJoint* joint, bool lower, float radians) {
  float low = joint->GetLowerLimit(), high = joint->GetUpperLimit();
  if (lower) {
    low = radians;
    if (high < low) high = low;
  } else {
    high = radians;
    if (low > high) low = high;
  }
  // SetLimits needs low at or below high. With limits of -45 and 45 degrees, a lower limit of 60
  // gives 60 and 60, and an upper one of -90 gives -90 and -90.
  joint->SetLimits(low, high);
}

}  // namespace

int CPhysicsJointFactory::ms_LastJointID = 0;

std::map<int, std::unique_ptr<CPhysicsJoint>>& CPhysicsJointFactory::Table() {
  static std::map<int, std::unique_ptr<CPhysicsJoint>> table;
  return table;
}

CPhysicsJoint* CPhysicsJointFactory::CreateJoint(CPhysicsWorld* world, b2JointDef* definition, int kind) {
  // Tested before an id is taken, so a refused joint uses none up.
  if (world->World()->IsLocked())
    return Physics_Refuse("joints cannot be made while the world steps"), nullptr;
  const int id = ++ms_LastJointID;
  auto wrapper = std::make_unique<CPhysicsJoint>(world, nullptr, id, kind);
  // The library copies the user data when it makes the joint, so the pointer must be in the
  // definition before CreateJoint is called.
  definition->userData.pointer = reinterpret_cast<uintptr_t>(wrapper.get());
  wrapper->m_joint = world->World()->CreateJoint(definition);
  CPhysicsJoint* made = wrapper.get();
  // Stored after m_joint is set, since DestroyGearsOn follows m_joint of the entries it scans.
  Table()[id] = std::move(wrapper);
  return made;
}

void CPhysicsJointFactory::DestroyGearsOn(const b2Joint* joint) {
  // Ids are gathered first because DestroyJoint erases from the table, which would upset the loop
  // over it.
  std::vector<int> gears;
  for (const auto& [id, wrapper] : Table()) {
    if (wrapper->m_joint->GetType() != e_gearJoint) continue;
    auto* gear = As<b2GearJoint>(wrapper->m_joint);
    if (gear->GetJoint1() == joint || gear->GetJoint2() == joint) gears.push_back(id);
  }
  for (int id : gears) DestroyJoint(id);
}

// A gear holds pointers to the two joints it links, so it must go first: with gear 3 on joints 1
// and 2, destroying 1 removes 3, then 1, and leaves 2. DestroyGearsOn calls back here for the
// gear, and it ends there because a gear cannot link another gear.
bool CPhysicsJointFactory::DestroyJoint(int id) {
  auto found = Table().find(id);
  if (found == Table().end()) return false;
  CPhysicsJoint* wrapper = found->second.get();
  b2World* world = wrapper->m_world->World();
  if (world->IsLocked()) return Physics_Refuse("joints cannot be destroyed while the world steps");
  DestroyGearsOn(wrapper->m_joint);
  // Copied out because erasing the entry frees the wrapper.
  b2Joint* joint = wrapper->m_joint;
  Table().erase(id);
  world->DestroyJoint(joint);
  return true;
}

void CPhysicsJointFactory::DestroyGearsOnBody(b2Body* body) {
  // The body's joint list changes as gears go, so it is copied first. A copied pointer may belong
  // to a gear already destroyed; DestroyGearsOn compares these pointers and does not follow them.
  std::vector<const b2Joint*> joints;
  for (b2JointEdge* edge = body->GetJointList(); edge != nullptr; edge = edge->next)
    joints.push_back(edge->joint);
  for (const b2Joint* joint : joints) DestroyGearsOn(joint);
}

CPhysicsJoint* CPhysicsJointFactory::FindJoint(int id) {
  auto found = Table().find(id);
  return found != Table().end() ? found->second.get() : nullptr;
}

// Reaches the wrapper through the user data, then confirms that the table holds that same wrapper
// under its id. A joint with no user data gives null.
CPhysicsJoint* CPhysicsJointFactory::FindJoint(const b2Joint* joint) {
  if (joint == nullptr) return nullptr;
  auto* wrapper = reinterpret_cast<CPhysicsJoint*>(const_cast<b2Joint*>(joint)->GetUserData().pointer);
  return wrapper != nullptr && FindJoint(wrapper->m_id) == wrapper ? wrapper : nullptr;
}

// Frees the wrapper and leaves the library joint alone, unlike DestroyJoint.
void CPhysicsJointFactory::Forget(b2Joint* joint) {
  CPhysicsJoint* wrapper = FindJoint(joint);
  if (wrapper != nullptr) Table().erase(wrapper->m_id);
}

void CPhysicsJointFactory::ForgetWorld(const CPhysicsWorld* world) {
  std::erase_if(Table(), [world](const auto& entry) { return entry.second->m_world == world; });
}

int CPhysicsJointFactory::Count() { return int(Table().size()); }

void CPhysicsJoint::EnableMotor(bool on) {
  switch (m_joint->GetType()) {
    case e_revoluteJoint:
      WakeBoth(m_joint);
      As<b2RevoluteJoint>(m_joint)->EnableMotor(on);
      break;
    case e_prismaticJoint:
      WakeBoth(m_joint);
      As<b2PrismaticJoint>(m_joint)->EnableMotor(on);
      break;
    case e_wheelJoint:
      WakeBoth(m_joint);
      As<b2WheelJoint>(m_joint)->EnableMotor(on);
      break;
    default:
      break;
  }
}

// Turns frequency and damping ratio into the stiffness and damping the library takes. The result
// depends on the bodies' masses at the time of the call: for a distance joint between two bodies
// of 2 kg, a frequency of 1 and a ratio of 0.5 give a stiffness of about 39.5 and a damping of
// about 6.28. A frequency of 0 or less gives 0 for both.
void CPhysicsJoint::ApplySpring() {
  float stiffness = 0.0f, damping = 0.0f;
  const b2Body* a = m_joint->GetBodyA();
  const b2Body* b = m_joint->GetBodyB();
  switch (m_kind) {
    case kJointDistance: {
      auto* joint = As<b2DistanceJoint>(m_joint);
      // A spring needs room between minimum and maximum; with the two equal the joint would stay
      // rigid. Without a frequency the limits close again on the current rest length.
      if (m_frequency > 0.0f) {
        b2LinearStiffness(stiffness, damping, m_frequency, m_dampingRatio, a, b);
        joint->SetMinLength(0.0f);
        joint->SetMaxLength(kOpenLength);
      } else {
        SetRigidLength(joint, joint->GetLength());
      }
      joint->SetStiffness(stiffness);
      joint->SetDamping(damping);
      break;
    }
    case kJointWheel:
      if (m_frequency > 0.0f) b2LinearStiffness(stiffness, damping, m_frequency, m_dampingRatio, a, b);
      As<b2WheelJoint>(m_joint)->SetStiffness(stiffness);
      As<b2WheelJoint>(m_joint)->SetDamping(damping);
      break;
    case kJointWeld:
      if (m_frequency > 0.0f) b2AngularStiffness(stiffness, damping, m_frequency, m_dampingRatio, a, b);
      As<b2WeldJoint>(m_joint)->SetStiffness(stiffness);
      As<b2WeldJoint>(m_joint)->SetDamping(damping);
      break;
    default:
      break;
  }
}

float CPhysicsJoint::GetValue(int code) const {
  const float toPixels = 1.0f / m_world->Scale();
  const float invDt = m_world->m_updateSpeed > 0 ? 1.0f / float(m_world->m_updateSpeed) : 0.0f;
  const int type = m_joint->GetType();
  const bool revolute = type == e_revoluteJoint, prismatic = type == e_prismaticJoint,
             wheel = type == e_wheelJoint;
  switch (code) {
    case 0:
      return m_joint->GetAnchorA().x * toPixels;
    case 1:
      return m_joint->GetAnchorA().y * toPixels;
    case 2:
      return m_joint->GetAnchorB().x * toPixels;
    case 3:
      return m_joint->GetAnchorB().y * toPixels;
    case 4:
      return m_joint->GetReactionForce(invDt).x;
    case 5:
      return m_joint->GetReactionForce(invDt).y;
    case 6:
      return m_joint->GetReactionTorque(invDt);
    case 7:
      if (revolute) return As<b2RevoluteJoint>(m_joint)->GetMotorSpeed();
      if (prismatic) return As<b2PrismaticJoint>(m_joint)->GetMotorSpeed();
      if (wheel) return As<b2WheelJoint>(m_joint)->GetMotorSpeed();
      return 0.0f;
    case 8:
      if (revolute) return As<b2RevoluteJoint>(m_joint)->GetJointAngle();
      if (type == e_weldJoint) return As<b2WeldJoint>(m_joint)->GetReferenceAngle();
      return 0.0f;
    case 9:
      if (revolute) return As<b2RevoluteJoint>(m_joint)->GetMotorTorque(invDt);
      if (wheel) return As<b2WheelJoint>(m_joint)->GetMotorTorque(invDt);
      return 0.0f;
    case 10:
      if (revolute) return As<b2RevoluteJoint>(m_joint)->GetMaxMotorTorque();
      if (wheel) return As<b2WheelJoint>(m_joint)->GetMaxMotorTorque();
      return 0.0f;
    case 11:
      if (prismatic) return As<b2PrismaticJoint>(m_joint)->GetJointTranslation() * toPixels;
      if (wheel) return As<b2WheelJoint>(m_joint)->GetJointTranslation() * toPixels;
      return 0.0f;
    case 12:
      // The wheel joint's speed has a linear and an angular part: the linear.
      if (prismatic) return As<b2PrismaticJoint>(m_joint)->GetJointSpeed();
      if (wheel) return As<b2WheelJoint>(m_joint)->GetJointLinearSpeed();
      return 0.0f;
    case 13:
      return prismatic ? As<b2PrismaticJoint>(m_joint)->GetMotorForce(invDt) : 0.0f;
    case 14:
      return prismatic ? As<b2PrismaticJoint>(m_joint)->GetMaxMotorForce() : 0.0f;
    case 15:
      // Ropes are b2DistanceJoint objects too, so the kind is tested instead of the library type;
      // a rope answers under code 22 with its maximum length.
      if (m_kind == kJointDistance) return As<b2DistanceJoint>(m_joint)->GetLength() * toPixels;
      if (m_kind == kJointPulley) return As<b2PulleyJoint>(m_joint)->GetLengthA() * toPixels;
      return 0.0f;
    case 16:
      return m_kind == kJointPulley ? As<b2PulleyJoint>(m_joint)->GetLengthB() * toPixels : 0.0f;
    case 17:
      return m_kind == kJointDistance || m_kind == kJointWheel || m_kind == kJointWeld ? m_dampingRatio
                                                                                       : 0.0f;
    case 18:
      return m_kind == kJointDistance || m_kind == kJointWheel || m_kind == kJointWeld ? m_frequency : 0.0f;
    case 19:
      return revolute ? As<b2RevoluteJoint>(m_joint)->GetLowerLimit() * 180.0f / kPhysicsPi : 0.0f;
    case 20:
      return revolute ? As<b2RevoluteJoint>(m_joint)->GetUpperLimit() * 180.0f / kPhysicsPi : 0.0f;
    case 21:
      return revolute && As<b2RevoluteJoint>(m_joint)->IsLimitEnabled() ? 1.0f : 0.0f;
    case 22:
      return m_kind == kJointRope ? As<b2DistanceJoint>(m_joint)->GetMaxLength() * toPixels : 0.0f;
    case 23:
      return type == e_frictionJoint ? As<b2FrictionJoint>(m_joint)->GetMaxTorque() : 0.0f;
    case 24:
      return type == e_frictionJoint ? As<b2FrictionJoint>(m_joint)->GetMaxForce() : 0.0f;
    default:
      return 0.0f;
  }
}

// Codes the joint does not take are ignored. The joint is tested before the value, so a write that
// does not apply raises no complaint about its number. Lengths go to the library unscaled and so
// must be in metres already, though GetValue returns pixels.
void CPhysicsJoint::SetValue(int code, float value) {
  const int type = m_joint->GetType();
  const bool revolute = type == e_revoluteJoint, prismatic = type == e_prismaticJoint,
             wheel = type == e_wheelJoint;
  auto usable = [&]() { return Physics_CheckValue("joint value", value); };
  // A maximum the library takes must not be negative either.
  auto usableMaximum = [&]() {
    if (!usable()) return false;
    if (value >= 0.0f) return true;
    return Physics_Refuse("a joint maximum of %g (must not be negative)", double(value));
  };
  switch (code) {
    case 7:
      if (!(revolute || prismatic || wheel) || !usable()) return;
      WakeBoth(m_joint);
      if (revolute) As<b2RevoluteJoint>(m_joint)->SetMotorSpeed(value);
      if (prismatic) As<b2PrismaticJoint>(m_joint)->SetMotorSpeed(value);
      if (wheel) As<b2WheelJoint>(m_joint)->SetMotorSpeed(value);
      return;
    case 10:
      if (!(revolute || wheel) || !usable()) return;
      if (revolute) As<b2RevoluteJoint>(m_joint)->SetMaxMotorTorque(value);
      if (wheel) As<b2WheelJoint>(m_joint)->SetMaxMotorTorque(value);
      return;
    case 14:
      if (prismatic && usable()) As<b2PrismaticJoint>(m_joint)->SetMaxMotorForce(value);
      return;
    case 15:
      if (m_kind != kJointDistance || !usable()) return;
      // With a spring the limits are already open, so the rest length moves alone; a rigid joint
      // must move its limits with it.
      if (m_frequency > 0.0f) {
        As<b2DistanceJoint>(m_joint)->SetLength(value);
      } else {
        SetRigidLength(As<b2DistanceJoint>(m_joint), value);
      }
      return;
    case 17:
    case 18:
      // The value is stored even when it has no effect yet: a damping ratio set at frequency 0 is
      // used once a frequency is set.
      if (!(m_kind == kJointDistance || m_kind == kJointWheel || m_kind == kJointWeld) || !usable()) return;
      (code == 17 ? m_dampingRatio : m_frequency) = value;
      ApplySpring();
      return;
    case 19:
    case 20:
      if (revolute && usable())
        SetLimit(As<b2RevoluteJoint>(m_joint), code == 19, value * kPhysicsPi / 180.0f);
      return;
    case 21:
      // Values above 0.5 turn the limits on. NaN is passed over, since it would compare false and
      // turn them off.
      if (revolute && !std::isnan(value)) As<b2RevoluteJoint>(m_joint)->EnableLimit(value > 0.5f);
      return;
    case 22:
      if (m_kind == kJointRope && usable()) As<b2DistanceJoint>(m_joint)->SetMaxLength(value);
      return;
    case 23:
      if (type == e_frictionJoint && usableMaximum()) As<b2FrictionJoint>(m_joint)->SetMaxTorque(value);
      return;
    case 24:
      if (type == e_frictionJoint && usableMaximum()) As<b2FrictionJoint>(m_joint)->SetMaxForce(value);
      return;
    default:
      return;
  }
}
