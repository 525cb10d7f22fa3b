// The particle-group built-ins: the pending definition's begin, shape and
// end calls, then the group table's operations and queries.
#include "Files/Buffer/BufferTable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/PaddedArguments.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Physics/LiquidBuiltinSupport.h"
#include "Files/Physics/PhysicsBuiltins.h"
#include "Files/Physics/PhysicsWorld.h"

using liquid_builtins::BufferOr;
using liquid_builtins::SetReal;
using liquid_builtins::WorldOr;

namespace {

using Query = CPhysicsWorld::GroupQuery;

// Forwards the script's particle-group calls to the current CPhysicsWorld, which keeps both the
// definition being built and the finished groups. A group takes several calls: begin sets the
// common properties, the shape calls describe its outline, and end asks the world to make it and
// returns the world's answer. The later calls name a group by its index. The single-value queries
// all pass through one helper, which picks the quantity by an enum value, and functions with a
// result write -1 before looking for the world.
void QueryGroup(RValue& result, int count, RValue* given, const char* prefix, Query query) {
  PaddedArguments<1> args(count, given);
  SetReal(result, -1);
  if (CPhysicsWorld* world = WorldOr(prefix))
    SetReal(result, world->QueryParticleGroup(QJGetInt32(args, 0), query));
}

}  // namespace

void F_PhysicsParticleGroupBegin(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<12> args(count, given);
  CPhysicsWorld* world = WorldOr("physics_particle_group_begin()");
  if (world == nullptr) return;
  // Argument 9 is read as a real and not as a float, so the reader doesn't narrow it. The order is
  // the script's own and runs straight from 0 to 11, so an argument put in the middle shifts every
  // index after it and the padded count.
  world->BeginParticleGroup(QJGetUint32(args, 0), QJGetUint32(args, 1), QJGetFloat(args, 2),
                            QJGetFloat(args, 3), QJGetFloat(args, 4), QJGetFloat(args, 5),
                            QJGetFloat(args, 6), QJGetFloat(args, 7), QJGetUint32(args, 8),
                            QJGetReal(args, 9), QJGetFloat(args, 10), QJGetInt32(args, 11));
}

void F_PhysicsParticleGroupCircle(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> args(count, given);
  // The size is passed on as the script gave it; no scale is applied here, so converting units is
  // up to the world's method. The same holds for the box and the polygon's points.
  if (CPhysicsWorld* world = WorldOr("physics_particle_group_circle()"))
    world->ParticleGroupCircle(QJGetFloat(args, 0));
}

void F_PhysicsParticleGroupBox(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> args(count, given);
  if (CPhysicsWorld* world = WorldOr("physics_particle_group_box()"))
    world->ParticleGroupBox(QJGetFloat(args, 0), QJGetFloat(args, 1));
}

void F_PhysicsParticleGroupPolygon(RValue&, CInstance*, CInstance*, int, RValue*) {
  // Takes no arguments, since it only selects the kind of shape. The corners arrive one at a time
  // through physics_particle_group_add_point().
  if (CPhysicsWorld* world = WorldOr("physics_particle_group_polygon()")) world->ParticleGroupPoly();
}

void F_PhysicsParticleGroupAddPoint(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> args(count, given);
  // One call adds one corner, so a triangle takes three calls.
  if (CPhysicsWorld* world = WorldOr("physics_particle_group_add_point()"))
    world->ParticleGroupAddPoint(QJGetFloat(args, 0), QJGetFloat(args, 1));
}

void F_PhysicsParticleGroupEnd(RValue& result, CInstance*, CInstance*, int, RValue*) {
  // Stays in place when there is no world; otherwise whatever EndParticleGroup returns overwrites
  // it.
  SetReal(result, -1);
  if (CPhysicsWorld* world = WorldOr("physics_particle_group_end()"))
    SetReal(result, world->EndParticleGroup());
}

void F_PhysicsParticleGroupJoin(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> args(count, given);
  if (CPhysicsWorld* world = WorldOr("physics_particle_group_join()"))
    world->JoinParticleGroups(QJGetInt32(args, 0), QJGetInt32(args, 1));
}

