// The layer manager: static operations that create, find, order and remove
// a room's layers and elements, put instances on layers by layer id or on
// the dynamic layer of their depth, and animate the layers once per step.
// It keeps, in every room it touches: layers in depth order with UI layers
// in front; in room layers the active instance elements first, then the
// other elements, then the deactivated instance elements; the room's layer,
// element and instance-element maps in step with the lists; and every bound
// instance carrying its layer's id, depth and flags.
#pragma once

#include <cstdint>

#include "Files/Room/LayerRecords.h"
#include "Files/Room/ObjectPool.h"

class CInstance;
class CRoom;
class IBuffer;

class CLayerManager {
 public:
  // Makes the pools (once), resets the global tile mask and installs the
  // manager as the room's layer hooks.
  static void Init();
  // Gives the pools' records back and uninstalls the hooks (tests, exit).
  static void Close();

  // Layers.
  static CLayer* AddLayer(CRoom* room, int depth, const char* name, int layerType = kLayerTypeRoom);
  static CLayer* AddDynamicLayer(CRoom* room, int depth);
  static void InsertLayerIntoActiveList(CRoom* room, CLayer* layer);
  static void RenameLayer(CLayer* layer, const char* name);
  static void RemoveLayer(CRoom* room, int layerId);
  static CLayer* GetLayerFromID(CRoom* room, int id);
  static CLayer* GetLayerFromName(CRoom* room, const char* name);
  static CLayer* GetLayerWithDepth(CRoom* room, int depth, bool dynamicOnly);
  static int GetLayerDepth(CRoom* room, int id);
  static int GetNumLayersInRoom(CRoom* room);
  static CLayer* GetNthLayerInRoom(CRoom* room, int n);
  static void ChangeLayerDepth(CRoom* room, CLayer* layer, int depth, bool mergeDynamic);
  static void ChangeLayerDepth(CRoom* room, int layerId, int depth, bool mergeDynamic);
  // Destroys the room layers (instances live on) and parks the UI layers
  // for the next room.
  static void CleanRoomLayers(CRoom* room);

  // Elements.
  static void AddElementToLayer(CRoom* room, CLayer* layer, CLayerElementBase* element, bool atEnd);
  // A non-instance element placed right after `previous`, an element of the
  // same layer (null: placed as AddElementToLayer places a new one), so a
  // run of elements can be put back in the order it was saved in.
  static void AddElementAfter(CRoom* room, CLayer* layer, CLayerElementBase* element,
                              CLayerElementBase* previous);
  static int AddNewElement(CRoom* room, CLayer* layer, CLayerElementBase* element, bool buildRuntimeData);
  static int AddNewElementAtDepth(CRoom* room, int depth, CLayerElementBase* element, bool buildRuntimeData,
                                  bool useDynamicLayer);
  static CLayerBackgroundElement* GetNewBackgroundElement();
  static CLayerInstanceElement* GetNewInstanceElement();
  static CLayerOldTilemapElement* GetNewOldTilemapElement();
  static CLayerSpriteElement* GetNewSpriteElement();
  static CLayerTilemapElement* GetNewTilemapElement();
  static CLayerParticleElement* GetNewParticleElement();
  static CLayerTileElement* GetNewTileElement();
  static CLayerSequenceElement* GetNewSequenceElement();
  static CLayerTextElement* GetNewTextElement();
  static void RemoveElement(CRoom* room, CLayer* layer, CLayerElementBase* element, bool destroyInstance);
  static void RemoveElement(CRoom* room, int elementId, bool removeEmptyDynamicLayer, bool destroyInstance);
  static void MoveElement(CRoom* room, CLayerElementBase* element, CLayer* layer);
  static CLayerElementBase* GetElementFromID(CRoom* room, int id, CLayer** outLayer = nullptr);
  static CLayerElementBase* GetElementFromID(CLayer* layer, int id);
  static CLayerElementBase* GetElementFromName(CRoom* room, const char* name, CLayer** outLayer = nullptr);
  static CLayerElementBase* GetElementFromName(CLayer* layer, const char* name);
  static CLayerElementBase* GetFirstElementOfType(CLayer* layer, int kind);

  // Instances.
  static void AddInstance(CRoom* room, CInstance* instance);
  static void AddInstanceToLayer(CRoom* room, CLayer* layer, CInstance* instance, int order);
  static void RemoveInstance(CRoom* room, CInstance* instance);
  static void RemoveInstanceFromLayer(CRoom* room, CLayer* layer, CInstance* instance);
  static void RemoveStorageInstanceFromLayer(CRoom* room, CLayer* layer, int instanceId);
  static void UpdateInstanceActivation(CRoom* room, CInstance* instance);
  static void ChangeInstanceDepth(CRoom* room, CInstance* instance);
  static int GetLayerIDForInstance(CRoom* room, int instanceId);
  static void RemoveDisconnectedInstances(CRoom* room, CLayer* layer);
  static void SortDeactivatedInstances(CLayer* layer);

  // One step of layer scrolling and element animation.
  static void UpdateLayers(CRoom* room);

