// The instance built-ins that create, copy, destroy and change, and their
// registration.

#include "Files/Code/ArgReaders.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/PaddedArguments.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Event/EventDispatch.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Function/Game/CollisionTargets.h"
#include "Files/Function/Game/InstanceBuiltins.h"
#include "Files/Function/Game/InstanceHandlers.h"
#include "Files/GameFlow/InstanceCommands.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Object/Event.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Variable/VariableAccess.h"

namespace {

// Carries out the script commands that create, copy, destroy or change instances, and binds the
// whole family's names, the querying ones included. Most handlers read their arguments and pass
// them to a Command function or to DoInstanceDestroy; only copying assembles an instance here. Its
// order matters: a fresh id, the source's state, the id again, then the room, and events last.
// Run_Room is shared state that copying and lookup by position check for null before use.
constexpr int kFailedCreate = -1;

// The optional fifth argument of the create functions.
QJObjectBase* InitialValues(int argumentCount, RValue* arguments) {
  // The struct is optional, so null is the ordinary outcome. The count has to be checked before
  // arguments[4] is read, and the callers pass the raw arguments because their padded copy holds
  // only four.
  if (argumentCount < 5) return nullptr;
  if (arguments[4].Kind() != VALUE_OBJECT) {
    QJError("argument 5 needs to be a struct");
    return nullptr;
  }
  return arguments[4].pObj;
}

// Needs a non-null source and a current room; F_InstanceCopy checks both before it calls.
CInstance* Copy(CInstance* source) {
  // The counter holds the last id given out, so it is raised before use: from 100041 the copy gets
  // 100042, and the counter stays there.
  const int id = ++room_maxid;
  CInstance* copy = CInstance::Alloc(source->i_x, source->i_y, id, source->i_objindex, true);
  copy->Assign(source, true);
  // Written after Assign, so the copy keeps its own id whatever Assign took over from the source.
  copy->i_id = id;
  // The room places it anew, and the trees file it as a new entry.
  copy->i_flags &= ~(INSTANCE_ON_LAYER | INSTANCE_IN_COLLISION_TREE);
  // Added only now, so that the room receives the copy with its final id and cleared flags.
  Run_Room->AddInstance(copy);
  return copy;
}

}  // namespace

INSTANCE_BUILTIN(F_InstanceCreateDepth) {
  PaddedArguments<4> padded(argumentCount, arguments);
  QJObjectBase* values = InitialValues(argumentCount, arguments);
  // Scripts pass x, y, depth and object in that order, while the command wants the object first.
  CInstance* made = Command_Create_Depth(QJGetInt32(padded, 3), QJGetFloat(padded, 0), QJGetFloat(padded, 1),
                                         QJGetInt32(padded, 2), nullptr, values);
  // A failed creation gives an instance reference with id -1 here, whereas the layer form below
  // gives noone.
  SetInstanceReference(result, made != nullptr ? made->i_id : kFailedCreate);
}

INSTANCE_BUILTIN(F_InstanceCreateLayer) {
  PaddedArguments<4> padded(argumentCount, arguments);
  QJObjectBase* values = InitialValues(argumentCount, arguments);
  const int object = QJGetInt32(padded, 3);
  const float x = QJGetFloat(padded, 0), y = QJGetFloat(padded, 1);
  // A string selects the overload that takes a layer's name; other kinds are read as an integer
  // layer id.
  CInstance* made = padded[2].Kind() == VALUE_STRING
                        ? Command_Create_Layer(object, x, y, QJGetString(padded, 2), nullptr, values)
                        : Command_Create_Layer(object, x, y, QJGetInt32(padded, 2), nullptr, values);
  SetInstanceResult(result, made);
}

INSTANCE_BUILTIN(F_InstanceCopy) {
  PaddedArguments<1> padded(argumentCount, arguments);
  // Set in advance, so that both early exits leave -1 as the answer.
  SetRealResult(result, -1);
  if (Run_Room == nullptr) return;
  const bool performEvents = QJGetBool(padded, 0);
  if (self == nullptr || self->m_kind != OBJECT_KIND_INSTANCE) {
    // Copying a struct as an instance would make a broken instance: no copy.
    QJError("instance_copy : source is not an instance");
    return;
  }
  CInstance* copy = Copy(self);
  if (performEvents) {
    // The created flag is raised between the two events: code in Pre-Create runs before it is set
    // here, code in Create after. Without events this handler does not touch the flag.
    Perform_Event(copy, copy, EVENT_PRE_CREATE, 0);
    copy->i_flags |= INSTANCE_CREATED;
    Perform_Event(copy, copy, EVENT_CREATE, 0);
  }
  SetInstanceResult(result, copy);
}

