// The handlers of the physics built-ins built here: the world's settings,
// the fixture definitions with their binding, bodies, joints and liquid
// particles. Start-up registers them in
// the physics group's order (Files/Function/Physics).
#pragma once

// Forward declarations are enough because the handlers take these types only by reference or
// pointer, which keeps this header free of includes.
struct RValue;
class CInstance;

// Gives every handler the same signature, so F_PhysicsDebug becomes void F_PhysicsDebug(RValue&,
// CInstance*, CInstance*, int, RValue*). The return type is void, so an answer travels through
// result. args is a bare pointer without a length; count comes beside it. The macro is undefined
// at the end of the header so that the name does not leak into files that include it.
#define PHYSICS_BUILTIN(name) \
  void name(RValue& result, CInstance* self, CInstance* other, int count, RValue* args)

// A new handler needs a declaration here, a definition with exactly the same parameters and an
// entry in the start-up registration. A definition whose parameters differ compiles as a separate
// overload, and the mismatch shows up only when linking.
PHYSICS_BUILTIN(F_PhysicsWorldCreate);
PHYSICS_BUILTIN(F_PhysicsWorldGravity);
PHYSICS_BUILTIN(F_PhysicsWorldUpdateSpeed);
PHYSICS_BUILTIN(F_PhysicsWorldUpdateIterations);
PHYSICS_BUILTIN(F_PhysicsPauseEnable);
PHYSICS_BUILTIN(F_PhysicsDebug);

PHYSICS_BUILTIN(F_PhysicsFixtureCreate);
PHYSICS_BUILTIN(F_PhysicsFixtureSetKinematic);
PHYSICS_BUILTIN(F_PhysicsFixtureSetAwake);
PHYSICS_BUILTIN(F_PhysicsFixtureSetDensity);
PHYSICS_BUILTIN(F_PhysicsFixtureSetRestitution);
PHYSICS_BUILTIN(F_PhysicsFixtureSetFriction);
PHYSICS_BUILTIN(F_PhysicsFixtureSetCollisionGroup);
PHYSICS_BUILTIN(F_PhysicsFixtureSetSensor);
PHYSICS_BUILTIN(F_PhysicsFixtureSetLinearDamping);
PHYSICS_BUILTIN(F_PhysicsFixtureSetAngularDamping);
PHYSICS_BUILTIN(F_PhysicsFixtureSetCircleShape);
PHYSICS_BUILTIN(F_PhysicsFixtureSetBoxShape);
PHYSICS_BUILTIN(F_PhysicsFixtureSetEdgeShape);
PHYSICS_BUILTIN(F_PhysicsFixtureSetPolygonShape);
PHYSICS_BUILTIN(F_PhysicsFixtureSetChainShape);
PHYSICS_BUILTIN(F_PhysicsFixtureAddPoint);
PHYSICS_BUILTIN(F_PhysicsFixtureBind);
PHYSICS_BUILTIN(F_PhysicsFixtureBindExt);
PHYSICS_BUILTIN(F_PhysicsFixtureDelete);

// Bodies: forces, mass, material, queries and debug drawing.
PHYSICS_BUILTIN(F_PhysicsWorldDrawDebug);
// CPhysicsObject has methods of matching names for the forces and impulses. The local variants
// there take point and direction in the body's own axes, the others in world axes.
PHYSICS_BUILTIN(F_PhysicsApplyForce);
PHYSICS_BUILTIN(F_PhysicsApplyImpulse);
PHYSICS_BUILTIN(F_PhysicsApplyAngularImpulse);
PHYSICS_BUILTIN(F_PhysicsApplyLocalForce);
PHYSICS_BUILTIN(F_PhysicsApplyLocalImpulse);
PHYSICS_BUILTIN(F_PhysicsApplyTorque);
// Its counterpart CPhysicsObject::SetMass takes the inertia about the body's origin, not about the
// centre of mass.
PHYSICS_BUILTIN(F_PhysicsMassProperties);
PHYSICS_BUILTIN(F_PhysicsDrawDebug);
// The matching test lives on CPhysicsWorld rather than on a body, since it involves two of them.
PHYSICS_BUILTIN(F_PhysicsTestOverlap);
// CPhysicsObject::RemoveFixture reports success as a bool and can refuse, for instance during a
// world step.
PHYSICS_BUILTIN(F_PhysicsRemoveFixture);
PHYSICS_BUILTIN(F_PhysicsGetFriction);
PHYSICS_BUILTIN(F_PhysicsGetDensity);
PHYSICS_BUILTIN(F_PhysicsGetRestitution);
PHYSICS_BUILTIN(F_PhysicsSetFriction);
// Of the three material setters in CPhysicsObject only this one affects the mass, so it alone can
// also be refused for a locked world or an unusable mass.
PHYSICS_BUILTIN(F_PhysicsSetDensity);
PHYSICS_BUILTIN(F_PhysicsSetRestitution);
// CPhysicsObject::Raycast yields a hit flag, a normal and a fraction, so there is more than one
// number to hand back.
PHYSICS_BUILTIN(F_PhysicsRaycast);

