// The room resource built-ins: they read and change room definitions (the
// templates rooms are built from), not the running room. A slot inside the
// table without a room makes the setters do nothing.
#include "Files/Camera/Camera.h"
#include "Files/Camera/CameraManager.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/ArrayResults.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/Resource/ResourceArguments.h"
#include "Files/Function/Resource/ResourceHandlers.h"
#include "Files/Instance/Room.h"
#include "Files/Room/RoomList.h"

namespace {

// Reads the room index from the argument at position index. Strict reading is the default; only
// the exists and name queries below ask for a milder one.
int RoomIndex(RValue* arguments, int index = 0, AssetRead how = AssetRead::kStrict) {
  return ReadAsset(arguments, index, REFTYPE_ROOM, Room_Number(), how);
}

// Gives null for a slot that holds no room, so callers must test the pointer before they use it.
CRoom* RoomArgument(RValue* arguments, int index = 0) { return Room_Data(RoomIndex(arguments, index)); }

// The view of argument 1 (0..7) of the room of argument 0; null otherwise.
CViewKZ* ViewArgument(RValue* arguments) {
  CRoom* room = RoomArgument(arguments);
  if (room == nullptr) return nullptr;
  const int view = QJGetInt32(arguments, 1);
  // The view number comes straight from the script, so it is checked before it indexes the array:
  // 7 gives the last view, 8 or -1 gives null. The pointer leads into the room definition itself,
  // so a write through it changes that room.
  return view >= 0 && view < kRoomViewCount ? &room->m_Views[view] : nullptr;
}

}  // namespace

void F_RoomExists(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  // The quiet read lets a script ask about an index that may not name a room; the answer is then
  // 0.
  SetRealResult(result, Room_Exists(RoomIndex(arguments, 0, AssetRead::kQuiet)) ? 1 : 0);
}

void F_RoomGetName(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  const int index = RoomIndex(arguments, 0, AssetRead::kLenient);
  // Room_Name is asked only for a room that exists. A missing room and a null name both end as
  // "<undefined>".
  const char* name = Room_Exists(index) ? Room_Name(index) : nullptr;
  SetStringResult(result, name != nullptr ? name : "<undefined>");
}

void F_RoomSetWidth(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  // The value argument is read only once the room is found, so a slot without a room leaves
  // argument 1 unread.
  if (CRoom* room = RoomArgument(arguments)) room->m_width = QJGetInt32(arguments, 1);
}

void F_RoomSetHeight(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  if (CRoom* room = RoomArgument(arguments)) room->m_height = QJGetInt32(arguments, 1);
}

void F_RoomSetPersistent(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  if (CRoom* room = RoomArgument(arguments)) room->m_persistent = QJGetBool(arguments, 1);
}

void F_RoomSetViewport(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  CViewKZ* view = ViewArgument(arguments);
  if (view == nullptr) return;
  // Arguments 0 and 1 were used up finding the view, so the settings start at argument 2.
  view->visible = QJGetBool(arguments, 2);
  view->xport = QJGetInt32(arguments, 3);
  view->yport = QJGetInt32(arguments, 4);
  view->wport = QJGetInt32(arguments, 5);
  view->hport = QJGetInt32(arguments, 6);
}

void F_RoomGetViewport(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  const CViewKZ* view = ViewArgument(arguments);
  // The order is fixed for scripts: visible, x, y, width, height. A shown view of 640 by 480 at
  // the origin gives 1, 0, 0, 640, 480. Without a view all five are 0, while a hidden view still
  // reports its port.
  const double values[5] = {view != nullptr && view->visible ? 1.0 : 0.0, view != nullptr ? view->xport : 0.0,
                            view != nullptr ? view->yport : 0.0, view != nullptr ? view->wport : 0.0,
                            view != nullptr ? view->hport : 0.0};
  RefDynamicArrayOfRValue* array = NewResultArray(result);
  SizeResultArray(array, 5);
  for (int i = 0; i < 5; ++i) {
    RValue element;
    RValue_SetReal(&element, values[i]);
    WriteArrayElement(array, i, &element);
  }
}

void F_RoomSetViewEnabled(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  if (CRoom* room = RoomArgument(arguments)) room->m_enableViews = QJGetBool(arguments, 1);
}

void F_RoomGetCamera(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  const CViewKZ* view = ViewArgument(arguments);
  // A missing view answers -1, the same number F_RoomDuplicate takes to mean that a view has no
  // camera.
  SetRealResult(result, view != nullptr ? view->cameraID : -1);
}

void F_RoomSetCamera(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  // The number is stored as given, without asking the camera manager whether such a camera exists.
  if (CViewKZ* view = ViewArgument(arguments)) view->cameraID = QJGetInt32(arguments, 2);
}

void F_RoomAdd(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetReferenceResult(result, REFTYPE_ROOM, Room_Add());
}

void F_RoomDuplicate(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  const int source = RoomIndex(arguments);
  // Checked before Room_Duplicate is called, so an empty source slot gives a room reference of -1
  // and adds no room.
  if (!Room_Exists(source)) {
    SetReferenceResult(result, REFTYPE_ROOM, -1);
    return;
  }
  const int copy = Room_Duplicate(source);
  // The copy's cameras belong to the copy, not to the room running now:
  // the next room end must not destroy them.
  if (CRoom* room = Room_Data(copy)) {
    for (const CViewKZ& view : room->m_Views) {
      // A view without a camera has nothing to release. An id the manager does not know is passed
      // over on the next line.
      if (view.cameraID == -1) continue;
      if (CCamera* camera = g_CM.GetCamera(view.cameraID)) camera->m_roomOwned = false;
    }
  }
  SetReferenceResult(result, REFTYPE_ROOM, copy);
}

void F_RoomAssign(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  // Argument 0 is the room written to and argument 1 the one read from; swapping them would
  // overwrite the wrong definition.
  const int destination = RoomIndex(arguments, 0);
  const int source = RoomIndex(arguments, 1);
  if (!Room_Assign(destination, source)) QJError("Error assigning a room.");
}

void F_RoomInstanceAdd(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  CRoom* room = RoomArgument(arguments);
  if (room == nullptr) {
    SetReferenceResult(result, REFTYPE_INSTANCE, -1);
    return;
  }
  // The instance goes into the storage of the definition, the same list that room_get_info reports
  // as "instances". The id it gets there is returned as an instance reference.
  const int id = room->AddInstanceToStorage(QJGetFloat(arguments, 1), QJGetFloat(arguments, 2),
                                            QJGetInt32(arguments, 3));
  SetReferenceResult(result, REFTYPE_INSTANCE, id);
}

void F_RoomInstanceClear(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  if (CRoom* room = RoomArgument(arguments)) room->ClearStorageInstances();
}
