/*
 * Holds the layer manager's shared state and its start and end: the record pools for layers,
 * elements and tile slabs, the id counters, the forced depth and the tile mask, with the hook
 * object and the seams beside them. Init sizes the pools and hands the hook object to the room
 * code, which then reaches the static operations through virtual calls. Close takes the hooks away
 * and empties the pools, so records are to be taken between the two. The checks at the end walk
 * the lists without changing them.
 */
#include "Files/Room/LayerManager.h"

#include <cstring>

#include "Files/Base/MemoryManager.h"
#include "Files/Instance/Room.h"
#include "Files/Instance/RoomHooks.h"
#include "Files/Room/LayerSeams.h"
#include "Files/Room/TileData.h"

ObjectPool<CLayer> CLayerManager::m_LayerPool;
ObjectPool<CLayerBackgroundElement> CLayerManager::m_BackgroundElementPool;
ObjectPool<CLayerInstanceElement> CLayerManager::m_InstanceElementPool;
ObjectPool<CLayerOldTilemapElement> CLayerManager::m_OldTilemapElementPool;
ObjectPool<CLayerSpriteElement> CLayerManager::m_SpriteElementPool;
ObjectPool<CLayerTilemapElement> CLayerManager::m_TilemapElementPool;
ObjectPool<CLayerParticleElement> CLayerManager::m_ParticleElementPool;
ObjectPool<CLayerTileElement> CLayerManager::m_TileElementPool;
ObjectPool<CLayerSequenceElement> CLayerManager::m_SequenceElementPool;
ObjectPool<CLayerTextElement> CLayerManager::m_TextElementPool;
ObjectPool<CTileSlab> CLayerManager::m_TilePool;
LinkedList<CLayer> CLayerManager::g_TransitioningUILayers;
// NewRuntimeLayer gives out one more than the larger of this and the watermark. Close resets
// neither, so numbering carries on after a later Init.
int CLayerManager::m_CurrentLayerID = 0;
int CLayerManager::m_LayerIDWatermark = 0;
int CLayerManager::m_CurrentElementID = 0;
bool CLayerManager::m_bInitialised = false;
bool CLayerManager::m_ForceDepth = false;
float CLayerManager::m_ForcedDepth = 0.0f;
CInstance* CLayerManager::m_pScriptInstance = nullptr;
int CLayerManager::m_nTargetRoom = -1;
uint32_t CLayerManager::m_TiledataMask = kTileDefaultMask;

namespace {

// The room reaches the manager through its hooks.
class LayerManagerHooks final : public RoomLayerManager {
 public:
  void AddInstance(CRoom* room, CInstance* instance) override { CLayerManager::AddInstance(room, instance); }
  void AddInstanceToLayer(CRoom* room, CLayer* layer, CInstance* instance, int order) override {
    CLayerManager::AddInstanceToLayer(room, layer, instance, order);
  }
  void RemoveInstance(CRoom* room, CInstance* instance) override {
    CLayerManager::RemoveInstance(room, instance);
  }
  void UpdateInstanceActivation(CRoom* room, CInstance* instance) override {
    CLayerManager::UpdateInstanceActivation(room, instance);
  }
  void ChangeInstanceDepth(CRoom* room, CInstance* instance) override {
    CLayerManager::ChangeInstanceDepth(room, instance);
  }
  void CleanRoomLayers(CRoom* room) override { CLayerManager::CleanRoomLayers(room); }
  void UpdateLayers(CRoom* room) override { CLayerManager::UpdateLayers(room); }
  // A float holds whole numbers exactly up to 16777216 either way, so depths beyond that may be
  // rounded here. No layer reads as depth 0.
  float LayerDepth(CLayer* layer) override {
    return layer != nullptr ? static_cast<float>(layer->m_depth) : 0.0f;
  }
};

LayerManagerHooks g_layerManagerHooks;
LayerSeams g_layerSeams;

}  // namespace

// Takes a copy, so the caller's struct need not outlive the call; null puts the
// default-constructed seams back.
void Layer_SetSeams(const LayerSeams* seams) { g_layerSeams = seams != nullptr ? *seams : LayerSeams(); }
const LayerSeams& Layer_Seams() { return g_layerSeams; }

