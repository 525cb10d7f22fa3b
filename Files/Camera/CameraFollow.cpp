// The per-step update of a camera: its update script when it has one, or
// else following its target instance with the borders, the room's edges and
// the largest move per step.
#include <cmath>

#include "Files/Camera/Camera.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"

namespace {

constexpr uint32_t kNotFollowed = INSTANCE_MARKED | INSTANCE_DEACTIVATED | INSTANCE_DESTROYED;

CInstance* FindFollowedInstance(int target) {
  if (target >= kCameraFirstInstanceId) return CInstance::Find(target);
  CObjectKZ* object = Object_Data(target);
  if (object == nullptr) return nullptr;
  for (InstanceListNode* node = object->m_Instances.head(); node != nullptr; node = node->next) {
    if (node->item != nullptr && !node->item->Is(kNotFollowed)) return node->item;
  }
  return nullptr;
}

// The new corner along one axis: centred when the border covers the view,
// else pushed so the instance keeps `border` from either edge.
float FollowAxis(float position, float size, float corner, float border) {
  if (2 * border >= size) return position - size / 2;
  if (corner > position - border) return position - border;
  if (position + border > corner + size) return position + border - size;
  return corner;
}

float KeepInsideRoom(float corner, float size, int roomSize, bool haveRoom) {
  if (corner < 0) corner = 0;
  if (haveRoom && corner + size > static_cast<float>(roomSize)) corner = static_cast<float>(roomSize) - size;
  return corner;
}

float LimitMove(float from, float to, float speed) {
  if (speed < 0 || std::fabs(to - from) <= speed) return to;
  return to > from ? from + speed : from - speed;
}

}  // namespace

bool CCamera::FollowTarget() {
  if (m_target < 0) return false;
  CInstance* instance = FindFollowedInstance(m_target);
  if (instance == nullptr || instance->Is(kNotFollowed)) return false;
  if (instance->Is(INSTANCE_BBOX_DIRTY)) instance->Compute_BoundingBox(true);

  const float ix = std::floor(instance->i_x);
  const float iy = std::floor(instance->i_y);
  float x = FollowAxis(ix, m_viewWidth, m_viewX, m_borderX);
  float y = FollowAxis(iy, m_viewHeight, m_viewY, m_borderY);
  const bool haveRoom = Run_Room != nullptr;
  x = KeepInsideRoom(x, m_viewWidth, haveRoom ? Run_Room->m_width : 0, haveRoom);
  y = KeepInsideRoom(y, m_viewHeight, haveRoom ? Run_Room->m_height : 0, haveRoom);
  m_viewX = LimitMove(m_viewX, x, m_speedX);
  m_viewY = LimitMove(m_viewY, y, m_speedY);
  BuildView();
  return true;
}

void CCamera::CameraUpdate() {
  if (!ExecuteScript(&m_updateScript)) FollowTarget();
  if (m_viewDirty) BuildView();
}
