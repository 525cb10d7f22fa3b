#include "Files/Room/LayerDepthIndex.h"

#include "Files/Instance/Room.h"
#include "Files/Room/LayerRecords.h"

namespace {

int Descent(const CLayer* front, const CLayer* back) {
  return front != nullptr && back != nullptr && front->m_depth > back->m_depth ? 1 : 0;
}

void Count(CRoom* room, CLayer* layer) {
  RoomLayerDepths::Depth& entry = room->m_LayerDepths.depths[layer->m_depth];
  ++entry.layers;
  if (layer->m_dynamic) ++entry.dynamic;
  // A layer given a new depth where it stands is out of place until it
  // moves: the depth's example stays one already in place.
  if (entry.any == nullptr) entry.any = layer;
}

// Takes a layer out of the counts while its links are still in place: a
// neighbour of the same depth stands in for it as the depth's example.
void Uncount(CRoom* room, CLayer* layer) {
  auto& depths = room->m_LayerDepths.depths;
  auto found = depths.find(layer->m_depth);
  if (found == depths.end()) return;
  RoomLayerDepths::Depth& entry = found->second;
  if (--entry.layers <= 0) {
    depths.erase(found);
    return;
  }
  if (layer->m_dynamic) --entry.dynamic;
  if (entry.any != layer) return;
  if (layer->m_pPrev != nullptr && layer->m_pPrev->m_depth == layer->m_depth)
    entry.any = layer->m_pPrev;
  else if (layer->m_pNext != nullptr && layer->m_pNext->m_depth == layer->m_depth)
    entry.any = layer->m_pNext;
  else
    entry.any = nullptr;
}

// The pairs a layer makes with its neighbours, counted in or out.
void CountPairs(CRoom* room, const CLayer* layer, int sign) {
  room->m_LayerDepths.descents += sign * (Descent(layer->m_pPrev, layer) + Descent(layer, layer->m_pNext) -
                                          Descent(layer->m_pPrev, layer->m_pNext));
}

// The first layer of the run of this depth, from one of its layers, in a list
// in depth order.
CLayer* RunStart(CLayer* layer) {
  while (layer->m_pPrev != nullptr && layer->m_pPrev->m_depth == layer->m_depth) layer = layer->m_pPrev;
  return layer;
}

}  // namespace

void RoomLayers_LinkAfter(CRoom* room, CLayer* after, CLayer* layer) {
  layer->m_pPrev = after;
  layer->m_pNext = after != nullptr ? after->m_pNext : room->m_pLayersFirst;
  if (layer->m_pNext != nullptr)
    layer->m_pNext->m_pPrev = layer;
  else
    room->m_pLayersLast = layer;
  if (after != nullptr)
    after->m_pNext = layer;
  else
    room->m_pLayersFirst = layer;
  CountPairs(room, layer, 1);
  Count(room, layer);
}

void RoomLayers_LinkBefore(CRoom* room, CLayer* before, CLayer* layer) {
  RoomLayers_LinkAfter(room, before != nullptr ? before->m_pPrev : room->m_pLayersLast, layer);
}

void RoomLayers_Unlink(CRoom* room, CLayer* layer) {
  CountPairs(room, layer, -1);
  Uncount(room, layer);
  if (layer->m_pPrev != nullptr)
    layer->m_pPrev->m_pNext = layer->m_pNext;
  else
    room->m_pLayersFirst = layer->m_pNext;
  if (layer->m_pNext != nullptr)
    layer->m_pNext->m_pPrev = layer->m_pPrev;
  else
    room->m_pLayersLast = layer->m_pPrev;
  layer->m_pNext = layer->m_pPrev = nullptr;
}

void RoomLayers_SetDepth(CRoom* room, CLayer* layer, int depth) {
  CountPairs(room, layer, -1);
  Uncount(room, layer);
  layer->m_depth = depth;
  CountPairs(room, layer, 1);
  Count(room, layer);
}

void RoomLayers_Reset(CRoom* room) { room->m_LayerDepths = RoomLayerDepths(); }

LayerSearch RoomLayers_DynamicAtDepth(const CRoom* room, int depth) {
  const RoomLayerDepths& index = room->m_LayerDepths;
  if (index.descents != 0) return {};
  const auto found = index.depths.find(depth);
  if (found == index.depths.end() || found->second.dynamic == 0) return {true, nullptr};
  if (found->second.any == nullptr) return {};
  // In depth order every shallower layer comes first and the depth's layers
  // stand together: the walk meets the run's first dynamic layer.
  for (CLayer* layer = RunStart(found->second.any); layer != nullptr && layer->m_depth == depth;
       layer = layer->m_pNext) {
    if (layer->m_dynamic) return {true, layer};
  }
  return {};
}

LayerSearch RoomLayers_FirstDeeper(const CRoom* room, int depth) {
  const RoomLayerDepths& index = room->m_LayerDepths;
  if (index.descents != 0) return {};
  auto deeper = index.depths.upper_bound(depth);
  if (deeper == index.depths.begin()) return {true, room->m_pLayersFirst};
  const RoomLayerDepths::Depth& last = std::prev(deeper)->second;
  if (last.any == nullptr) return {};
  CLayer* layer = last.any;
  while (layer->m_pNext != nullptr && layer->m_pNext->m_depth <= depth) layer = layer->m_pNext;
  return {true, layer->m_pNext};
}
