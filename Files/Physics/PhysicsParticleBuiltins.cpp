// The liquid-particle built-ins: single particles, regions, flags, the
// system's settings, particle data into buffers, groups and drawing. Each
// names itself in its missing-world error.
#include <vector>

#include "Files/Buffer/BufferTable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/PaddedArguments.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsService.h"
#include "Files/Physics/LiquidBuiltinSupport.h"
#include "Files/Physics/PhysicsBuiltins.h"
#include "Files/Physics/PhysicsWorld.h"
#include "Files/Sprite/SpriteTable.h"

using liquid_builtins::BufferOr;
using liquid_builtins::SetReal;
using liquid_builtins::WorldOr;

// Script entry points for the liquid particles: they read the script's arguments, find the world
// through WorldOr under the built-in's own name, and hand the typed values to CPhysicsWorld or to
// its particle system. No particle state is kept here. A function with a result writes -1 before
// it looks for the world, so an early return leaves a defined value. The region and data calls go
// through world methods, while the settings at the end are functions made by two macros that read
// or assign the particle system's fields directly.
void F_PhysicsParticleCreate(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<8> args(count, given);
  SetReal(result, -1);
  CPhysicsWorld* world = WorldOr("physics_particle_create()");
  if (world == nullptr) return;
  // The eight slots match the indices 0 to 7 read here, so the template count and the highest
  // index have to change together. C++ leaves the order in which these reads run open, so no
  // reader may depend on another having run first.
  SetReal(result, world->CreateParticle(QJGetUint32(args, 0), QJGetFloat(args, 1), QJGetFloat(args, 2),
                                        QJGetFloat(args, 3), QJGetFloat(args, 4), QJGetUint32(args, 5),
                                        QJGetReal(args, 6), QJGetInt32(args, 7)));
}

void F_PhysicsParticleDelete(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> args(count, given);
  // Without a world the body is skipped, and there is no result to report it through.
  if (CPhysicsWorld* world = WorldOr("physics_particle_delete()")) world->DeleteParticle(QJGetInt32(args, 0));
}

void F_PhysicsParticleDeleteRegionCircle(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<3> args(count, given);
  // The three floats go on as the script gave them. Nothing is multiplied by the world's scale
  // here, unlike in the radius setter below, so any change of units belongs to the world's method.
  if (CPhysicsWorld* world = WorldOr("physics_particle_delete_region_circle()"))
    world->DeleteParticleCircleRegion(QJGetFloat(args, 0), QJGetFloat(args, 1), QJGetFloat(args, 2));
}

void F_PhysicsParticleDeleteRegionBox(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<4> args(count, given);
  if (CPhysicsWorld* world = WorldOr("physics_particle_delete_region_box()"))
    world->DeleteParticleBoxRegion(QJGetFloat(args, 0), QJGetFloat(args, 1), QJGetFloat(args, 2),
                                   QJGetFloat(args, 3));
}

// Deletes by a polygon whose corners come from a script list laid out flat as x, y, x, y. The list
// is checked, copied into floats and then passed on as a pointer and a point count.
void F_PhysicsParticleDeleteRegionPoly(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> args(count, given);
  CPhysicsWorld* world = WorldOr("physics_particle_delete_region_poly()");
  if (world == nullptr) return;
  CDS_List* list = F_DsListGetCDS(QJGetInt32(args, 0));
  // An unknown list and an empty one both end quietly; an odd length is the case that raises an
  // error.
  if (list == nullptr || list->Size() == 0) return;
  // A half pair would be read past the list: nothing is deleted.
  if (list->Size() % 2 != 0) {
    QJError("physics_particle_delete_region_poly() the list must hold x and y pairs");
    return;
  }
  std::vector<float> values(size_t(list->Size()));
  // The reader expects an argument array and an index, so each list value is treated as an array
  // of one and read at index 0.
  for (int i = 0; i < list->Size(); ++i) values[size_t(i)] = QJGetFloat(list->GetValue(i), 0);
  // The second argument counts points, not floats: a list of 6 values is passed as 3. The vector
  // dies when this function returns, so the pointer is good for the length of the call only.
  world->DeleteParticlePolyRegion(values.data(), list->Size() / 2);
}

