// The drawers of the element kinds the room drawing knows itself:
// backgrounds, instances, legacy tile lists, sprites and single tiles.
// Tilemaps draw in TilemapDraw.cpp and texts in TextItemDraw.cpp; particle
// systems and sequences join the drawer table from their own modules.
#include <algorithm>
#include <cmath>

#include "Files/Base/Setting.h"
#include "Files/Base/qjMatrix.h"
#include "Files/Code/ScriptError.h"
#include "Files/Event/EventDispatch.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Room/LayerRecords.h"
#include "Files/RoomDraw/LayerDraw.h"
#include "Files/Sprite/SkeletonHooks.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"

namespace {

constexpr int kDrawEvent = 8;
constexpr int kFillTriangleStrip = 5;
constexpr int kFillColourLayout = 16;
constexpr uint32_t kInstanceDrawMask = INSTANCE_EVENT_SKIP | INSTANCE_VISIBLE;
// An instance whose sequence both controls and draws it is drawn there.
constexpr uint32_t kInstanceSequenceControlled = 0x800000;

struct FillVertex {
  float x, y, z;
  uint32_t colour;
};
static_assert(sizeof(FillVertex) == kFillColourLayout, "the untextured layout");

// Null for an index that names no sprite.
CSprite* ExistingSprite(int index) { return Sprite_Data(index); }

// Whether the box spanned by two corners meets the culling rectangle, edges
// included.
bool BoxMeetsRect(float x1, float y1, float x2, float y2, const float rect[4]) {
  return rect[2] >= std::min(x1, x2) && rect[3] >= std::min(y1, y2) && std::max(x1, x2) >= rect[0] &&
         std::max(y1, y2) >= rect[1];
}

// The whole viewport in one colour: a strip over clip space with every
// matrix identity, culling and fog off. An opaque colour is cleared instead
// where the back end can: a software renderer clears a 1280 x 720 view many
// times faster than it shades a blended quad over it.
void FillViewport(uint32_t blend, float alpha) {
  const uint32_t colour =
      (blend & 0xFFFFFFu) | (uint32_t(std::clamp(int(std::trunc(alpha * 255.0f)), 0, 255)) << 24);
  if ((colour >> 24) == 0xFF && Graphics::FillViewportOpaque(colour)) return;
  float saved[3][16];
  const int slots[3] = {eMatrix_World, eMatrix_View, eMatrix_Projection};
  qjMatrix identity;
  qjMatrix::SetIdentity(&identity);
  for (int i = 0; i < 3; ++i) {
    Graphics::GetMatrix(slots[i], saved[i]);
    Graphics::SetMatrix(slots[i], identity.m);
  }
  g_States.SaveStates();
  g_States.SetRenderState(eRenderState_CullMode, 0);
  g_States.SetRenderState(eRenderState_FogEnable, 0);
  auto* v = static_cast<FillVertex*>(Graphics::AllocVerts(kFillTriangleStrip, nullptr, kFillColourLayout, 4));
  if (v != nullptr) {
    v[0] = {-1, -1, 1, colour};
    v[1] = {-1, 1, 1, colour};
    v[2] = {1, -1, 1, colour};
    v[3] = {1, 1, 1, colour};
  }
  Graphics::Flush();
  for (int i = 0; i < 3; ++i) Graphics::SetMatrix(slots[i], saved[i]);
  g_States.RestoreStates(false);
}

}  // namespace

void DrawLayerBackgroundElement(const float rect[4], CLayer* layer, CLayerElementBase* element) {
  const CBackKZ2* background = static_cast<CLayerBackgroundElement*>(element)->m_pBackground;
  if (background == nullptr || !background->visible) return;
  CSprite* sprite = ExistingSprite(background->index);
  if (sprite == nullptr) {
    FillViewport(uint32_t(background->blend), background->alpha);
    return;
  }
  float xscale = background->xscale, yscale = background->yscale;
  if (background->stretch && Run_Room != nullptr) {
    xscale = float(Run_Room->m_width) / float(sprite->i_width);
    yscale = float(Run_Room->m_height) / float(sprite->i_height);
  }
  if (sprite->NineSliceEnabled())
    QJError("Background can't draw sprites that have nine-slice drawing enabled\n");
  // Backgrounds tile from the sprite's corner, whatever its origin.
  Setting<int32_t> xorigin(sprite->i_xorigin, 0);
  Setting<int32_t> yorigin(sprite->i_yorigin, 0);
  sprite->DrawTiled(std::trunc(background->imageIndex), layer->m_xoffset, layer->m_yoffset, xscale, yscale,
                    background->htiled, background->vtiled, rect[0], rect[1], rect[2] - rect[0],
                    rect[3] - rect[1], uint32_t(background->blend), background->alpha);
}

