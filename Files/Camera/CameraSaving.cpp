// The cameras' part of a saved game state. Matrices are kept as stored, not
// rebuilt: a camera saved dirty stays dirty and rebuilds from its view values
// the first time it is used.
#include <initializer_list>

#include "Files/Buffer/SavedFields.h"
#include "Files/Camera/Camera.h"
#include "Files/Camera/CameraManager.h"
#include "Files/Code/Conversions.h"

using namespace saved_fields;  // the typed fields every record is made of

namespace {

// A method cannot be written down; it is saved as "no script".
int32_t ScriptWord(const RValue* script) {
  if (script->Kind() == VALUE_OBJECT) return -1;
  return INT32_RValue(script);
}

}  // namespace

void SerializeMatrix(const qjMatrix* matrix, IBuffer* buffer) {
  for (float element : matrix->m) PutF32(buffer, element);
}

bool DeSerializeMatrix(qjMatrix* matrix, IBuffer* buffer) {
  for (float& element : matrix->m) {
    if (!GetF32(buffer, &element)) return false;
  }
  return true;
}

void CCamera::Serialize(IBuffer* buffer) {
  PutS32(buffer, m_id);
  for (const qjMatrix* matrix : {&m_projection, &m_view, &m_viewProjection, &m_inverseProjection,
                                 &m_inverseView, &m_inverseViewProjection}) {
    SerializeMatrix(matrix, buffer);
  }
  for (float value :
       {m_viewX, m_viewY, m_viewWidth, m_viewHeight, m_speedX, m_speedY, m_borderX, m_borderY, m_angle}) {
    PutF32(buffer, value);
  }
  PutS32(buffer, m_target);
  for (const RValue* script : {&m_beginScript, &m_endScript, &m_updateScript})
    PutS32(buffer, ScriptWord(script));
  PutBool(buffer, m_is2D);
  PutBool(buffer, m_viewDirty);
}

bool CCamera::DeSerialize(IBuffer* buffer) {
  if (!GetS32(buffer, &m_id)) return false;
  for (qjMatrix* matrix : {&m_projection, &m_view, &m_viewProjection, &m_inverseProjection, &m_inverseView,
                           &m_inverseViewProjection}) {
    if (!DeSerializeMatrix(matrix, buffer)) return false;
  }
  for (float* value : {&m_viewX, &m_viewY, &m_viewWidth, &m_viewHeight, &m_speedX, &m_speedY, &m_borderX,
                       &m_borderY, &m_angle}) {
    if (!GetF32(buffer, value)) return false;
  }
  if (!GetS32(buffer, &m_target)) return false;
  for (RValue* script : {&m_beginScript, &m_endScript, &m_updateScript}) {
    int32_t word = 0;
    if (!GetS32(buffer, &word)) return false;
    FREE_RValue(script);
    RValue_SetReal(script, static_cast<double>(word));
  }
  return GetBool(buffer, &m_is2D) && GetBool(buffer, &m_viewDirty);
}

void CCameraManager::Serialize(IBuffer* buffer) {
  PutS32(buffer, m_capacity);
  for (int i = 0; i < m_capacity; ++i) {
    CCamera* camera = m_cameras[i];
    PutS32(buffer, camera != nullptr ? 1 : 0);
    if (camera != nullptr) camera->Serialize(buffer);
  }
}

bool CCameraManager::ReadBlock(IBuffer* buffer, std::vector<std::unique_ptr<CCamera>>* staged) {
  staged->clear();
  int32_t count = 0;
  // Every slot takes at least its presence word.
  if (!GetS32(buffer, &count) || !saved_fields::CountFits(buffer, count, 4)) return false;
  for (int32_t slot = 0; slot < count; ++slot) {
    int32_t present = 0;
    if (!GetS32(buffer, &present)) return false;
    if (present == 0) continue;
    auto camera = std::make_unique<CCamera>();
    // The id decides the table's size: one past the block's own table would
    // let a damaged save ask for any amount of memory.
    if (!camera->DeSerialize(buffer) || camera->GetID() < 0 || camera->GetID() >= count) return false;
    staged->push_back(std::move(camera));
  }
  return true;
}

void CCameraManager::Install(std::vector<std::unique_ptr<CCamera>>* staged) {
  for (int i = 0; i < m_capacity; ++i) {
    if (m_cameras[i] != nullptr) DestroyCamera(m_cameras[i]->GetID());
  }
  for (std::unique_ptr<CCamera>& camera : *staged) {
    const int id = camera->GetID();
    AddCameraToList(camera.release(), id);
  }
  staged->clear();
}

bool CCameraManager::DeSerialize(IBuffer* buffer) {
  std::vector<std::unique_ptr<CCamera>> staged;
  if (!ReadBlock(buffer, &staged)) return false;
  Install(&staged);
  return true;
}
