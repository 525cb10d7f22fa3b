// Calls the motion, move-and-collide, planning, collision-query, activation
// and geometry built-ins through the registry with arbitrary argument counts
// and kinds: NaN, infinite and huge numbers, every special target, object
// and instance indices, references of every tag (tilemaps included), arrays
// of them, a ds_list, a ds_grid, a path and motion grids. Self is an
// instance, a struct or nothing, with errors raised or suppressed. Script
// errors are answers; anything the sanitizers see is a fault. The room is
// made again for every input.
//
// The arguments that set how many steps a call walks (contact and outside
// distances, move_and_collide's iterations, the path planners' goals, step
// sizes and factors, grid sizes) are kept to a few thousand steps: the
// built-ins walk every step they are asked for, by design (and a path grows
// point by point, each recomputing it), and the fuzzer has no use for two
// billion of them.
//
// Input: a byte choosing the built-in, a byte giving the argument count, a
// byte choosing self and error suppression, then the arguments.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/HandleValidation.h"
#include "Files/Code/NewRoom.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Collision/CollisionInit.h"
#include "Files/Collision/CollisionTrees.h"
#include "Files/DataStructures/DsGrid.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/Event/ObjectLists.h"
#include "Files/Function/Game/ActiveLists.h"
#include "Files/Function/Game/GameBuiltins.h"
#include "Files/GameFlow/MotionCommands.h"
#include "Files/GameReader/GameImage.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Motion/MotionGrid.h"
#include "Files/Motion/MotionPlanning.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Path/PathMain.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "fuzz/function/BuiltinFuzzInput.h"
#include "fuzz/function/FuzzObjectWorld.h"
#include "tools/gamedata/ObjectWriter.h"

