// The fixture-definition built-ins and binding definitions to instances.
#include "Files/Code/ArgReaders.h"
#include "Files/Code/PaddedArguments.h"
#include "Files/Code/ScriptError.h"
#include "Files/Event/WithObjIterator.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Physics/PhysicsBuiltins.h"
#include "Files/Physics/PhysicsFixture.h"
#include "Files/Physics/PhysicsWorld.h"

namespace {

const char kNoWorldForFixture[] = "The current room does not have a physics world representation";

void SetResult(RValue& result, double number) {
  FREE_RValue(&result);
  RValue_SetReal(&result, number);
}

// The definition named by argument 0, or null after the error.
CPhysicsFixture* Definition(RValue* args) {
  // Argument 0 is read as an integer id. Callers must stop on null but raise nothing themselves.
  CPhysicsFixture* definition = CPhysicsFixtureFactory::FindFixture(QJGetInt32(args, 0));
  if (definition == nullptr) QJError("The physics fixture does not exist");
  return definition;
}

// The scale of the current room's world, or 0 after the error.
float ScaleOrError() {
  // Physics_CreateRoomWorld makes no world with a scale of 0 or less, so 0 can stand for the
  // error, and callers test for it.
  CPhysicsWorld* world = Physics_CurrentWorld();
  if (world == nullptr) {
    QJError("%s", kNoWorldForFixture);
    return 0.0f;
  }
  return world->Scale();
}

constexpr uint32_t kNotBound = INSTANCE_MARKED | INSTANCE_DEACTIVATED | INSTANCE_DESTROYED;

// Binds one definition to each matching instance that is not passed over. The result starts at -1
// and stays there when the definition or the world is missing, or when no instance is bound.
// Otherwise it is what CreateBody returned for the last instance, so with three instances the
// first two values are not reported. The offsets are handed on as given, with no scaling here.
void Bind(RValue& result, CInstance* self, CInstance* other, RValue* args, float xOffset, float yOffset) {
  SetResult(result, -1);
  CPhysicsFixture* definition = Definition(args);
  if (definition == nullptr) return;
  CPhysicsWorld* world = Physics_CurrentWorld();
  if (world == nullptr) {
    QJError("Cannot bind a fixture if no physics world exists for the current room");
    return;
  }
  int index = -1;
  for (WithObjIterator it(QJGetInt32(args, 1), self, other, false); *it != nullptr; ++it) {
    CInstance* instance = *it;
    if (instance->Is(kNotBound)) continue;
    index = world->CreateBody(definition, instance, xOffset, yOffset, false);
  }
  SetResult(result, index);
}

}  // namespace

void F_PhysicsFixtureCreate(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetResult(result, CPhysicsFixtureFactory::CreateFixture()->Id());
}

// Padding brings the arguments up to argumentCount, so a body may read up to that many even when
// the script passes fewer. A return in a body leaves the whole built-in. A body may hold no comma
// outside parentheses, because the preprocessor would take it for a further argument.
#define DEFINITION_SETTER(name, argumentCount, body)                     \
  void name(RValue&, CInstance*, CInstance*, int count, RValue* given) { \
    PaddedArguments<argumentCount> args(count, given);                   \
    CPhysicsFixture* definition = Definition(args);                      \
    if (definition == nullptr) return;                                   \
    body;                                                                \
  }

// Lengths are multiplied by the world's scale, so a radius of 32 at 0.1 metres per pixel is stored
// as 3.2; without a world these setters raise an error and change nothing. The collision group
// keeps its low 16 bits as a signed number: 65535 becomes -1 and 70000 becomes 4464. Negative
// friction becomes 0. The kinematic setter can turn the flag on but not off. The point setter
// raises its message for kRefused alone, as kErrorRaised comes with a message of its own.
DEFINITION_SETTER(F_PhysicsFixtureSetKinematic, 1, definition->m_kinematic = true)
DEFINITION_SETTER(F_PhysicsFixtureSetAwake, 2, definition->m_awake = QJGetBool(args, 1))
DEFINITION_SETTER(F_PhysicsFixtureSetDensity, 2, definition->m_density = QJGetFloat(args, 1))
DEFINITION_SETTER(F_PhysicsFixtureSetRestitution, 2, definition->m_restitution = QJGetFloat(args, 1))
DEFINITION_SETTER(F_PhysicsFixtureSetFriction, 2, {
  const float friction = QJGetFloat(args, 1);
  definition->m_friction = friction < 0.0f ? 0.0f : friction;
})
DEFINITION_SETTER(F_PhysicsFixtureSetCollisionGroup, 2,
                  definition->m_group = int16_t(uint16_t(uint32_t(QJGetInt32(args, 1)) & 0xFFFFu)))
DEFINITION_SETTER(F_PhysicsFixtureSetSensor, 2, definition->m_sensor = QJGetBool(args, 1))
DEFINITION_SETTER(F_PhysicsFixtureSetLinearDamping, 2, definition->m_linearDamping = QJGetFloat(args, 1))
DEFINITION_SETTER(F_PhysicsFixtureSetAngularDamping, 2, definition->m_angularDamping = QJGetFloat(args, 1))
DEFINITION_SETTER(F_PhysicsFixtureSetPolygonShape, 1, definition->SetPolygonShape())
DEFINITION_SETTER(F_PhysicsFixtureSetChainShape, 2, definition->SetChainShape(QJGetBool(args, 1)))
DEFINITION_SETTER(F_PhysicsFixtureSetCircleShape, 2, {
  const float scale = ScaleOrError();
  if (scale == 0.0f) return;
  definition->SetCircleShape(QJGetFloat(args, 1) * scale);
})
DEFINITION_SETTER(F_PhysicsFixtureSetBoxShape, 3, {
  const float scale = ScaleOrError();
  if (scale == 0.0f) return;
  definition->SetBoxShape(QJGetFloat(args, 1) * scale, QJGetFloat(args, 2) * scale);
})
DEFINITION_SETTER(F_PhysicsFixtureSetEdgeShape, 5, {
  const float scale = ScaleOrError();
  if (scale == 0.0f) return;
  definition->SetEdgeShape(QJGetFloat(args, 1) * scale, QJGetFloat(args, 2) * scale,
                           QJGetFloat(args, 3) * scale, QJGetFloat(args, 4) * scale);
})
DEFINITION_SETTER(F_PhysicsFixtureAddPoint, 3, {
  const float scale = ScaleOrError();
  if (scale == 0.0f) return;
  if (definition->AddShapePoint(QJGetFloat(args, 1) * scale, QJGetFloat(args, 2) * scale) ==
      PhysicsPointResult::kRefused)
    QJError("The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points");
})

#undef DEFINITION_SETTER

void F_PhysicsFixtureDelete(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> args(count, given);
  // An unknown id is ignored: the false from DestroyFixture is dropped and no error is raised.
  CPhysicsFixtureFactory::DestroyFixture(QJGetInt32(args, 0));
}

void F_PhysicsFixtureBind(RValue& result, CInstance* self, CInstance* other, int count, RValue* given) {
  PaddedArguments<2> args(count, given);
  Bind(result, self, other, args, 0.0f, 0.0f);
}

void F_PhysicsFixtureBindExt(RValue& result, CInstance* self, CInstance* other, int count, RValue* given) {
  // Padding to four arguments lets the two offsets be read even when the script leaves them out.
  PaddedArguments<4> args(count, given);
  Bind(result, self, other, args, QJGetFloat(args, 2), QJGetFloat(args, 3));
}
