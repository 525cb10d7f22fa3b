/*
 * Registers a proxy as a global object on construction, reaches the sprite's nine-slice settings
 * through its pointer during marking, and undoes both links on detaching.
 */
#include "Files/Sprite/SpriteGCProxy.h"

#include "Files/Code/CollectorMark.h"
#include "Files/Code/GCObjectContainer.h"
#include "Files/Sprite/NineSlice.h"
#include "Files/Sprite/Sprite.h"

Sprite_GCProxy::Sprite_GCProxy(CSprite* sprite) : QJObjectBase(0, 0xFFFFFF), m_pSprite(sprite) {
  TakeSlot();
  m_kind = OBJECT_KIND_CONTAINER;
  AddGlobalObject(this);
}

void Sprite_GCProxy::Detach() {
  m_pSprite = nullptr;
  RemoveGlobalObject(this);
}

bool Sprite_GCProxy::Mark4GC(uint32_t* bitmap, int slotCount) {
  if (!QJObjectBase::Mark4GC(bitmap, slotCount)) return false;
  // The pointer is null after Detach, so a later mark passes over the settings and still returns
  // true.
  if (m_pSprite != nullptr && m_pSprite->i_nineSlice != nullptr)
    AddGCRefObj(m_pSprite->i_nineSlice, false, this);
  return true;
}

void Sprite_GCProxy::Free(bool keepMap) {
  // FreeVars takes this object, so it must run before the delete.
  FreeVars(this, keepMap, nullptr);
  delete this;
}

void Sprite_GCProxy::ThreadFree(bool keepMap, GCContext* context) {
  FreeVars(this, keepMap, context);
  delete this;
}
