// What the layer manager asks of modules that are not built yet: the run-time
// side of elements (sequence instances, particle systems, legacy tile slabs),
// a tileset's animation timing and a sprite's embedded sequence. Each is a
// function the owning module installs; with none installed an element has no
// run-time side, a tilemap does not animate and no sprite has a sequence.
#pragma once

#include <cstdint>

class CLayerElementBase;
class CLayerSpriteElement;
class CLayer;
class CRoom;
class CSprite;

// Element kinds 0 to 9 (eLayerElementType_*).
constexpr int kLayerElementKindCount = 10;

// The run-time side of one element kind that another module owns.
struct ElementRuntimeSeam {
  void (*build)(CRoom* room, CLayer* layer, CLayerElementBase* element) = nullptr;
  void (*clean)(CRoom* room, CLayer* layer, CLayerElementBase* element) = nullptr;
};

struct LayerSeams {
  // The run-time side of sequence and particle-system elements, by kind
  // (the layer manager builds the other kinds itself). A sequence element
  // stays unbuilt until its module marks it built.
  ElementRuntimeSeam elementRuntime[kLayerElementKindCount];
  // False when the tileset does not exist; else its frame time in
  // microseconds and its number of animation frames.
  bool (*tilesetAnimation)(int tileset, int64_t* frameTimeUs, int* frames) = nullptr;
  // Advances a sprite element whose sprite carries a sequence; false when
  // the sprite has none (the element then animates by frames).
  bool (*advanceSpriteSequence)(CLayerSpriteElement* element, CSprite* sprite, float scale) = nullptr;
};

// Null restores the defaults.
void Layer_SetSeams(const LayerSeams* seams);
const LayerSeams& Layer_Seams();
