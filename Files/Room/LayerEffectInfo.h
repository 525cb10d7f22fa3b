// The effect a layer was given in the room editor: the effect's type name
// and its parameters by name, each with its values. Layers keep it so that
// the effects module can make the effect when the room runs; copies are deep.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Runtime parameter types.
enum : int32_t { kEffectParamFloat = 1, kEffectParamString = 4 };

struct LayerEffectParam {
  std::string name;
  int32_t type = kEffectParamFloat;
  std::vector<float> floats;         // float parameters: one per value, four per colour
  std::vector<std::string> strings;  // string parameters (samplers)
};

struct CLayerEffectInfo {
  std::string effectType;
  std::vector<LayerEffectParam> params;
  // Whether the effect draws only its own layer; effect layers apply to
  // everything below them and clear it.
  bool affectsSingleLayerOnly = false;
};

// The runtime type of a file parameter type (0 float and 1 colour give
// kEffectParamFloat, 2 sampler gives kEffectParamString). With both
// pointers given, also the storage of one file value: 4 bytes once for a
// float, 4 bytes four times for a colour, one 8-byte text pointer for a
// sampler. Unknown types give kEffectParamFloat with one 4-byte value.
int32_t ConvertFileEffectParamType(int32_t fileType, int32_t* valueSize, int32_t* valueCount);
