// Copying a room's layers into another room: the layer half of making a
// runtime room from its template, and of duplicating a room. Copies keep
// the source's layer and element ids and have no run-time side.
#include <cstring>

#include "Files/Base/MemoryManager.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Instance/Room.h"
#include "Files/Room/LayerDepthIndex.h"
#include "Files/Room/LayerEffectInfo.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/TileMapDecode.h"

namespace {

// Texts lying in the data file are shared; others are copied.
char* DuplicateText(char* text) {
  // Null and data file text come back as the same pointer. FreeOwnedText in the elements code
  // makes the same MemoryInWad test, so shared text is not freed with an element that points at
  // it.
  if (text == nullptr || MemoryInWad(text)) return text;
  return qj_strdup(text);
}

// Gives a new block of plain words, one per cell, whichever form the source's cells are in. The
// caller owns the block. A source without cells, or with a width or height of zero or less, gives
// null.
uint32_t* DuplicateTiles(const CLayerTilemapElement* source) {
  if (source->m_pTiles == nullptr || source->m_mapWidth <= 0 || source->m_mapHeight <= 0) return nullptr;
  // Widened before the multiplication: a 65536 by 65536 map has 4294967296 cells, which a 32-bit
  // product could not hold.
  const int64_t count = int64_t(source->m_mapWidth) * source->m_mapHeight;
  auto* words = static_cast<uint32_t*>(QJ_MEM_ALLOC_ZERO(size_t(count) * sizeof(uint32_t)));
  // Cells in the data file are still encoded and have to be decoded; cells elsewhere are already
  // plain words and can be copied as they are. The encoded length is not stored with the element,
  // so the decoder's limit is the distance to the end of the data file.
  if (MemoryInWad(source->m_pTiles)) {
    const auto* encoded = reinterpret_cast<const uint8_t*>(source->m_pTiles);
    DecodeTileMap(encoded, size_t(g_pWADEndAddress - encoded), words, count);
  } else {
    std::memcpy(words, source->m_pTiles, size_t(count) * sizeof(uint32_t));
  }
  return words;
}

}  // namespace

// Swaps cells that lie in the data file for a decoded copy the element owns. The old pointer is
// dropped without being freed because it belongs to the data file. Afterwards the cells are
// outside that memory, so a second call does nothing.
void CLayerManager::OwnTilemapCells(CLayerTilemapElement* element) {
  if (element == nullptr || element->m_pTiles == nullptr || !MemoryInWad(element->m_pTiles)) return;
  element->m_pTiles = DuplicateTiles(element);
}

