// Calls the nineteen instance built-ins through the registry with arbitrary
// argument counts and kinds (the targets -1 ... -5, object and instance
// indices, references of every tag, arrays mixing them) over a room of six
// instances of three objects, with self an instance, a struct or nothing
// and errors raised or suppressed. Script errors are expected answers;
// anything the sanitizers see is a fault. The room is made again for every
// input, so creations, changes and destructions do not pile up.
//
// Input: a byte choosing the built-in, a byte giving the argument count, a
// byte choosing self and error suppression, then the arguments.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/HandleValidation.h"
#include "Files/Code/NewRoom.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Collision/CollisionInit.h"
#include "Files/Collision/CollisionTrees.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/Event/ObjectLists.h"
#include "Files/Function/Game/InstanceBuiltins.h"
#include "Files/GameReader/GameImage.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "fuzz/function/BuiltinFuzzInput.h"
#include "fuzz/function/FuzzObjectWorld.h"
#include "tools/gamedata/ObjectWriter.h"

namespace {

constexpr int kObjectCount = 3;
constexpr uint32_t kTags[] = {REFTYPE_INSTANCE, REFTYPE_OBJECT,  REFTYPE_SPRITE,
                              REFTYPE_TILEMAP,  REFTYPE_DS_LIST, 0x8000006};

CRoom* g_room = nullptr;
QJObjectBase* g_struct = nullptr;
int g_list = -1;

QJRValue InstanceArgument(Input& input) {
  QJRValue value;
  switch (input.Byte() % 5) {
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
      return QJRValue(static_cast<double>(g_list));
    default:
      return Argument(input, 0);
  }
}

void Finish() {
  if (g_room != nullptr) g_room->ClearInstances();
  Run_Room = nullptr;
  delete g_room;
  g_room = nullptr;
  FINALIZE_Instance_Class();
  DataStructures_Reset();
  FINALIZE_Sprite_Main();
}

std::vector<int> Targets() {
  EnsureTestObjectContainer();
  g_fGarbageCollection = false;
  FINALIZE_Code_Function();
  InitInstanceFunctions();
  LoadFuzzObjectWorld(kObjectCount);
  New_Room = ROOM_CHANGE_NONE;
  g_struct = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  g_list = thelists.FindFree();
  thelists.items[g_list] = new CDS_List();
  std::atexit(Finish);
  std::vector<int> targets;
  for (int i = 0; i < the_numb; ++i) targets.push_back(i);
  return targets;
}

// The same room emptied and filled again; the trees stay (making them anew
// costs more than the calls) but forget which objects queries named.
void FreshRoom() {
  if (g_room == nullptr) g_room = new CRoom();
  Run_Room = g_room;
  g_room->ClearInstances();
  g_room->ClearDeactiveInstances();
  g_InstanceChangeArray.Clear();
  g_InstanceActivateDeactive.Clear();
  g_fast_collision_add_all_objects = false;
  for (int i = 0; i < kObjectCount; ++i) Object_Data(i)->m_Flags &= ~OBJECT_IN_COLLISION;
  room_maxid = kFirstInstanceId - 1;
  for (int i = 0; i < 6; ++i) {
    CInstance* instance = g_room->AddInstance(float(i * 4), float(i * 3), i % kObjectCount);
    instance->i_flags |= INSTANCE_CREATED;
  }
  thelists.items[g_list]->Clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<int> targets = Targets();
  FreshRoom();
  Input input(data, size);
  const int index = targets[input.Byte() % targets.size()];
  const int count = input.Byte() % 6;
  const uint8_t mode = input.Byte();
  CInstance* instances[] = {g_room->m_Active.first(), g_room->m_Active.last(), nullptr,
                            reinterpret_cast<CInstance*>(g_struct)};
  CInstance* self = instances[mode % 4];
  g_fSuppressErrors = (mode & 4) != 0;
  {
    std::vector<QJRValue> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(InstanceArgument(input));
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