  // Room templates and runtime rooms.
  // Builds a template's layers from the layer list of its record in the
  // data file (the list's count word); false when a record, list or text
  // does not fit the file (what was built stays in the room). Nothing for a
  // null room or list.
  static bool BuildRoomLayers(CRoom* room, const uint8_t* list);
  // Makes dest's layers copies of src's, without run-time sides; tile data
  // lying encoded in the data file becomes an owned array of words.
  static void DuplicateRoomLayers(CRoom* dest, CRoom* src);
  // A tilemap whose cells still lie encoded in the data file gets them
  // decoded into words of its own; other tilemaps are left alone.
  static void OwnTilemapCells(CLayerTilemapElement* element);
  // Room start: binds instance elements, builds the other elements' run-time
  // sides, places every live instance and drops instance elements left
  // without an instance.
  static void BuildRoomLayerRuntimeData(CRoom* room);
  static void BuildElementRuntimeData(CRoom* room, CLayer* layer, CLayerElementBase* element);
  static void BuildInstanceElementRuntimeData(CRoom* room, CLayer* layer, CLayerInstanceElement* element);
  // Room end: undoes the run-time sides of the room layers' elements.
  static void CleanRoomLayerRuntimeData(CRoom* room);
  static void CleanElementRuntimeData(CRoom* room, CLayerElementBase* element);
  // Puts the UI layers parked by CleanRoomLayers into the room.
  static void RestoreUILayers(CRoom* room);
  // ceil(count / 32) slabs from the tile pool; empty for count <= 0.
  static LinkedList<CTileSlab> GetTilesFromPool(int count);

  // Reads one saved layer whole, then links it and its elements into the
  // room (run-time sides built when the room is the current one). False on a
  // short or damaged form, and the room is left as it was.
  static bool DeSerializeLayer(CRoom* room, IBuffer* buffer);

  static void SetLayerIndexWatermark(int id) { m_LayerIDWatermark = id; }
  static void SetForcedDepth(float depth);

  static ObjectPool<CLayer> m_LayerPool;
  static ObjectPool<CLayerBackgroundElement> m_BackgroundElementPool;
  static ObjectPool<CLayerInstanceElement> m_InstanceElementPool;
  static ObjectPool<CLayerOldTilemapElement> m_OldTilemapElementPool;
  static ObjectPool<CLayerSpriteElement> m_SpriteElementPool;
  static ObjectPool<CLayerTilemapElement> m_TilemapElementPool;
  static ObjectPool<CLayerParticleElement> m_ParticleElementPool;
  static ObjectPool<CLayerTileElement> m_TileElementPool;
  static ObjectPool<CLayerSequenceElement> m_SequenceElementPool;
  static ObjectPool<CLayerTextElement> m_TextElementPool;
  static ObjectPool<CTileSlab> m_TilePool;
  static LinkedList<CLayer> g_TransitioningUILayers;
  static int m_CurrentLayerID;
  static int m_LayerIDWatermark;
  static int m_CurrentElementID;
  static bool m_bInitialised;
  static bool m_ForceDepth;
  static float m_ForcedDepth;
  // Self and other of layer scripts given as script indices; made on first
  // need, destroyed with the room's layer run-time data.
  static CInstance* m_pScriptInstance;
  // The shared layer-script instance, made when there is none.
  static CInstance* GetScriptInstance();
  // Lets the shared instance go (room end, tests).
  static void ForgetScriptInstance();
  // The room the layer built-ins act on: -1 the current room.
  static int m_nTargetRoom;
  // The current room for -1; else the runtime room of that index when it
  // exists and is persistent, else that room's template (changed in place,
  // seen when the room is next entered), else the current room. May be null.
  static CRoom* GetTargetRoomObj();
  // Registers the layer, tilemap and tile built-ins (the function library
  // defines it).
  static void InitLayerFunctions();
  static uint32_t m_TiledataMask;

 private:
  static CLayer* NewRuntimeLayer(CRoom* room, int depth, const char* name, int layerType, bool dynamic);
  static void DestroyLayer(CRoom* room, CLayer* layer);
  static void MergeLayers(CRoom* room, CLayer* from, CLayer* into);
  static void BindInstance(CLayerInstanceElement* element, CLayer* layer, CInstance* instance, bool setDepth);
  static void ReturnElement(CLayerElementBase* element);
  static void AddBuiltElement(CRoom* room, CLayer* layer, CLayerElementBase* element);
  static bool BuildAssetElements(CRoom* room, CLayer* layer, const uint8_t* payload);
  static bool BuildLayerPayload(CRoom* room, CLayer* layer, int32_t kind, uint32_t payloadOffset);
  static CLayerElementBase* CopyElement(const CLayerElementBase* source);
};

// A depth as the integer layer depth it selects, truncated towards zero;
// depths beyond the integer range select the range's ends and NaN selects 0.
int LayerDepthOf(float depth);

// The frame count a layer animates a sprite over: 0 for a missing sprite,
// 1 for a skeleton sprite.
int _GetSpriteFrames(int spriteIndex);

// Consistency checks.
bool ElementsHaveLoop(const LinkedList<CLayerElementBase>* list);
bool IsLayerListInOrder(const CRoom* room);
