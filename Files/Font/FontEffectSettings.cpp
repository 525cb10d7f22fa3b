// The font's SDF effect settings as scripts see them: a struct of 18 keys,
// read back in the order of the settings, set key by key with each value
// clamped to what the effect shaders can draw.
#include <cmath>
#include <cstdint>

#include "Files/Code/Conversions.h"
#include "Files/Code/ObjectAccessors.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RValue.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Font/Font.h"

namespace {

enum class Kind { Number, Colour, Flag };

// One setting: its key, the American spelling a colour key also answers to,
// and for numbers the range it is clamped to.
struct Setting {
  const char* key;
  const char* otherKey;
  Kind kind;
  float FontEffectParams::*number;
  uint32_t FontEffectParams::*colour;
  bool FontEffectParams::*flag;
  float low, high;
};

constexpr float kUnclamped = INFINITY;

constexpr Setting Number(const char* key, float FontEffectParams::*field, float low, float high) {
  return {key, nullptr, Kind::Number, field, nullptr, nullptr, low, high};
}
constexpr Setting Colour(const char* key, const char* otherKey, uint32_t FontEffectParams::*field) {
  return {key, otherKey, Kind::Colour, nullptr, field, nullptr, 0, 0};
}
constexpr Setting Flag(const char* key, bool FontEffectParams::*field) {
  return {key, nullptr, Kind::Flag, nullptr, nullptr, field, 0, 0};
}

using P = FontEffectParams;
constexpr Setting kSettings[] = {
    Number("thickness", &P::thickness, -32, 32),
    Colour("coreColour", "coreColor", &P::coreColour),
    Number("coreAlpha", &P::coreAlpha, 0, 1),
    Flag("glowEnable", &P::glowEnable),
    Number("glowStart", &P::glowStart, 0, 64),
    Number("glowEnd", &P::glowEnd, 0, 64),
    Colour("glowColour", "glowColor", &P::glowColour),
    Number("glowAlpha", &P::glowAlpha, 0, 1),
    Flag("outlineEnable", &P::outlineEnable),
    Number("outlineDistance", &P::outlineDistance, 0, 64),
    Colour("outlineColour", "outlineColor", &P::outlineColour),
    Number("outlineAlpha", &P::outlineAlpha, 0, 1),
    Flag("dropShadowEnable", &P::dropShadowEnable),
    Number("dropShadowSoftness", &P::dropShadowSoftness, 0, 64),
    Number("dropShadowOffsetX", &P::dropShadowOffsetX, -kUnclamped, kUnclamped),
    Number("dropShadowOffsetY", &P::dropShadowOffsetY, -kUnclamped, kUnclamped),
    Colour("dropShadowColour", "dropShadowColor", &P::dropShadowColour),
    Number("dropShadowAlpha", &P::dropShadowAlpha, 0, 1),
};

// fmax and fmin take the bound for NaN, so a NaN never reaches a shader.
float Clamped(double value, float low, float high) {
  return float(std::fmin(std::fmax(value, double(low)), double(high)));
}

}  // namespace

void CFontKZ::SetEffectParams(QJObjectBase* params) {
  if (params == nullptr) return;
  for (const Setting& setting : kSettings) {
    const RValue* value = GetObjectVar(params, setting.key);
    if (value == nullptr && setting.otherKey != nullptr) value = GetObjectVar(params, setting.otherKey);
    if (value == nullptr) continue;
    switch (setting.kind) {
      case Kind::Number:
        effectParams.*setting.number = Clamped(REAL_RValue_Ex(value), setting.low, setting.high);
        break;
      case Kind::Colour:
        effectParams.*setting.colour = uint32_t(INT64_RValue(value));
        break;
      case Kind::Flag:
        effectParams.*setting.flag = BOOL_RValue(value);
        break;
    }
  }
}

void CFontKZ::GetEffectParams(RValue& out) const {
  FREE_RValue(&out);
  RValue_SetUndefined(&out);
  JS_StandardBuiltInObjectConstructor(out, nullptr, nullptr, 0, nullptr);
  QJObjectBase* object = out.pObj;
  for (const Setting& setting : kSettings) {
    switch (setting.kind) {
      case Kind::Number:
        object->Add(setting.key, double(effectParams.*setting.number), MEMBER_DEFAULT);
        break;
      case Kind::Colour:
        object->Add(setting.key, double(effectParams.*setting.colour), MEMBER_DEFAULT);
        break;
      case Kind::Flag:
        object->Add(setting.key, effectParams.*setting.flag, MEMBER_DEFAULT);
        break;
    }
  }
}