void CLayerManager::Init() {
  // The flag guards the pools alone: a repeated call leaves them as they are but still resets the
  // tile mask and installs the hooks again.
  if (!m_bInitialised) {
    m_LayerPool.Init(32);
    m_BackgroundElementPool.Init(32);
    m_InstanceElementPool.Init(256);
    m_OldTilemapElementPool.Init(32);
    m_SpriteElementPool.Init(64);
    m_TilemapElementPool.Init(32);
    m_ParticleElementPool.Init(32);
    m_TileElementPool.Init(1024);
    m_SequenceElementPool.Init(32);
    m_TextElementPool.Init(32);
    m_TilePool.Init(32);
    m_bInitialised = true;
  }
  m_TiledataMask = kTileDefaultMask;
  Room_SetLayerManager(&g_layerManagerHooks);
}

// The hooks go first, so the room has no manager to call while the pools are emptied. Clearing the
// flag at the end lets a later Init size the pools again.
void CLayerManager::Close() {
  Room_SetLayerManager(nullptr);
  m_LayerPool.Clear();
  m_BackgroundElementPool.Clear();
  m_InstanceElementPool.Clear();
  m_OldTilemapElementPool.Clear();
  m_SpriteElementPool.Clear();
  m_TilemapElementPool.Clear();
  m_ParticleElementPool.Clear();
  m_TileElementPool.Clear();
  m_SequenceElementPool.Clear();
  m_TextElementPool.Clear();
  m_TilePool.Clear();
  m_bInitialised = false;
}

// Clamps to the range -16000 to 16000, so 20000 is stored as 16000; m_ForceDepth is left as it is.
void CLayerManager::SetForcedDepth(float depth) {
  if (depth < -16000.0f) depth = -16000.0f;
  if (depth > 16000.0f) depth = 16000.0f;
  m_ForcedDepth = depth;
}

CLayerBackgroundElement* CLayerManager::GetNewBackgroundElement() { return m_BackgroundElementPool.Take(); }
CLayerInstanceElement* CLayerManager::GetNewInstanceElement() { return m_InstanceElementPool.Take(); }
CLayerOldTilemapElement* CLayerManager::GetNewOldTilemapElement() { return m_OldTilemapElementPool.Take(); }
CLayerSpriteElement* CLayerManager::GetNewSpriteElement() { return m_SpriteElementPool.Take(); }
CLayerTilemapElement* CLayerManager::GetNewTilemapElement() { return m_TilemapElementPool.Take(); }
CLayerParticleElement* CLayerManager::GetNewParticleElement() { return m_ParticleElementPool.Take(); }
CLayerTileElement* CLayerManager::GetNewTileElement() { return m_TileElementPool.Take(); }
CLayerSequenceElement* CLayerManager::GetNewSequenceElement() { return m_SequenceElementPool.Take(); }
CLayerTextElement* CLayerManager::GetNewTextElement() { return m_TextElementPool.Take(); }

// Two walkers start at the head, one taking single and one double steps; they can meet again only
// on a ring. With 1, 2, 3 linked back to 1 they stand at 2 and 3, then 3 and 2, then both at 1,
// which returns true. Only m_pNext is followed.
bool ElementsHaveLoop(const LinkedList<CLayerElementBase>* list) {
  if (list == nullptr) return false;
  const CLayerElementBase* slow = list->m_pFirst;
  const CLayerElementBase* fast = list->m_pFirst;
  while (fast != nullptr && fast->m_pNext != nullptr) {
    slow = slow->m_pNext;
    fast = fast->m_pNext->m_pNext;
    if (slow == fast) return true;
  }
  return false;
}

// Compares each layer with the next, so equal depths pass and a list of none or one is in order.
// The room must not be null.
bool IsLayerListInOrder(const CRoom* room) {
  for (const CLayer* layer = room->m_pLayersFirst; layer != nullptr && layer->m_pNext != nullptr;
       layer = layer->m_pNext) {
    if (layer->m_pNext->m_depth < layer->m_depth) return false;
  }
  return true;
}
