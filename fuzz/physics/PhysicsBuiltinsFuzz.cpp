// Drives a room's physics world with arbitrary numbers: the world, fixture
// and bind built-ins, the phy_* setters, forces, mass data, materials, ray
// casts, overlap tests, the joint constructors (with random and identical
// instances), joint value codes and debug drawing get NaN, the infinities,
// huge, zero and negative values and random point lists, and the world
// steps in between. Script errors and refusals are expected answers; the library
// stopping the process, or anything the sanitizers see, is a fault. The
// room, its world and the definitions are made again for every input.
//
// Input: a stream of operations, each a byte choosing it, then its numbers
// (a byte choosing a special value, or four bytes of a float).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>

#include "Files/Code/Collector.h"
#include "Files/Code/HandleValidation.h"
#include "Files/Code/Nursery.h"
#include "Files/Code/RValue.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptException.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Physics/PhysicsBuiltins.h"
#include "Files/Physics/PhysicsChecks.h"
#include "Files/Physics/PhysicsDebugRender.h"
#include "Files/Physics/PhysicsFixture.h"
#include "Files/Physics/PhysicsInstall.h"
#include "Files/Physics/PhysicsJoint.h"
#include "Files/Physics/PhysicsVariables.h"
#include "Files/Physics/PhysicsWorld.h"
#include "Files/Variable/BuiltInVariables.h"
#include "Files/Variable/VariableAccess.h"