namespace {

constexpr int kObjectCount = 3;
constexpr uint32_t kTags[] = {REFTYPE_INSTANCE, REFTYPE_OBJECT,  REFTYPE_SPRITE,
                              REFTYPE_TILEMAP,  REFTYPE_DS_LIST, REFTYPE_PATH};
constexpr double kSpecial[] = {NAN, INFINITY, -INFINITY, 1e30, -1e30, 3e9, -3e9, 0, -0.0, 1e-30};

CRoom* g_room = nullptr;
QJObjectBase* g_struct = nullptr;
int g_list = -1;
int g_dataGrid = -1;
int g_path = -1;

// name -> (argument index, bound) of the step-count arguments.
std::map<int, std::vector<std::pair<int, double>>> g_bounded;

QJRValue GameArgument(Input& input) {
  QJRValue value;
  switch (input.Byte() % 6) {
    case 0:  // -5 ... 4: the special targets and the objects (one missing)
      return QJRValue(static_cast<double>(static_cast<int>(input.Byte() % 10) - 5));
    case 1:  // an instance id, live or not
      return QJRValue(static_cast<double>(kFirstInstanceId + input.Byte() % 10));
    case 2:
      value.kind = VALUE_REF;
      value.v64 =
          MakeRefPayload(kTags[input.Byte() % std::size(kTags)], static_cast<int8_t>(input.Byte()) % 12);
      return value;
    case 3:
      return QJRValue(kSpecial[input.Byte() % std::size(kSpecial)]);
    case 4: {
      const int which = input.Byte() % 3;
      return QJRValue(static_cast<double>(which == 0 ? g_list : which == 1 ? g_dataGrid : g_path));
    }
    default:
      return Argument(input, 0);
  }
}

// A bounded argument is a real within the bound (texts and other kinds read
// as numbers would get past it).
void Bound(QJRValue& value, double bound) {
  if (value.Kind() != VALUE_REAL) value = QJRValue(0.0);
  if (!(std::fabs(value.val) <= bound))
    value.val = std::isnan(value.val) ? 0 : std::copysign(bound, value.val);
}

void Finish() {
  if (g_room != nullptr) g_room->ClearInstances();
  Run_Room = nullptr;
  delete g_room;
  g_room = nullptr;
  FINALIZE_Instance_Class();
  DsGrid_Destroy(g_dataGrid);
  DataStructures_Reset();
  Path_Quit();
  FINALIZE_Sprite_Main();
}

void BoundArguments(const char* name, std::vector<std::pair<int, double>> bounds) {
  g_bounded[Function_FindBuiltin(name)] = std::move(bounds);
}

std::vector<int> Targets() {
  EnsureTestObjectContainer();
  g_fGarbageCollection = false;
  FINALIZE_Code_Function();
  InitMotionFunctions();
  InitMoveAndCollideFunctions();
  InitMotionPlanningFunctions();
  InitCollisionQueryFunctions();
  InitActivationFunctions();
  InitGeometryFunctions();
  for (const char* name :
       {"move_contact_solid", "move_contact_all", "move_outside_solid", "move_outside_all"})
    BoundArguments(name, {{1, 2000}});
  BoundArguments("move_and_collide", {{3, 64}});
  for (const char* name : {"mp_linear_path", "mp_linear_path_object"})
    BoundArguments(name, {{1, 500}, {2, 500}, {3, -1}});
  for (const char* name : {"mp_potential_path", "mp_potential_path_object"})
    BoundArguments(name, {{1, 500}, {2, 500}, {3, -1}, {4, 8}});
  BoundArguments("mp_grid_create", {{2, 200}, {3, 200}});
  LoadFuzzObjectWorld(kObjectCount);
  MotionCommands_InstallPlacementTests(true);
  Path_Init();
  g_path = Path_Add();
  New_Room = ROOM_CHANGE_NONE;
  g_struct = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  g_list = thelists.FindFree();
  thelists.items[g_list] = new CDS_List();
  g_dataGrid = DsGrid_Create(3, 2);
  std::atexit(Finish);
  std::vector<int> targets;
  for (int i = 0; i < the_numb; ++i) targets.push_back(i);
  return targets;
}

// The same room emptied and filled again, with two motion grids.
void FreshRoom() {
  if (g_room == nullptr) g_room = new CRoom();
  Run_Room = g_room;
  g_room->ClearInstances();
  g_room->ClearDeactiveInstances();
  g_InstanceChangeArray.Clear();
  g_InstanceActivateDeactive.Clear();
  ActiveLists_Reset();
  g_fast_collision_add_all_objects = false;
  for (int i = 0; i < kObjectCount; ++i) Object_Data(i)->m_Flags &= ~OBJECT_IN_COLLISION;
  room_maxid = kFirstInstanceId - 1;
  for (int i = 0; i < 6; ++i) {
    CInstance* instance = g_room->AddInstance(float(i * 12), float(i * 7), i % kObjectCount);
    instance->i_flags |= INSTANCE_CREATED;
  }
  thelists.items[g_list]->Clear();
  FINALIZE_Motion_Grid();
  Motion_Grid_Create(0, 0, 3, 2, 16, 16);
  Motion_Grid_Create(-20, -20, 8, 8, 8, 8);
  Motion_Reset();
  MotionCommands_InstallPlacementTests(true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<int> targets = Targets();
  FreshRoom();
  Input input(data, size);
  const int index = targets[input.Byte() % targets.size()];
  const int count = input.Byte() % 11;
  const uint8_t mode = input.Byte();
  CInstance* instances[] = {g_room->m_Active.first(), g_room->m_Active.last(), nullptr,
                            reinterpret_cast<CInstance*>(g_struct)};
  CInstance* self = instances[mode % 4];
  g_fSuppressErrors = (mode & 4) != 0;
  {
    std::vector<QJRValue> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(GameArgument(input));
    const auto bounded = g_bounded.find(index);
    if (bounded != g_bounded.end()) {
      for (const auto& [argument, bound] : bounded->second) {
        if (argument >= count) continue;
        if (bound < 0) {  // a step size: at least 4 in magnitude, or none
          QJRValue& value = arguments[size_t(argument)];
          if (value.Kind() != VALUE_REAL || !(std::fabs(value.val) >= 4)) value = QJRValue(0.0);
        } else {
          Bound(arguments[size_t(argument)], bound);
        }
      }
    }
    std::vector<RValue*> pointers;
    for (QJRValue& argument : arguments) pointers.push_back(&argument);
    QJRValue result;
    try {
      QJKZL_CallLegacyFunction(self, instances[1], result, count, index, pointers.data());
    } catch (const QJKZLException&) {
    }
  }
  g_fSuppressErrors = false;
  ScriptErrors_Reset();
  NurseryReset();
  return 0;
}
