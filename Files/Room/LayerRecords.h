// The records a room's drawable content is held in: layers, the element
// base and the nine element kinds. Layers and elements come from the layer
// manager's pools; a default-constructed record is the pooled state.
#pragma once

#include <cstdint>

#include "Files/Code/RValue.h"
#include "Files/Room/LayerList.h"

class CInstance;
class IBuffer;
class CLayerElementBase;
struct CLayerEffectInfo;
class Layer_GCProxy;

enum eLayerElementType : int32_t {
  eLayerElementType_Undefined = 0,
  eLayerElementType_Background = 1,
  eLayerElementType_Instance = 2,
  eLayerElementType_OldTilemap = 3,
  eLayerElementType_Sprite = 4,
  eLayerElementType_Tilemap = 5,
  eLayerElementType_ParticleSystem = 6,
  eLayerElementType_Tile = 7,
  eLayerElementType_Sequence = 8,
  eLayerElementType_Text = 9,
};

// A layer script that is not set: the real -1.
inline RValue LayerScriptNone() {
  RValue value;
  value.val = -1.0;
  value.flags = 0;
  value.kind = VALUE_REAL;
  return value;
}

// Layer types are bits so that drawing can select layers by a mask.
enum : int32_t { kLayerTypeRoom = 1, kLayerTypeUIView = 2, kLayerTypeUIGui = 4 };

class CLayer {
 public:
  bool IsGuiLayer() const { return m_layerType != kLayerTypeRoom; }
  // Store a begin or end script: a script index, a script reference or a
  // method; anything else raises "<built-in> :: invalid script reference"
  // and stores nothing (false). The first method gives the layer its proxy.
  bool SetBeginScript(const RValue* value);
  bool SetEndScript(const RValue* value);
  // Stores a copy of any value as the layer's effect (undefined: none); an
  // object value gives the layer its proxy first, so the collector keeps the
  // effect alive while the layer holds it.
  void SetEffect(const RValue* value);
  // The saved form of the layer with its background, tilemap, sprite and
  // tile elements, each kind in a group of its own.
  void Serialize(IBuffer* buffer) const;

  int32_t m_id = -1;
  int32_t m_depth = 0;
  float m_xoffset = 0, m_yoffset = 0;
  float m_hspeed = 0, m_vspeed = 0;
  bool m_visible = true;
  bool m_beingRemoved = false;
  int32_t m_savedViewport[4] = {0, 0, 0, 0};
  float m_savedView[4] = {0, 0, 0, 0};
  bool m_dynamic = false;
  int32_t m_layerType = kLayerTypeRoom;
  char* m_pName = nullptr;
  bool m_effectEnabled = true;
  int32_t m_effectSystem = -1;  // the particle system of the built-in effects made on it
  bool m_effectEnabledRequested = true;
  int32_t m_shaderID = -1;
  // Run before and after the layer draws: a script index (-1 none) or a
  // method. The effect value is undefined or names an effect. All three are
  // owned and released when the layer is destroyed.
  RValue m_beginScript = LayerScriptNone();
  RValue m_endScript = LayerScriptNone();
  RValue m_effect = {{0}, 0, VALUE_UNDEFINED};
  CLayerEffectInfo* m_pInitialEffectInfo = nullptr;  // owned; null: no effect described
  // Made when a script value first is a method; it keeps the three values
  // above alive for the collector and is detached when the layer goes.
  Layer_GCProxy* m_pGCProxy = nullptr;
  LinkedList<CLayerElementBase> m_elements;
  CLayer* m_pNext = nullptr;
  CLayer* m_pPrev = nullptr;
};

class CLayerElementBase {
 public:
  explicit CLayerElementBase(int32_t type = eLayerElementType_Undefined) : m_type(type) {}

  int32_t m_type;
  int32_t m_id = -1;
  bool m_bRuntimeDataInitialised = false;
  int32_t m_order = 0;      // placement inside UI layers, larger first
  char* m_pName = nullptr;  // owned unless it lies in the data file
  CLayer* m_pLayer = nullptr;
  float* m_pClipRect = nullptr;  // left, top, right, bottom; owned
  CLayerElementBase* m_pNext = nullptr;
  CLayerElementBase* m_pPrev = nullptr;
};

// The background a background element draws.
struct CBackKZ2 {
  bool visible = true;
  bool foreground = false;
  int32_t index = -1;  // sprite
  bool htiled = false, vtiled = false;
  float xscale = 1, yscale = 1;
  bool stretch = false;
  int32_t blend = 0xFFFFFF;
  float alpha = 1;
  float imageIndex = 0;
  float imageSpeed = 1;
  int32_t speedType = 0;  // 1: frames per game frame, else per second

  void Serialise(IBuffer* buffer) const;
  bool DeSerialise(IBuffer* buffer);
};

class CLayerBackgroundElement : public CLayerElementBase {
 public:
  CLayerBackgroundElement() : CLayerElementBase(eLayerElementType_Background) {}
  CBackKZ2* m_pBackground = nullptr;  // owned
};

