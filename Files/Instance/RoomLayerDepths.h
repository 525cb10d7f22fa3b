// What a room keeps about its layers' depths so the layer manager finds a
// depth's dynamic layer, and a new layer's place, without walking the list.
#pragma once

#include <map>

class CLayer;

struct RoomLayerDepths {
  struct Depth {
    int layers = 0;
    int dynamic = 0;
    CLayer* any = nullptr;  // one layer of the depth; null when none was at hand
  };
  std::map<int, Depth> depths;
  // Neighbouring pairs whose depth goes down from front to back: 0 means the
  // list is in depth order, and only then is the map used.
  int descents = 0;
};
