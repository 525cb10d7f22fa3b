/*
 * Maps chunk tags to loaders; registering a tag again replaces its loader.
 */
#include "Files/GameReader/ChunkLoaders.h"

#include <unordered_map>

namespace {
std::unordered_map<uint32_t, ChunkLoader>& Loaders() {
  // Built on first use, so registration does not depend on static initialisation order.
  static std::unordered_map<uint32_t, ChunkLoader> loaders;
  return loaders;
}
}  // namespace

void RegisterChunkLoader(uint32_t tag, ChunkLoader loader) {
  if (loader == nullptr)
    Loaders().erase(tag);
  else
    Loaders()[tag] = loader;
}

ChunkLoader FindChunkLoader(uint32_t tag) {
  auto it = Loaders().find(tag);
  return it != Loaders().end() ? it->second : nullptr;
}

void ClearChunkLoaders() { Loaders().clear(); }