// Takes a new element of the source's type from its pool and fills it field by field. The copy is
// not yet on a layer or in a lookup; the caller does that through AddElementToLayer. Null means
// there is nothing to copy: a background without its data, an old tilemap without slabs, or a type
// not listed here.
CLayerElementBase* CLayerManager::CopyElement(const CLayerElementBase* source) {
  CLayerElementBase* copy = nullptr;
  switch (source->m_type) {
    case eLayerElementType_Background: {
      const auto* from = static_cast<const CLayerBackgroundElement*>(source);
      // Tested before an element is taken, so returning here leaves nothing to give back to the
      // pool.
      if (from->m_pBackground == nullptr) return nullptr;
      CLayerBackgroundElement* to = GetNewBackgroundElement();
      // Each element needs a background object of its own, since ReturnElement deletes it together
      // with the element.
      to->m_pBackground = new CBackKZ2(*from->m_pBackground);
      copy = to;
      break;
    }
    case eLayerElementType_Instance: {
      CLayerInstanceElement* to = GetNewInstanceElement();
      // Only the id is carried over, not the live instance. AddInstanceToLayer later finds this
      // element by that id and binds the new room's instance to it.
      to->m_instanceID = static_cast<const CLayerInstanceElement*>(source)->m_instanceID;
      copy = to;
      break;
    }
    case eLayerElementType_OldTilemap: {
      const auto* from = static_cast<const CLayerOldTilemapElement*>(source);
      if (from->m_slabs.m_pFirst == nullptr) return nullptr;
      CLayerOldTilemapElement* to = GetNewOldTilemapElement();
      // Slabs are copied one for one and appended at the tail, so both the slab order and the slot
      // positions match the source. They come from the shared tile pool, to which ReturnElement
      // gives them back.
      for (const CTileSlab* slab = from->m_slabs.m_pFirst; slab != nullptr; slab = slab->m_pNext) {
        CTileSlab* slabCopy = m_TilePool.Take();
        std::memcpy(slabCopy->slots, slab->slots, sizeof slab->slots);
        slabCopy->used = slab->used;
        to->m_slabs.AddTail(slabCopy);
      }
      to->m_bRuntimeDataInitialised = true;
      copy = to;
      break;
    }
    case eLayerElementType_Sprite: {
      const auto* from = static_cast<const CLayerSpriteElement*>(source);
      CLayerSpriteElement* to = GetNewSpriteElement();
      to->m_spriteIndex = from->m_spriteIndex;
      // Both positions start from the source's image index; the source's own sequence position is
      // not carried over.
      to->m_imageIndex = to->m_sequencePos = from->m_imageIndex;
      to->m_imageSpeed = from->m_imageSpeed;
      to->m_speedType = from->m_speedType;
      to->m_scaleX = from->m_scaleX;
      to->m_scaleY = from->m_scaleY;
      to->m_angle = from->m_angle;
      to->m_imageBlend = from->m_imageBlend;
      to->m_imageAlpha = from->m_imageAlpha;
      to->m_x = from->m_x;
      to->m_y = from->m_y;
      copy = to;
      break;
    }
    case eLayerElementType_Tilemap: {
      const auto* from = static_cast<const CLayerTilemapElement*>(source);
      CLayerTilemapElement* to = GetNewTilemapElement();
      to->m_backgroundIndex = from->m_backgroundIndex;
      to->m_x = from->m_x;
      to->m_y = from->m_y;
      to->m_mapWidth = from->m_mapWidth;
      to->m_mapHeight = from->m_mapHeight;
      to->m_animationFrame = from->m_animationFrame;
      // The copy gets its own cells even when the source's lie in the data file, so changing tiles
      // in one room leaves the other alone.
      to->m_pTiles = DuplicateTiles(from);
      copy = to;
      break;
    }
    case eLayerElementType_ParticleSystem: {
      const auto* from = static_cast<const CLayerParticleElement*>(source);
      CLayerParticleElement* to = GetNewParticleElement();
      to->m_systemID = from->m_systemID;
      to->m_ps = from->m_ps;
      to->m_xscale = from->m_xscale;
      to->m_yscale = from->m_yscale;
      to->m_angle = from->m_angle;
      to->m_imageBlend = from->m_imageBlend;
      to->m_imageAlpha = from->m_imageAlpha;
      to->m_x = from->m_x;
      to->m_y = from->m_y;
      copy = to;
      break;
    }
    case eLayerElementType_Tile: {
      const auto* from = static_cast<const CLayerTileElement*>(source);
      CLayerTileElement* to = GetNewTileElement();
      to->m_visible = from->m_visible;
      to->m_index = from->m_index;
      to->m_x = from->m_x;
      to->m_y = from->m_y;
      to->m_w = from->m_w;
      to->m_h = from->m_h;
      to->m_xscale = from->m_xscale;
      to->m_yscale = from->m_yscale;
      to->m_reserved = from->m_reserved;
      to->m_blend = from->m_blend;
      to->m_alpha = from->m_alpha;
      to->m_xo = from->m_xo;
      to->m_yo = from->m_yo;
      copy = to;
      break;
    }
    case eLayerElementType_Sequence: {
      const auto* from = static_cast<const CLayerSequenceElement*>(source);
      CLayerSequenceElement* to = GetNewSequenceElement();
      to->m_sequenceIndex = from->m_sequenceIndex;
      to->m_instanceIndex = from->m_instanceIndex;
      to->m_x = from->m_x;
      to->m_y = from->m_y;
      to->m_playbackSpeed = from->m_playbackSpeed;
      to->m_speedType = from->m_speedType;
      to->m_scaleX = from->m_scaleX;
      to->m_scaleY = from->m_scaleY;
      to->m_angle = from->m_angle;
      to->m_imageBlend = from->m_imageBlend;
      to->m_imageAlpha = from->m_imageAlpha;
      to->m_headPosition = from->m_headPosition;
      copy = to;
      break;
    }
    case eLayerElementType_Text: {
      const auto* from = static_cast<const CLayerTextElement*>(source);
      CLayerTextElement* to = GetNewTextElement();
      to->m_x = from->m_x;
      to->m_y = from->m_y;
      to->m_fontIndex = from->m_fontIndex;
      to->m_xscale = from->m_xscale;
      to->m_yscale = from->m_yscale;
      to->m_angle = from->m_angle;
      to->m_blend = from->m_blend;
      to->m_alpha = from->m_alpha;
      to->m_xorigin = from->m_xorigin;
      to->m_yorigin = from->m_yorigin;
      to->m_alignment = from->m_alignment;
      to->m_charSpacing = from->m_charSpacing;
      to->m_lineSpacing = from->m_lineSpacing;
      to->m_frameW = from->m_frameW;
      to->m_frameH = from->m_frameH;
      to->m_wrap = from->m_wrap;
      // Goes through DuplicateText because ReturnElement frees this text with the element unless
      // it lies in the data file.
      to->m_pText = DuplicateText(from->m_pText);
      copy = to;
      break;
    }
    default:
      return nullptr;
  }
  // Common to all the kinds above. The id is the source's, so m_CurrentElementID does not advance
  // for copies.
  copy->m_id = source->m_id;
  copy->m_pName = DuplicateText(source->m_pName);
  return copy;
}