class CLayerInstanceElement : public CLayerElementBase {
 public:
  CLayerInstanceElement() : CLayerElementBase(eLayerElementType_Instance) {}
  int32_t m_instanceID = -1;
  CInstance* m_pInstance = nullptr;
};

struct CTileSlab;

class CLayerOldTilemapElement : public CLayerElementBase {
 public:
  CLayerOldTilemapElement() : CLayerElementBase(eLayerElementType_OldTilemap) {}
  int32_t* m_pTiles = nullptr;  // owned block: count, then the tile record pointers
  int32_t m_numTiles = 0;
  LinkedList<CTileSlab> m_slabs;
};

class CLayerSpriteElement : public CLayerElementBase {
 public:
  CLayerSpriteElement() : CLayerElementBase(eLayerElementType_Sprite) {}
  int32_t m_spriteIndex = -1;
  float m_sequencePos = 0;  // head of the sprite's own sequence
  float m_sequenceDir = 1;
  float m_imageIndex = 0;
  float m_imageSpeed = 1;
  int32_t m_speedType = 0;
  float m_scaleX = 1, m_scaleY = 1;
  float m_angle = 0;
  uint32_t m_imageBlend = 0xFFFFFFFF;
  float m_imageAlpha = 1;
  float m_x = 0, m_y = 0;
  bool m_tileX = false, m_tileY = false;
  float m_tiling[4] = {0, 0, 0, 0};
};

class CLayerTilemapElement : public CLayerElementBase {
 public:
  CLayerTilemapElement() : CLayerElementBase(eLayerElementType_Tilemap) {}
  int32_t m_backgroundIndex = -1;  // tileset
  float m_x = 0, m_y = 0;
  int32_t m_mapWidth = 0, m_mapHeight = 0;
  float m_animationFrame = 0;
  uint32_t* m_pTiles = nullptr;  // one word per cell, row by row; owned unless it lies in the data file
  uint32_t m_tiledataMask = 0x7FFFFFFF;
};

class CLayerParticleElement : public CLayerElementBase {
 public:
  CLayerParticleElement() : CLayerElementBase(eLayerElementType_ParticleSystem) {}
  int32_t m_systemID = -1;
  int32_t m_ps = -1;
  float m_xscale = 1, m_yscale = 1;
  float m_angle = 0;
  int32_t m_imageBlend = 0xFFFFFF;
  float m_imageAlpha = 1;
  float m_x = 0, m_y = 0;
};

class CLayerTileElement : public CLayerElementBase {
 public:
  CLayerTileElement() : CLayerElementBase(eLayerElementType_Tile) {}
  bool m_visible = false;
  int32_t m_index = -1;  // sprite
  float m_x = 0, m_y = 0;
  int32_t m_w = 0, m_h = 0;
  float m_xscale = 1, m_yscale = 1;
  float m_reserved = 0;
  uint32_t m_blend = 0xFFFFFFFF;
  float m_alpha = 1;
  int32_t m_xo = 0, m_yo = 0;
};

class CLayerSequenceElement : public CLayerElementBase {
 public:
  CLayerSequenceElement() : CLayerElementBase(eLayerElementType_Sequence) {}
  int32_t m_sequenceIndex = -1;
  int32_t m_instanceIndex = -1;
  float m_playbackSpeed = 1;
  int32_t m_speedType = 0;
  float m_scaleX = 1, m_scaleY = 1;
  float m_angle = 0;
  uint32_t m_imageBlend = 0xFFFFFFFF;
  float m_imageAlpha = 1;
  float m_x = 0, m_y = 0;
  float m_headPosition = 0;
  uint64_t m_dirtyflags = 0;
};

class CLayerTextElement : public CLayerElementBase {
 public:
  CLayerTextElement() : CLayerElementBase(eLayerElementType_Text) {}
  float m_x = 0, m_y = 0;
  int32_t m_fontIndex = -1;
  float m_xscale = 1, m_yscale = 1;
  float m_angle = 0;
  int32_t m_blend = 0xFFFFFF;
  float m_alpha = 1;
  float m_xorigin = 0, m_yorigin = 0;
  char* m_pText = nullptr;
  int32_t m_alignment = 0;
  float m_charSpacing = 0, m_lineSpacing = 0;
  float m_frameW = -1, m_frameH = -1;
  bool m_wrap = false;
};

// 32 legacy tiles built from a legacy tile block.
struct CTileSlab {
  struct Slot {
    int32_t x = 0, y = 0;
    int32_t words[4] = {0, 0, 0, 0};
    int32_t extra = 0;
    float floats[4] = {0, 0, 0, 0};
    int32_t colour = 0;
    float alpha = 0;
    int32_t inUse = 0;
  };
  Slot slots[32];
  int32_t used = 0;
  CTileSlab* m_pNext = nullptr;
  CTileSlab* m_pPrev = nullptr;
};
