// Lighting for the built-in shaders: the switch, the ambient colour and eight
// lights, each directional or point. The renderer keeps its own copy, which
// its shaders read; the script copy here is what draw_light_get answers.
#include <cmath>
#include <cstdint>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/3D/ThreeDHandlers.h"
#include "Files/Function/Common/ArrayResults.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Graphics/RenderStateSetters.h"
#include "Files/OpenGL/GLStates.h"

namespace {

// Keeps the script's record of the lighting and passes each change on to the renderer. The setters
// validate the slot and read their arguments first, then update the record and call the renderer
// with the same values. The getters answer from the record alone and never ask the renderer.
// Lights_Reset restores only the record, so renderer state has to be reset separately.
constexpr int kLights = 8;
constexpr float kByteUnit = 0.003921569f;  // 1/255
constexpr uint32_t kOpaque = 0xFF000000u;
constexpr uint32_t kStartAmbient = 0xFF000000u;  // black, alpha byte 255
constexpr const char* kIndexError = "Light index out of range - must be between 0 and 7 (inclusive)";

struct ScriptLight {
  float direction[4];  // negated unit direction and w 1; zeros for a point light
  float point[4];      // position and range as given; zeros for a directional light
  float colour[4];
  // Held as 1 or 0 and written only by F_D3DLightEnable and the reset, so defining a light again
  // leaves it on or off as it was.
  float enable;
  int32_t type;  // 0 directional, 1 point
};

ScriptLight g_Lights[kLights];
bool g_LightingEnabled = false;
uint32_t g_AmbientColour = kStartAmbient;

// Red is the lowest byte: 0x00FF8040 gives red 64/255 = 0.251, green 128/255 = 0.502 and blue 1.
// The top byte is dropped and alpha is fixed at 1.
void ColourFloats(uint32_t colour, float out[4]) {
  out[0] = float(colour & 0xFF) * kByteUnit;
  out[1] = float((colour >> 8) & 0xFF) * kByteUnit;
  out[2] = float((colour >> 16) & 0xFF) * kByteUnit;
  out[3] = 1.0f;
}

// Back from the floats: every byte survives the trip through 1/255.
uint32_t ColourWord(const float colour[4]) {
  const uint32_t red = uint32_t(int64_t(colour[0] * 255.0f)) & 0xFF;
  const uint32_t green = uint32_t(int64_t(colour[1] * 255.0f)) & 0xFF;
  const uint32_t blue = uint32_t(int64_t(colour[2] * 255.0f)) & 0xFF;
  // No mask is needed, because the shift by 24 pushes out anything above the low byte. A defined
  // light has alpha 255 here, while one still zeroed by the reset gives the word 0.
  const uint32_t alpha = uint32_t(int64_t(colour[3] * 255.0f));
  return red + (green << 8) + (blue << 16) + (alpha << 24);
}

// The slot of argument 0, or -1 after the range error.
int ReadSlot(RValue* arguments) {
  // The cast lets one comparison cover both ends: -1 becomes 4294967295 and fails like 8 does.
  const uint32_t slot = uint32_t(QJGetInt32(arguments, 0));
  if (slot >= uint32_t(kLights)) {
    QJError("%s", kIndexError);
    return -1;
  }
  return int(slot);
}

}  // namespace

void Lights_Reset() {
  // Zeroing makes each light a disabled directional one with a black, fully transparent colour
  // word.
  for (ScriptLight& light : g_Lights) light = ScriptLight{};
  g_LightingEnabled = false;
  g_AmbientColour = kStartAmbient;
}

void F_D3DSetLighting(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  g_LightingEnabled = QJGetBool(arguments, 0);
  GR_D3D_Set_Lighting(g_LightingEnabled);
}

void F_D3DGetLighting(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, g_LightingEnabled ? 1.0 : 0.0);
}

void F_D3DLightSetAmbient(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  g_AmbientColour = uint32_t(QJGetInt32(arguments, 0));
  GR_3D_Set_Ambient(g_AmbientColour);
}