// Empties dest, then rebuilds it layer by layer from src. The two must be different rooms, because
// dest is cleaned before src is walked. With either one null, dest is left as it was.
void CLayerManager::DuplicateRoomLayers(CRoom* dest, CRoom* src) {
  if (dest == nullptr || src == nullptr) return;
  CleanRoomLayers(dest);
  // The loop below adds an id again for each copied layer that has an effect value; ids left from
  // the old layers would name layers that are gone.
  dest->ClearEffectLayerIDs();
  for (CLayer* from = src->m_pLayersFirst; from != nullptr; from = from->m_pNext) {
    // Fields are copied by hand, so a new layer field stays behind until it is added here. The
    // dynamic mark and the begin and end scripts are among those not carried over.
    CLayer* layer = m_LayerPool.Take();
    layer->m_id = from->m_id;
    layer->m_depth = from->m_depth;
    layer->m_layerType = from->m_layerType;
    layer->m_xoffset = from->m_xoffset;
    layer->m_yoffset = from->m_yoffset;
    layer->m_hspeed = from->m_hspeed;
    layer->m_vspeed = from->m_vspeed;
    layer->m_visible = from->m_visible;
    layer->m_effectEnabled = from->m_effectEnabled;
    layer->m_effectEnabledRequested = from->m_effectEnabledRequested;
    layer->m_shaderID = from->m_shaderID;
    if (from->m_pInitialEffectInfo != nullptr)
      layer->m_pInitialEffectInfo = new CLayerEffectInfo(*from->m_pInitialEffectInfo);
    layer->m_pName = DuplicateText(from->m_pName);
    for (const CLayerElementBase* e = from->m_elements.m_pFirst; e != nullptr; e = e->m_pNext) {
      // Null copies are skipped. Placement follows AddElementToLayer's rules rather than the
      // source's order: on a layer that is not a GUI layer each instance goes to the front, so
      // instances A, B, C come out as C, B, A.
      if (CLayerElementBase* copy = CopyElement(e)) AddElementToLayer(dest, layer, copy, false);
    }
    // A running room shares the effect its template's layer was given.
    if (from->m_effect.Kind() != VALUE_UNDEFINED) {
      layer->SetEffect(&from->m_effect);
      dest->AddEffectLayerID(layer->m_id);
    }
    // The source's order, whatever the depths say.
    RoomLayers_LinkAfter(dest, dest->m_pLayersLast, layer);
    // The link, the count and the id lookup are three separate records of the same layer and have
    // to be updated together.
    ++dest->m_LayerCount;
    dest->m_LayerLookup.Insert(layer->m_id, layer);
  }
}
