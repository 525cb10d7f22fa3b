// The collected object that stands for a sprite holding nine-slice settings
// while the collector is on: it is a global object, and marking it marks the
// settings, so they live as long as the sprite holds them. The sprite
// detaches it when it lets the settings go or is cleared.
#pragma once

#include "Files/Code/QJObjectBase.h"

class CSprite;

class Sprite_GCProxy : public QJObjectBase {
 public:
  explicit Sprite_GCProxy(CSprite* sprite);

  // Forgets the sprite and leaves the global objects; the collector frees
  // the proxy once nothing holds it.
  void Detach();

  bool Mark4GC(uint32_t* bitmap, int slotCount) override;
  void Free(bool keepMap) override;
  void ThreadFree(bool keepMap, GCContext* context) override;

  CSprite* m_pSprite;
};