void F_PhysicsParticleSetFlags(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> args(count, given);
  // The particle is named by a signed index, while the flags are read as unsigned so that all 32
  // bits can be used.
  if (CPhysicsWorld* world = WorldOr("physics_particle_set_flags()"))
    world->SetParticleFlags(QJGetInt32(args, 0), QJGetUint32(args, 1));
}

void F_PhysicsParticleSetCategoryFlags(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> args(count, given);
  if (CPhysicsWorld* world = WorldOr("physics_particle_set_category_flags()"))
    world->SetParticleCategoryFlags(QJGetInt32(args, 0), QJGetUint32(args, 1));
}

void F_PhysicsParticleCount(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetReal(result, -1);
  // The -1 written first stands for a missing world, which keeps that case apart from a count of
  // 0.
  if (CPhysicsWorld* world = WorldOr("physics_particle_count()")) SetReal(result, world->Particles().Count());
}

void F_PhysicsParticleGetData(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> args(count, given);
  SetReal(result, -1);
  CPhysicsWorld* world = WorldOr("physics_particle_data()");
  if (world == nullptr) return;
  IBuffer* buffer = BufferOr(args, 0);
  // The data goes into the buffer and not into the result, which stays -1 on every path. A null
  // buffer means that nothing is written.
  if (buffer != nullptr) world->GetParticleData(buffer, QJGetUint32(args, 1));
}

void F_PhysicsParticleGetDataParticle(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<3> args(count, given);
  SetReal(result, -1);
  CPhysicsWorld* world = WorldOr("physics_particle_get_data_particle()");
  if (world == nullptr) return;
  IBuffer* buffer = BufferOr(args, 1);
  // The particle comes first here, which moves the buffer to argument 1 and the flags to argument
  // 2.
  if (buffer != nullptr) world->GetParticleDataParticle(QJGetInt32(args, 0), buffer, QJGetUint32(args, 2));
}

// The system's settings.
#define PARTICLE_GETTER(name, prefix, expression)                              \
  void name(RValue& result, CInstance*, CInstance*, int, RValue*) {            \
    SetReal(result, -1);                                                       \
    if (CPhysicsWorld* world = WorldOr(prefix)) SetReal(result, (expression)); \
  }
// The statement is pasted in as it stands, so it has to use the names world and args exactly as
// declared in this body. It runs only when a world was found.
#define PARTICLE_SETTER(name, prefix, statement)                         \
  void name(RValue&, CInstance*, CInstance*, int count, RValue* given) { \
    PaddedArguments<1> args(count, given);                               \
    if (CPhysicsWorld* world = WorldOr(prefix)) statement;               \
  }

// The getters and setters pair up by field. Only the radius changes units: it is stored multiplied
// by the scale and divided by it again when read, so at a scale of 0.1 a script value of 20 is
// held as 2 and read back as 20. The other fields are stored and returned as they are.
PARTICLE_GETTER(F_PhysicsParticleGetMaxCount, "physics_particle_max_count()", world->Particles().m_maxCount)
PARTICLE_GETTER(F_PhysicsParticleGetRadius, "physics_particle_radius()",
                world->Particles().m_radius*(1.0f / world->Scale()))
PARTICLE_GETTER(F_PhysicsParticleGetDensity, "physics_particle_density()", world->Particles().m_density)
PARTICLE_GETTER(F_PhysicsParticleGetDamping, "physics_particle_damping()", world->Particles().m_damping)
PARTICLE_GETTER(F_PhysicsParticleGetGravityScale, "physics_particle_gravity_scale()",
                world->Particles().m_gravityScale)
PARTICLE_SETTER(F_PhysicsParticleSetMaxCount, "physics_particle_set_max_count()",
                world->Particles().m_maxCount = QJGetInt32(args, 0))
PARTICLE_SETTER(F_PhysicsParticleSetRadius, "physics_particle_set_radius()",
                world->Particles().m_radius = QJGetFloat(args, 0) * world->Scale())
PARTICLE_SETTER(F_PhysicsParticleSetDensity, "physics_particle_set_density()",
                world->Particles().m_density = QJGetFloat(args, 0))
PARTICLE_SETTER(F_PhysicsParticleSetDamping, "physics_particle_set_damping()",
                world->Particles().m_damping = QJGetFloat(args, 0))
PARTICLE_SETTER(F_PhysicsParticleSetGravityScale, "physics_particle_set_gravity_scale()",
                world->Particles().m_gravityScale = QJGetFloat(args, 0))
