// The pool of temporary surfaces filters draw through: reused by exact size
// across frames, and freed once unused for two clean-ups so that a size
// change does not keep old surfaces alive.
#include "Files/Base/Console.h"
#include "Files/Effects/EffectsManager.h"
#include "Files/Graphics/Texture.h"
#include "Files/Surface/Surface.h"

int EffectsManager::AcquireTempSurface(int width, int height) {
  ++m_taken;
  for (TempSurfaceEntry& entry : m_pool) {
    if (entry.inUse || entry.width != width || entry.height != height || !GR_Surface_Exists(entry.surface))
      continue;
    entry.inUse = true;
    return entry.surface;
  }
  const int surface = GR_Surface_Create(width, height, -1, eTextureFormat_RGBA8);
  if (surface < 0) return -1;
  m_pool.push_back({width, height, surface, -1, true});
  return surface;
}

void EffectsManager::ReleaseTempSurface(int surface) {
  for (TempSurfaceEntry& entry : m_pool) {
    if (entry.surface != surface) continue;
    if (!entry.inUse) {
      dbg_csol->Output("Trying to release temp surface %d which isn't in use\n", surface);
      continue;
    }
    entry.inUse = false;
    entry.lastReleasedFrame = m_frame;
  }
}

void EffectsManager::CleanupOldTempSurfaces() {
  size_t i = 0;
  while (i < m_pool.size()) {
    const TempSurfaceEntry& entry = m_pool[i];
    const bool recent = entry.inUse || m_frame - entry.lastReleasedFrame <= 1;
    if (recent && GR_Surface_Exists(entry.surface)) {
      ++i;
      continue;
    }
    if (GR_Surface_Exists(entry.surface)) GR_Surface_Free(entry.surface, false);
    // The last entry takes the freed place and is looked at next.
    m_pool[i] = m_pool.back();
    m_pool.pop_back();
  }
}