// Joints.
PHYSICS_BUILTIN(F_PhysicsJointDistanceCreate);
PHYSICS_BUILTIN(F_PhysicsJointRopeCreate);
PHYSICS_BUILTIN(F_PhysicsJointRevoluteCreate);
PHYSICS_BUILTIN(F_PhysicsJointPrismaticCreate);
PHYSICS_BUILTIN(F_PhysicsJointPulleyCreate);
PHYSICS_BUILTIN(F_PhysicsJointWheelCreate);
PHYSICS_BUILTIN(F_PhysicsJointGearCreate);
PHYSICS_BUILTIN(F_PhysicsJointWeldCreate);
PHYSICS_BUILTIN(F_PhysicsJointFrictionCreate);
PHYSICS_BUILTIN(F_PhysicsJointEnableMotor);
PHYSICS_BUILTIN(F_PhysicsJointGetValue);
PHYSICS_BUILTIN(F_PhysicsJointSetValue);
PHYSICS_BUILTIN(F_PhysicsJointDelete);

// Liquid particles, their groups and drawing.
PHYSICS_BUILTIN(F_PhysicsParticleCreate);
PHYSICS_BUILTIN(F_PhysicsParticleDelete);
PHYSICS_BUILTIN(F_PhysicsParticleDeleteRegionCircle);
PHYSICS_BUILTIN(F_PhysicsParticleDeleteRegionBox);
PHYSICS_BUILTIN(F_PhysicsParticleDeleteRegionPoly);
PHYSICS_BUILTIN(F_PhysicsParticleSetFlags);
PHYSICS_BUILTIN(F_PhysicsParticleSetCategoryFlags);
PHYSICS_BUILTIN(F_PhysicsParticleDraw);
PHYSICS_BUILTIN(F_PhysicsParticleDrawExt);
PHYSICS_BUILTIN(F_PhysicsParticleCount);
PHYSICS_BUILTIN(F_PhysicsParticleGetData);
PHYSICS_BUILTIN(F_PhysicsParticleGetDataParticle);
PHYSICS_BUILTIN(F_PhysicsParticleGroupBegin);
PHYSICS_BUILTIN(F_PhysicsParticleGroupCircle);
PHYSICS_BUILTIN(F_PhysicsParticleGroupBox);
PHYSICS_BUILTIN(F_PhysicsParticleGroupPolygon);
PHYSICS_BUILTIN(F_PhysicsParticleGroupAddPoint);
PHYSICS_BUILTIN(F_PhysicsParticleGroupEnd);
PHYSICS_BUILTIN(F_PhysicsParticleGroupJoin);
PHYSICS_BUILTIN(F_PhysicsParticleGroupDelete);
PHYSICS_BUILTIN(F_PhysicsParticleGroupCount);
PHYSICS_BUILTIN(F_PhysicsParticleGroupGetData);
PHYSICS_BUILTIN(F_PhysicsParticleGroupGetMass);
PHYSICS_BUILTIN(F_PhysicsParticleGroupGetInertia);
PHYSICS_BUILTIN(F_PhysicsParticleGroupGetCentreX);
PHYSICS_BUILTIN(F_PhysicsParticleGroupGetCentreY);
PHYSICS_BUILTIN(F_PhysicsParticleGroupGetVelX);
PHYSICS_BUILTIN(F_PhysicsParticleGroupGetVelY);
PHYSICS_BUILTIN(F_PhysicsParticleGroupGetAngVel);
PHYSICS_BUILTIN(F_PhysicsParticleGroupGetX);
PHYSICS_BUILTIN(F_PhysicsParticleGroupGetY);
PHYSICS_BUILTIN(F_PhysicsParticleGroupGetAngle);
PHYSICS_BUILTIN(F_PhysicsParticleSetGroupFlags);
PHYSICS_BUILTIN(F_PhysicsParticleGetGroupFlags);
PHYSICS_BUILTIN(F_PhysicsParticleGetMaxCount);
PHYSICS_BUILTIN(F_PhysicsParticleGetRadius);
PHYSICS_BUILTIN(F_PhysicsParticleGetDensity);
PHYSICS_BUILTIN(F_PhysicsParticleGetDamping);
PHYSICS_BUILTIN(F_PhysicsParticleGetGravityScale);
PHYSICS_BUILTIN(F_PhysicsParticleSetMaxCount);
PHYSICS_BUILTIN(F_PhysicsParticleSetRadius);
PHYSICS_BUILTIN(F_PhysicsParticleSetDensity);
PHYSICS_BUILTIN(F_PhysicsParticleSetDamping);
PHYSICS_BUILTIN(F_PhysicsParticleSetGravityScale);

#undef PHYSICS_BUILTIN