namespace {

// A cursor over the fuzzer's bytes, which it borrows and never frees. Meaning depends on position:
// adding, removing or reordering a read anywhere below changes what every later byte of a saved
// input stands for.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool More() const { return m_at < m_size; }
  // Past the end it returns 0 and m_at stays at m_size, so an operation begun on the last bytes
  // still finishes, with zeros for the rest.
  uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
  // Choices 0 to 17 index the table, 250 to 253 give the values coded below, and the others take
  // four more bytes as a float. Once the input has run out the choice is 0, so the answer is 0.
  double Number() {
    static const double kSpecial[] = {0,    -0.0, 1,    -1,   0.5,   10,   -10, 100, 1e-3,
                                      1e-7, 1e9,  -1e9, 1e20, -1e38, 3e38, 2.5, 0.1, 70000};
    const uint8_t choice = Byte();
    if (choice < std::size(kSpecial)) return kSpecial[choice];
    if (choice == 250) return std::numeric_limits<double>::quiet_NaN();
    if (choice == 251) return std::numeric_limits<double>::infinity();
    if (choice == 252) return -std::numeric_limits<double>::infinity();
    // Finite as a double but far above the float maximum of about 3.4e38, unlike the table's 3e38:
    // it passes a finiteness test made before narrowing and fails one made after.
    if (choice == 253) return 1e300;
    // The first byte ends up highest: 3F 80 00 00 gives 1.0. No pattern is filtered, so NaNs and
    // denormals can come this way too.
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits = bits << 8 | Byte();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

using Builtin = void (*)(RValue&, CInstance*, CInstance*, int, RValue*);

// Calls the built-in with `count` numbers; a script error is an answer.
double Call(Builtin builtin, Input& input, int count, CInstance* self = nullptr, double first = NAN) {
  // Five is the most any caller asks for (the edge shape); a larger count would write past the
  // array.
  RValue args[5];
  // NaN in `first` means "not given", and argument 0 is then drawn like the others. A given
  // `first` takes no bytes here: a count of 3 with a definition reads two numbers.
  for (int i = 0; i < count; ++i)
    RValue_SetReal(&args[i], i == 0 && !std::isnan(first) ? first : input.Number());
  RValue result;
  // Set before the call because the built-in may throw without writing a result, and the kind is
  // read afterwards either way.
  RValue_SetUndefined(&result);
  try {
    builtin(result, self, self, count, args);
  } catch (const QJKZLException&) {
  }
  // Anything but a real becomes -1. When a definition could not be made, that -1 is what the later
  // fixture calls receive as their handle.
  return result.Kind() == VALUE_REAL ? result.val : -1;
}

// Calls the built-in with the leading values given and `count` arguments in
// all, the rest numbers from the input.
void CallWith(Builtin builtin, Input& input, int count, CInstance* self,
              std::initializer_list<double> leading) {
  // Room for the prismatic joint's 13 arguments, the largest count in kJointMakers. The leading
  // values are written without a check, so they must not outnumber `count`.
  RValue args[13];
  int i = 0;
  for (double value : leading) RValue_SetReal(&args[i++], value);
  // Continues where the leading values stopped: a distance joint, count 7 with two instances
  // given, draws five numbers.
  for (; i < count; ++i) RValue_SetReal(&args[i], input.Number());
  RValue result;
  RValue_SetUndefined(&result);
  try {
    builtin(result, self, self, count, args);
  } catch (const QJKZLException&) {
  }
  // Placed after the catch so that the result is released whether the built-in returned or threw.
  FREE_RValue(&result);
}

// An instance argument: one of the three (often the same twice), the
// caller, an object index, or nothing that exists.
double InstanceArgument(Input& input, CInstance* const* instances) {
  // 200 of the 256 values pick a real instance. The rest go through the remainder by 5: 200 gives
  // -1, 201 gives -2, 203 gives 99999.
  const uint8_t choice = input.Byte();
  if (choice < 200) return double(instances[choice % 3]->i_id);
  const double others[] = {-1, -2, 0, 99999, 1e9};
  return others[choice % 5];
}

struct JointMaker {
  Builtin builtin;
  // The whole argument count, including the two instances and, for a gear, the two joint ids.
  int count;
};
const JointMaker kJointMakers[] = {
    {F_PhysicsJointDistanceCreate, 7},   {F_PhysicsJointRopeCreate, 8},    {F_PhysicsJointRevoluteCreate, 11},
    {F_PhysicsJointPrismaticCreate, 13}, {F_PhysicsJointPulleyCreate, 12}, {F_PhysicsJointWheelCreate, 12},
    {F_PhysicsJointGearCreate, 5},       {F_PhysicsJointWeldCreate, 8},    {F_PhysicsJointFrictionCreate, 7},
};

// Each is called with four arguments, however many it uses. The overlap test is picked out by its
// pointer in the switch, because its last argument has to be an instance.
const Builtin kBodyCalls[] = {F_PhysicsApplyForce,        F_PhysicsApplyImpulse, F_PhysicsApplyLocalForce,
                              F_PhysicsApplyLocalImpulse, F_PhysicsApplyTorque,  F_PhysicsApplyAngularImpulse,
                              F_PhysicsMassProperties,    F_PhysicsSetFriction,  F_PhysicsSetDensity,
                              F_PhysicsSetRestitution,    F_PhysicsGetFriction,  F_PhysicsGetDensity,
                              F_PhysicsGetRestitution,    F_PhysicsTestOverlap,  F_PhysicsDrawDebug,
                              F_PhysicsWorldDrawDebug};

void NoLine(float, float, float, float) {}
void NoTriangle(float, float, float, float, float, float) {}
void NoEllipse(float, float, float, float, bool) {}
// Keeps the last colour set, so drawing code that saves a colour and puts it back reads what it
// wrote.
uint32_t g_colour = 0;
uint32_t GetColour() { return g_colour; }
void SetColour(uint32_t colour) { g_colour = colour; }

const char* const kSetters[] = {"phy_rotation",
                                "phy_position_x",
                                "phy_position_y",
                                "phy_angular_velocity",
                                "phy_linear_velocity_x",
                                "phy_linear_velocity_y",
                                "phy_speed_x",
                                "phy_speed_y",
                                "phy_angular_damping",
                                "phy_linear_damping",
                                "phy_bullet",
                                "phy_fixed_rotation",
                                "phy_active"};

void SetUpOnce() {
  // Rooms delete their instances themselves: nothing waits for a collection.
  g_fGarbageCollection = false;
  INITIALIZE_Variable_BuiltIn();
  PhysicsVariables_Install();
  Physics_Install();
  // Debug drawing draws nowhere.
  PhysicsDrawPrimitives primitives;
  primitives.line = NoLine;
  primitives.triangle = NoTriangle;
  primitives.ellipse = NoEllipse;
  primitives.rectangle = NoLine;
  primitives.getColour = GetColour;
  primitives.setColour = SetColour;
  Physics_SetDrawPrimitives(&primitives);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The comma expression runs the set-up while the static is initialised, so only the first input
  // pays for it and later ones reuse what it installed.
  static const bool ready = (SetUpOnce(), true);
  (void)ready;
  Input input(data, size);
  // With errors suppressed, the code after each error runs on.
  g_fSuppressErrors = (input.Byte() & 1) != 0;
  // Put back for each input, so the counter does not carry on from earlier inputs and a saved
  // input replays alike.
  room_maxid = kFirstInstanceId;
  auto room = std::make_unique<CRoom>();
  Run_Room = room.get();
  // Handed over to the room: nothing here deletes it, and the joint count at the end relies on the
  // world going when the room does.
  room->m_pPhysicsWorld = new CPhysicsWorld(0.1f, 60);
  // Borrowed from the room and valid until room.reset(); no operation below removes an instance,
  // only its body.
  CInstance* instances[3];
  for (int i = 0; i < 3; ++i) instances[i] = room->AddInstance(100.0f * float(i + 1), 100.0f, 0);
  // The handle that the fixture operations share. Deleting the definition leaves this unchanged,
  // so later operations can name one that is gone until case 6 makes another.
  double definition = Call(F_PhysicsFixtureCreate, input, 0);
  Physics_SetDebugMode(false);
  for (int operations = 0; input.More() && operations < 64; ++operations) {
    // Read for every operation, even those that ignore it, so each one starts with the same two
    // bytes: caller, then choice.
    CInstance* self = instances[input.Byte() % 3];
    // Cases cover 0 to 30, which leaves 31 alone to step the world.
    switch (input.Byte() % 32) {
      case 0:
        Call(F_PhysicsWorldCreate, input, 1);
        break;
      case 1:
        Call(F_PhysicsWorldGravity, input, 2);
        break;
      case 2:
        // Whole speeds from 0 to 240, passed as `first`, so no further number is read.
        Call(F_PhysicsWorldUpdateSpeed, input, 1, nullptr, double(input.Byte() % 241));
        break;
      case 3:
        // From -2 to 21: byte 0 gives -2 and byte 23 gives 21, so zero and negative counts are
        // tried as well.
        Call(F_PhysicsWorldUpdateIterations, input, 1, nullptr, double(int(input.Byte() % 24) - 2));
        break;
      case 4:
        Call(F_PhysicsPauseEnable, input, 1);
        break;
      case 5:
        Call(F_PhysicsDebug, input, 1);
        break;
      case 6:
        definition = Call(F_PhysicsFixtureCreate, input, 0);
        break;
      case 7:
        Call(F_PhysicsFixtureSetCircleShape, input, 2, nullptr, definition);
        break;
      case 8:
        Call(F_PhysicsFixtureSetBoxShape, input, 3, nullptr, definition);
        break;
      case 9:
        Call(F_PhysicsFixtureSetEdgeShape, input, 5, nullptr, definition);
        break;
      case 10:
        Call(F_PhysicsFixtureSetPolygonShape, input, 1, nullptr, definition);
        break;
      case 11:
        Call(F_PhysicsFixtureSetChainShape, input, 2, nullptr, definition);
        break;
      case 12: {
        // Between 0 and 11 points, added to whatever shape the definition has at that moment, or
        // to none.
        const int points = input.Byte() % 12;
        for (int i = 0; i < points; ++i) Call(F_PhysicsFixtureAddPoint, input, 3, nullptr, definition);
        break;
      }
      case 13:
        Call(F_PhysicsFixtureSetDensity, input, 2, nullptr, definition);
        break;
      case 14:
        Call(F_PhysicsFixtureSetFriction, input, 2, nullptr, definition);
        break;
      case 15:
        Call(F_PhysicsFixtureSetRestitution, input, 2, nullptr, definition);
        break;
      case 16:
        Call(F_PhysicsFixtureSetLinearDamping, input, 2, nullptr, definition);
        break;
      case 17:
        Call(F_PhysicsFixtureSetAngularDamping, input, 2, nullptr, definition);
        break;
      case 18:
        Call(F_PhysicsFixtureSetCollisionGroup, input, 2, nullptr, definition);
        break;
      case 19: {
        RValue args[4];
        RValue_SetReal(&args[0], definition);
        RValue_SetReal(&args[1], input.Byte() % 2 ? double(self->i_id) : -3.0);
        RValue_SetReal(&args[2], input.Number());
        RValue_SetReal(&args[3], input.Number());
        RValue result;
        RValue_SetUndefined(&result);
        // Stays on the instance after the bind, so later operations meet this angle too.
        self->i_imageangle = float(input.Number());
        try {
          (input.Byte() % 2 ? F_PhysicsFixtureBind : F_PhysicsFixtureBindExt)(result, self, self, 4, args);
        } catch (const QJKZLException&) {
        }
        break;
      }
      case 20:
        Call(F_PhysicsFixtureDelete, input, 1, nullptr, definition);
        break;
      case 21: {
        RValue value;
        RValue_SetReal(&value, input.Number());
        const char* name = kSetters[input.Byte() % std::size(kSetters)];
        try {
          Variable_SetBuiltIn_Direct(self, Variable_BuiltIn_Find(name), ARRAY_INDEX_NO_INDEX, &value);
        } catch (const QJKZLException&) {
        }
        break;
      }
      case 22:
        // The instance lives on without a body, so forces, joints and setters can reach it in that
        // state until a later bind.
        self->DestroyPhysicsBody(room.get());
        break;
      case 23:
      case 24: {
        const JointMaker& maker = kJointMakers[input.Byte() % std::size(kJointMakers)];
        const double a = InstanceArgument(input, instances), b = InstanceArgument(input, instances);
        if (maker.builtin == F_PhysicsJointGearCreate) {
          // Ids run from 0 to one past the last: with a last id of 3 the remainder is by 5, giving
          // 0 to 4, where 4 was never handed out.
          const double j1 = input.Byte() % (CPhysicsJointFactory::ms_LastJointID + 2);
          const double j2 = input.Byte() % (CPhysicsJointFactory::ms_LastJointID + 2);
          CallWith(maker.builtin, input, maker.count, self, {a, b, j1, j2});
        } else {
          CallWith(maker.builtin, input, maker.count, self, {a, b});
        }
        break;
      }
      case 25: {
        const double joint = input.Byte() % (CPhysicsJointFactory::ms_LastJointID + 2);
        // Codes from -2 to 27, so negative ones occur.
        const double code = int(input.Byte() % 30) - 2;
        CallWith(input.Byte() % 2 ? F_PhysicsJointSetValue : F_PhysicsJointGetValue, input, 3, self,
                 {joint, code});
        break;
      }
      case 26: {
        const double joint = input.Byte() % (CPhysicsJointFactory::ms_LastJointID + 2);
        CallWith(input.Byte() % 2 ? F_PhysicsJointDelete : F_PhysicsJointEnableMotor, input, 2, self,
                 {joint});
        break;
      }
      case 27: {
        // A ray over the room at any fraction, all hits or the nearest.
        RValue args[7];
        // Each coordinate is drawn or fixed on its own. The fixed ones work out as 0, 0, 400 and
        // 100, a ray from the corner across the room.
        for (int i = 0; i < 4; ++i)
          RValue_SetReal(&args[i], input.Byte() % 2 ? input.Number() : 50.0 * (i % 2 ? 2 : 8) * (i / 2));
        RValue_SetReal(&args[4], InstanceArgument(input, instances));
        RValue_SetReal(&args[5], input.Byte() % 2);
        RValue_SetReal(&args[6], input.Number());
        RValue result;
        RValue_SetUndefined(&result);
        try {
          // Passes 5, 6 or 7 arguments, so the last two are sometimes left out though always
          // filled in.
          F_PhysicsRaycast(result, self, self, 5 + input.Byte() % 3, args);
        } catch (const QJKZLException&) {
        }
        FREE_RValue(&result);
        break;
      }
      case 28: {
        const double target = InstanceArgument(input, instances);
        CallWith(F_PhysicsRemoveFixture, input, 2, self, {target, double(input.Byte() % 3)});
        break;
      }
      case 29:
      case 30: {
        const Builtin call = kBodyCalls[input.Byte() % std::size(kBodyCalls)];
        if (call == F_PhysicsTestOverlap) {
          // A braced list is evaluated left to right, unlike plain function arguments, so the
          // input bytes are read in a fixed order here.
          CallWith(call, input, 4, self,
                   {input.Number(), input.Number(), input.Number(), InstanceArgument(input, instances)});
        } else {
          CallWith(call, input, 4, self, {});
        }
        break;
      }
      default:
        // Fetched from the room at each step instead of being kept, since the operations above
        // include making a world.
        if (room->m_pPhysicsWorld != nullptr) room->m_pPhysicsWorld->Update(60, false);
        break;
    }
  }
  // Run_Room still points at the room while it is torn down and is cleared straight after.
  room.reset();
  Run_Room = nullptr;
  // Only meaningful once the room is gone, as joints may rightly exist before that. The trap ends
  // the process, which the fuzzer reports as a crash.
  if (CPhysicsJointFactory::Count() != 0) __builtin_trap();  // a joint outlived its world
  // Definitions live outside the room, so they would otherwise pile up from one input to the next.
  CPhysicsFixtureFactory::Clear();
  Physics_SetDebugMode(false);
  g_fSuppressErrors = false;
  ScriptErrors_Reset();
  NurseryReset();
  return 0;
}