void DrawLayerInstanceElement(const float*, CLayer*, CLayerElementBase* element) {
  CInstance* instance = static_cast<CLayerInstanceElement*>(element)->m_pInstance;
  if (instance == nullptr) return;
  if ((instance->i_flags & kInstanceDrawMask) != INSTANCE_VISIBLE) return;
  if (instance->Is(kInstanceSequenceControlled) && instance->Is(INSTANCE_DRAWN_BY_SEQUENCE)) return;
  if (instance->m_pObject != nullptr && instance->m_pObject->HasEventRecursive(kDrawEvent, 0)) {
    // Skeleton sprites the draw event draws show the instance's own pose.
    CInstance* previous = g_SkeletonDrawInstance;
    g_SkeletonDrawInstance = instance;
    Perform_Event(instance, instance, kDrawEvent, 0);
    g_SkeletonDrawInstance = previous;
    return;
  }
  CSprite* sprite = ExistingSprite(instance->i_spriteindex);
  if (sprite == nullptr) return;
  if (instance->Is(INSTANCE_DEFAULT_TRANSFORM))
    sprite->DrawSimple(instance);
  else
    sprite->Draw(instance);
}

// A slab slot holds a legacy tile: x, y, then the sprite and the part's
// left, top and width, then its height, then the x and y scales; colour and
// alpha apart. A slot in use is a visible tile.
void DrawLayerOldTilemapElement(const float rect[4], CLayer* layer, CLayerElementBase* element) {
  const auto* tiles = static_cast<CLayerOldTilemapElement*>(element);
  for (const CTileSlab* slab = tiles->m_slabs.m_pFirst; slab != nullptr; slab = slab->m_pNext) {
    for (const CTileSlab::Slot& slot : slab->slots) {
      if (slot.inUse == 0) continue;
      CSprite* sprite = ExistingSprite(slot.words[0]);
      if (sprite == nullptr) continue;
      const float x = float(slot.x), y = float(slot.y);
      const float width = float(slot.words[3]), height = float(slot.extra);
      const float xscale = slot.floats[0], yscale = slot.floats[1];
      if (!BoxMeetsRect(x, y, x + width * xscale, y + height * yscale, rect)) continue;
      sprite->DrawPart(0, float(slot.words[1]), float(slot.words[2]), width, height, x + layer->m_xoffset,
                       y + layer->m_yoffset, xscale, yscale, uint32_t(slot.colour), slot.alpha);
    }
  }
}

void DrawLayerTileElement(const float rect[4], CLayer* layer, CLayerElementBase* element) {
  const auto* tile = static_cast<CLayerTileElement*>(element);
  if (!tile->m_visible) return;
  CSprite* sprite = ExistingSprite(tile->m_index);
  if (sprite == nullptr) return;
  const float width = float(tile->m_w), height = float(tile->m_h);
  if (!BoxMeetsRect(tile->m_x, tile->m_y, tile->m_x + width * tile->m_xscale,
                    tile->m_y + height * tile->m_yscale, rect))
    return;
  sprite->DrawPart(0, float(tile->m_xo), float(tile->m_yo), width, height, tile->m_x + layer->m_xoffset,
                   tile->m_y + layer->m_yoffset, tile->m_xscale, tile->m_yscale, tile->m_blend,
                   tile->m_alpha);
}

void DrawLayerSpriteElement(const float*, CLayer* layer, CLayerElementBase* element) {
  const auto* e = static_cast<CLayerSpriteElement*>(element);
  CSprite* sprite = ExistingSprite(e->m_spriteIndex);
  if (sprite == nullptr) return;
  const float x = e->m_x + layer->m_xoffset, y = e->m_y + layer->m_yoffset;
  if (e->m_tileX || e->m_tileY) {
    sprite->DrawTiled(e->m_imageIndex, x, y, e->m_scaleX, e->m_scaleY, e->m_tileX, e->m_tileY, e->m_tiling[0],
                      e->m_tiling[1], e->m_tiling[2], e->m_tiling[3], e->m_imageBlend, e->m_imageAlpha);
    return;
  }
  sprite->Draw(e->m_imageIndex, x, y, e->m_scaleX, e->m_scaleY, e->m_angle, e->m_imageBlend, e->m_imageAlpha);
}
