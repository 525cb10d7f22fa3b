// The camera manager owns every camera and numbers it: a camera's id is its
// slot in the manager's table. It knows the camera the renderer draws with
// (the active camera), the cameras the current room's views use, a scratch
// camera for drawing without views and the instance camera scripts run on.
// Cameras come from the rooms' view records at load time (below the
// room-camera mark), from clones made for room instances, and from scripts.
// Ids that name no camera are answered with null or -1; nothing here raises.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CCamera;
class CInstance;
class IBuffer;

// The room loader's view record: 56 bytes, one per view of a room.
struct QJRoomView {
  int32_t visible;  // non-zero: visible
  int32_t xview, yview, wview, hview;
  int32_t xport, yport, wport, hport;
  int32_t hborder, vborder, hspeed, vspeed;
  int32_t object;  // object or instance to follow, -1 none
};
static_assert(sizeof(QJRoomView) == 56, "view records are 56 bytes");

constexpr int kRoomCameraListSize = 9;  // the default camera, then views 0-7

class CCameraManager {
 public:
  CCameraManager();
  ~CCameraManager();
  CCameraManager(const CCameraManager&) = delete;
  CCameraManager& operator=(const CCameraManager&) = delete;

  // Every camera destroyed; no active, temporary or script-run state left.
  // The capacity and the room-camera mark stay.
  void Clean();

  // A new camera in the lowest free slot at or after the room-camera mark
  // (the table doubles when none is free); its id is that slot.
  CCamera* CreateCamera();
  CCamera* GetCamera(int id);
  CCamera* GetActiveCamera() const { return m_active; }
  // Null for -1 or an id that names no camera.
  void SetActiveCamera(int id) { m_active = GetCamera(id); }
  // Nothing for -1 or an unknown id.
  void DestroyCamera(int id);
  // Id -1 places the camera as CreateCamera would; another id puts it in
  // that slot (growing the table, destroying a camera already there).
  void AddCameraToList(CCamera* camera, int id);
  // The slot of the camera with that id, -1 when none.
  int FindCameraInList(int id);
  // Null for a null record; otherwise a camera made from the record, built.
  CCamera* CreateCameraFromView(const QJRoomView* view);
  // Null when the source does not exist; otherwise a room-owned copy of
  // values, scripts and matrices.
  CCamera* CloneCamera(int id);
  // Entry 0 the default camera, entries 1-8 the cameras of the room's views.
  void BuildRoomCameraList();
  // The scratch camera, created (with a slot and an id) on first use.
  CCamera* GetTempCamera();
  // Makes the script instance when there is none, rebuilds the room list.
  void StartRoom();
  // Lets go of the script instance, destroys the room-owned cameras not
  // kept with their room, empties the room list.
  void EndRoom();

  // The cameras block of a saved game: the table's capacity, then per slot
  // 1 and the camera's record, or 0.
  void Serialize(IBuffer* buffer);
  // Reads a block whole into `staged` without touching the manager; false on
  // a short or damaged block (a count beyond the bytes left, an id outside
  // the block's table).
  static bool ReadBlock(IBuffer* buffer, std::vector<std::unique_ptr<CCamera>>* staged);
  // Every camera destroyed, then the staged ones placed at their ids.
  void Install(std::vector<std::unique_ptr<CCamera>>* staged);
  // ReadBlock then Install; a damaged block leaves every camera as it was.
  bool DeSerialize(IBuffer* buffer);

  CInstance* GetScriptInstance() const { return m_scriptInstance; }
  CCamera* GetRoomCamera(int entry) const { return m_roomCameras[entry]; }
  int Capacity() const { return m_capacity; }
  int LastIndex() const { return m_lastIndex; }
  // The loader sets the mark after making the cameras of every room's views.
  void SetRoomCameraMark(int mark) { m_roomCameraMark = mark; }
  int RoomCameraMark() const { return m_roomCameraMark; }

 private:
  void Grow(int capacity);
  void Place(CCamera* camera);
  void ForgetScriptInstance();

  CCamera* m_active = nullptr;
  CInstance* m_scriptInstance = nullptr;
  CCamera** m_cameras = nullptr;
  CCamera* m_roomCameras[kRoomCameraListSize] = {};
  int m_capacity = 0;
  int m_roomCameraMark = 0;
  int m_lastIndex = -1;
  CCamera* m_temp = nullptr;
};

extern CCameraManager g_CM;
// The default camera's id; -1 until CreateDefaultCamera runs.
extern int g_DefaultCameraID;

// Told the id of every camera destroyed, before it goes (the surfaces, whose
// saved target states must never bring it back); null: nobody.
using CameraDestroyedListener = void (*)(int cameraId);
void CameraManager_SetDestroyedListener(CameraDestroyedListener listener);

// Back to a fresh manager with one empty slot and no default camera (tests).
void CameraManager_Reset();
