// The handlers of the physics built-ins built here: the world's settings and
// the fixture definitions with their binding. Start-up registers them in
// the physics group's order (Files/Function/Physics).
#pragma once

struct RValue;
class CInstance;

#define PHYSICS_BUILTIN(name) \
  void name(RValue& result, CInstance* self, CInstance* other, int count, RValue* args)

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

#undef PHYSICS_BUILTIN