void F_D3DLightGetAmbient(RValue& result, CInstance*, CInstance*, int, RValue*) {
  // The word is unsigned, so the starting value reads as 4278190080, and an ambient set as -1
  // comes back as 4294967295.
  SetRealResult(result, double(g_AmbientColour));
}

void F_D3DLightDefineDirection(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<5> arguments(count, given);
  const int slot = ReadSlot(arguments);
  if (slot < 0) return;
  const float dx = QJGetFloat(arguments, 1), dy = QJGetFloat(arguments, 2), dz = QJGetFloat(arguments, 3);
  // Scales the direction to length 1: (0, 0, 2) has length 2, so the scale is 0.5 and the result
  // (0, 0, 1).
  const float scale = 1.0f / std::sqrt(dx * dx + dy * dy + dz * dz);
  const float nx = dx * scale, ny = dy * scale, nz = dz * scale;
  // Read before the record is touched, so an unreadable colour leaves the old light whole.
  const uint32_t colour = uint32_t(QJGetInt32(arguments, 4));
  ScriptLight& light = g_Lights[slot];
  // The record holds the vector pointing back towards the light, while the renderer call below
  // gets the direction as travelled. F_D3DLightGet negates it again.
  light.direction[0] = -nx;
  light.direction[1] = -ny;
  light.direction[2] = -nz;
  light.direction[3] = 1.0f;
  for (float& value : light.point) value = 0.0f;
  ColourFloats(colour, light.colour);
  light.type = 0;
  GR_3D_Light_Define_Direction(slot, nx, ny, nz, colour | kOpaque);
}

void F_D3DLightDefinePoint(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<6> arguments(count, given);
  const int slot = ReadSlot(arguments);
  if (slot < 0) return;
  const float x = QJGetFloat(arguments, 1), y = QJGetFloat(arguments, 2), z = QJGetFloat(arguments, 3);
  const float range = QJGetFloat(arguments, 4);
  const uint32_t colour = uint32_t(QJGetInt32(arguments, 5));
  ScriptLight& light = g_Lights[slot];
  // Clears what an earlier directional definition left, so only the half named by type holds data.
  for (float& value : light.direction) value = 0.0f;
  light.point[0] = x;
  light.point[1] = y;
  light.point[2] = z;
  light.point[3] = range;
  ColourFloats(colour, light.colour);
  light.type = 1;
  // The renderer gets the colour with its alpha byte forced to 255, matching the alpha of 1 that
  // ColourFloats stored.
  GR_3D_Light_Define_Point(slot, x, y, z, range, colour | kOpaque);
}

void F_D3DLightEnable(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  const int slot = ReadSlot(arguments);
  if (slot < 0) return;
  const bool on = QJGetBool(arguments, 1);
  g_Lights[slot].enable = on ? 1.0f : 0.0f;
  GR_3D_Light_Enable(slot, on);
}

void F_D3DLightGet(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  if (count != 1) {
    QJError("draw_light_get() - wrong number of arguments - should take light index");
    return;
  }
  const uint32_t slot = uint32_t(QJGetInt32(arguments, 0));
  if (slot >= uint32_t(kLights)) {
    QJError("draw_light_get() - light index out of range");
    return;
  }
  const ScriptLight& light = g_Lights[slot];
  double values[7] = {light.enable, double(light.type), 0, 0, 0, 0, double(ColourWord(light.colour))};
  for (int i = 0; i < 4; ++i) {
    // Elements 2 to 5 depend on the type. An enabled point light at (10, 20, 30) with range 100
    // gives 1, 1, 10, 20, 30, 100 and the colour; a directional one gives its unit direction and
    // then 1.
    values[2 + i] = light.type == 1 ? light.point[i] : (i < 3 ? -light.direction[i] : 1.0f);
  }
  RefDynamicArrayOfRValue* array = NewResultArray(result);
  SizeResultArray(array, 7);
  for (int i = 0; i < 7; ++i) RValue_SetReal(&array->m_Array[i], values[i]);
}