INSTANCE_BUILTIN(F_InstanceDestroy) {
  // Registered with a variable count, so the defaults are chosen here: no argument means the
  // calling instance, and a missing second one means the Destroy event runs.
  const int target = argumentCount >= 1 ? QJGetInt32(arguments, 0) : -1;
  const bool performEvent = argumentCount >= 2 ? QJGetBool(arguments, 1) : true;
  DoInstanceDestroy(self, other, target, performEvent, false);
}

INSTANCE_BUILTIN(F_InstanceChange) {
  PaddedArguments<2> padded(argumentCount, arguments);
  const int object = QJGetInt32(padded, 0);
  const bool performEvents = QJGetBool(padded, 1);
  // Goes through the direct entry, so that scripts and compiled code meet the same check on
  // managed objects.
  QJKZL_instance_change(self, object, performEvents);
}

INSTANCE_BUILTIN(F_InstanceIdGet) {
  PaddedArguments<1> padded(argumentCount, arguments);
  const int n = QJGetInt32(padded, 0);
  CInstance* found = nullptr;
  // The list is linked, so the range has to be checked before the walk, or the steps would run off
  // its end. For n = 2 two steps lead from the first instance to the third; the cost grows with n.
  if (Run_Room != nullptr && n >= 0 && n < Run_Room->m_Active.count()) {
    found = Run_Room->m_Active.first();
    for (int i = 0; i < n; ++i) found = found->m_pRoomNext;
  }
  SetInstanceResult(result, found);
}

INSTANCE_BUILTIN(F_PositionDestroy) {
  PaddedArguments<2> padded(argumentCount, arguments);
  Command_DestroyAt(QJGetFloat(padded, 0), QJGetFloat(padded, 1));
}

INSTANCE_BUILTIN(F_PositionChange) {
  PaddedArguments<4> padded(argumentCount, arguments);
  Command_ChangeAt(QJGetFloat(padded, 0), QJGetFloat(padded, 1), QJGetInt32(padded, 2), QJGetBool(padded, 3));
}

void QJKZL_instance_change(CInstance* self, int object, bool performEvents) {
  // The guard concerns only an instance whose object is managed, and only while the counter is not
  // zero. Testing m_pObject for null first keeps the IsManaged call valid.
  if (self != nullptr && self->m_kind == OBJECT_KIND_INSTANCE && self->m_pObject != nullptr &&
      self->m_pObject->IsManaged() && g_nManagedObjectGuard != 0) {
    QJError("Unable to change managed object: %s", g_managedObjectGuardError);
  }
  Command_Change(self, object, performEvents);
}

void InitInstanceFunctions() {
  Function_Add("instance_find", F_InstanceFind, 2, true);
  Function_Add("instance_exists", F_InstanceExists, 1, true);
  // Attaches a shortcut to the name just added, so it has to follow that Function_Add.
  Function_SetQuick("instance_exists", Q_InstanceExists);
  Function_Add("instance_number", F_InstanceNumber, 1, true);
  Function_Add("instance_position", F_InstancePosition, 3, true);
  Function_Add("instance_position_list", F_InstancePositionList, 5, true);
  Function_Add("instance_nearest", F_InstanceNearest, 3, true);
  Function_Add("instance_furthest", F_InstanceFurthest, 3, true);
  Function_Add("instance_place", F_InstancePlace, 3, true);
  Function_Add("instance_place_list", F_InstancePlaceList, 5, true);
  Function_Add("instance_create_depth", F_InstanceCreateDepth, 4, true);
  Function_Add("instance_create_layer", F_InstanceCreateLayer, 4, true);
  Function_Add("instance_copy", F_InstanceCopy, 1, true);
  // The -1 stands for a variable count, since the handler accepts zero, one or two arguments.
  Function_Add("instance_destroy", F_InstanceDestroy, -1, true);
  Function_Add("instance_change", F_InstanceChange, 2, true);
  Function_Add("instance_id_get", F_InstanceIdGet, 1, true);
  Function_Add("position_empty", F_PositionEmpty, 2, true);
  Function_Add("position_meeting", F_PositionMeeting, 3, true);
  Function_Add("position_destroy", F_PositionDestroy, 2, true);
  Function_Add("position_change", F_PositionChange, 4, true);
}