void F_PhysicsParticleGroupDelete(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> args(count, given);
  if (CPhysicsWorld* world = WorldOr("physics_particle_group_delete()"))
    world->DeleteParticleGroup(QJGetInt32(args, 0));
}

void F_PhysicsParticleGroupCount(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> args(count, given);
  SetReal(result, -1);
  // Counts the particles of one group, named by argument 0, while physics_particle_count() takes
  // no argument and covers the whole system.
  if (CPhysicsWorld* world = WorldOr("physics_particle_group_count()"))
    SetReal(result, world->GetParticleGroupCount(QJGetInt32(args, 0)));
}

void F_PhysicsParticleGroupGetData(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<3> args(count, given);
  SetReal(result, -1);
  CPhysicsWorld* world = WorldOr("physics_particle_group_get_data()");
  if (world == nullptr) return;
  // The group comes first, so the buffer is argument 1 and the flags argument 2. The world is
  // looked up before the buffer, so with both missing only the world's absence is dealt with.
  IBuffer* buffer = BufferOr(args, 1);
  // The particle data goes into the buffer alone; the result stays -1 even after a successful
  // write.
  if (buffer != nullptr) world->GetParticleDataGroup(QJGetInt32(args, 0), buffer, QJGetUint32(args, 2));
}

// Wraps QueryGroup in a function with the signature the built-ins share. The helper is local to
// this file, while the functions made here can be linked from outside.
#define GROUP_QUERY(name, prefix, query)                                        \
  void name(RValue& result, CInstance*, CInstance*, int count, RValue* given) { \
    QueryGroup(result, count, given, prefix, query);                            \
  }
// One row per quantity; a new one needs a GroupQuery value that the world's method handles. A
// velocity, position or angle can really be -1, so for those the result alone doesn't show that
// the world was missing.
GROUP_QUERY(F_PhysicsParticleGroupGetMass, "physics_particle_group_get_mass()", Query::Mass)
GROUP_QUERY(F_PhysicsParticleGroupGetInertia, "physics_particle_group_get_inertia()", Query::Inertia)
GROUP_QUERY(F_PhysicsParticleGroupGetCentreX, "physics_particle_group_get_centre_x()", Query::CentreX)
GROUP_QUERY(F_PhysicsParticleGroupGetCentreY, "physics_particle_group_get_centre_y()", Query::CentreY)
GROUP_QUERY(F_PhysicsParticleGroupGetVelX, "physics_particle_group_get_vel_x()", Query::VelocityX)
GROUP_QUERY(F_PhysicsParticleGroupGetVelY, "physics_particle_group_get_vel_y()", Query::VelocityY)
GROUP_QUERY(F_PhysicsParticleGroupGetAngVel, "physics_particle_group_get_ang_vel()", Query::AngularVelocity)
GROUP_QUERY(F_PhysicsParticleGroupGetX, "physics_particle_group_get_x()", Query::X)
GROUP_QUERY(F_PhysicsParticleGroupGetY, "physics_particle_group_get_y()", Query::Y)
GROUP_QUERY(F_PhysicsParticleGroupGetAngle, "physics_particle_group_get_angle()", Query::Angle)

void F_PhysicsParticleSetGroupFlags(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  // Argument 0 names the group and argument 1 holds its flags, read as unsigned to keep the top
  // bit out of the sign.
  PaddedArguments<2> args(count, given);
  if (CPhysicsWorld* world = WorldOr("physics_particle_set_group_flags()"))
    world->SetParticleGroupFlags(QJGetInt32(args, 0), QJGetUint32(args, 1));
}

void F_PhysicsParticleGetGroupFlags(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> args(count, given);
  SetReal(result, -1);
  // Reads back by group index alone; without a world the -1 above is the answer, which is not a
  // set of flags.
  if (CPhysicsWorld* world = WorldOr("physics_particle_get_group_flags()"))
    SetReal(result, world->GetParticleGroupFlags(QJGetInt32(args, 0)));
}
