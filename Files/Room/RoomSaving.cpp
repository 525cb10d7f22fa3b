// A room's record in a saved game state. Layers come back through the layer
// form; instances are read whole into a list of their own and join the room
// only when every one of them was read.
#include <climits>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Buffer/SavedFields.h"
#include "Files/Code/Collector.h"
#include "Files/Code/GCObjectContainer.h"
#include "Files/Code/ScriptError.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/InstanceSavedForm.h"
#include "Files/Instance/Room.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Room/LayerManager.h"

using namespace saved_fields;  // the typed fields every record is made of

namespace {

// The shortest instance record: the fixed fields up to its variable count.
constexpr int kInstanceRecordBytes = 4 * 4 + 6 * 4 + 2 * 4 + 18 * 4 + 2 * 4 + 12 * 4 + 4 + 4 + 4;

void WriteInstances(IBuffer* buffer, CInstanceRoomList& list) {
  PutS32(buffer, list.count());
  for (CInstance* instance = list.first(); instance != nullptr; instance = instance->m_pRoomNext) {
    instance->Serialise(buffer);
  }
}

// Reads a count and that many instance records, none of them registered.
bool ReadInstances(IBuffer* buffer, std::vector<CInstance*>* read) {
  int32_t count = 0;
  if (!GetS32(buffer, &count) || !saved_fields::CountFits(buffer, count, kInstanceRecordBytes)) return false;
  for (int32_t i = 0; i < count; ++i) {
    auto* instance = new CInstance(0.0f, 0.0f, 0, g_DummyObjectIndex, false);
    read->push_back(instance);
    if (!instance->DeSerialise(buffer, false)) return false;
  }
  return true;
}

// A text copy; the missing-text mark and a text not read give null.
bool ReadText(IBuffer* buffer, char** slot) {
  char* text = nullptr;
  if (!saved_fields::GetText(buffer, &text)) return false;
  QJ_MEM_FREE(*slot);
  *slot = text;
  return true;
}

// Truncated toward zero; beyond the integer range the range's end, NaN 0
// (a view area a script set far out, or 2^31 read back as a float).
int32_t WholeNumber(float value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace

void CViewKZ::Serialise(IBuffer* buffer) const {
  PutBool(buffer, visible);
  for (float value : {xview, yview, wview, hview}) PutS32(buffer, WholeNumber(value));
  for (int32_t value : {xport, yport, wport, hport}) PutS32(buffer, value);
  PutF32(buffer, angle);
  for (int32_t value : {hborder, vborder, hspeed, vspeed, object, surfaceId, cameraID}) PutS32(buffer, value);
}

bool CViewKZ::DeSerialise(IBuffer* buffer) {
  if (!GetBool(buffer, &visible)) return false;
  for (float* value : {&xview, &yview, &wview, &hview}) {
    int32_t whole = 0;
    if (!GetS32(buffer, &whole)) return false;
    *value = static_cast<float>(whole);
  }
  for (int32_t* value : {&xport, &yport, &wport, &hport}) {
    if (!GetS32(buffer, value)) return false;
  }
  if (!GetF32(buffer, &angle)) return false;
  for (int32_t* value : {&hborder, &vborder, &hspeed, &vspeed, &object, &surfaceId, &cameraID}) {
    if (!GetS32(buffer, value)) return false;
  }
  return true;
}

bool CRoom::Serialise(IBuffer* buffer) {
  if (m_physicsWorld) {
    QJError("ERROR: game_save unavailable for rooms using physics");
    return false;
  }
  saved_fields::PutText(buffer, m_pCaption != nullptr ? m_pCaption : "");
  PutS32(buffer, m_width);
  PutS32(buffer, m_height);
  PutS32(buffer, m_speed);
  PutBool(buffer, m_persistent);
  saved_fields::PutText(buffer, m_pCreationCodeText);
  PutBool(buffer, m_enableViews);
  for (const CViewKZ& view : m_Views) view.Serialise(buffer);
  PutS32(buffer, m_LayerCount);
  for (CLayer* layer = m_pLayersFirst; layer != nullptr; layer = layer->m_pNext) layer->Serialize(buffer);
  WriteInstances(buffer, m_Active);
  WriteInstances(buffer, m_Deactive);
  return true;
}

bool CRoom::DeSerialise(IBuffer* buffer, bool registerInstances) {
  if (!ReadText(buffer, &m_pCaption) || !GetS32(buffer, &m_width) || !GetS32(buffer, &m_height) ||
      !GetS32(buffer, &m_speed) || !GetBool(buffer, &m_persistent) ||
      !ReadText(buffer, &m_pCreationCodeText) || !GetBool(buffer, &m_enableViews)) {
    return false;
  }
  for (CViewKZ& view : m_Views) {
    if (!view.DeSerialise(buffer)) return false;
  }
  int32_t layers = 0;
  // A layer form takes at least 55 bytes (a header with an empty name and
  // four zero counts).
  if (!GetS32(buffer, &layers) || !saved_fields::CountFits(buffer, layers, 55)) return false;
  for (int32_t i = 0; i < layers; ++i) {
    if (!CLayerManager::DeSerializeLayer(this, buffer)) return false;
  }
  std::vector<CInstance*> active;
  std::vector<CInstance*> deactivated;
  if (!ReadInstances(buffer, &active) || !ReadInstances(buffer, &deactivated)) {
    for (const std::vector<CInstance*>* list : {&active, &deactivated}) {
      for (CInstance* instance : *list) delete instance;
    }
    return false;
  }
  for (CInstance* instance : deactivated) instance->i_flags |= INSTANCE_IN_DEACTIVE_LIST;
  for (CInstanceRoomList* list : {&m_Active, &m_Deactive}) {
    for (CInstance* instance : list == &m_Active ? active : deactivated) {
      if (g_fGarbageCollection) AddGlobalObject(instance);
      list->Append(instance);
      if (!registerInstances) continue;
      instance->SetObjectIndex(instance->i_objindex, !instance->Is(INSTANCE_DEACTIVATED));
      instance->SetID(instance->i_id, true);
      CLayerManager::AddInstance(this, instance);
    }
  }
  return true;
}
