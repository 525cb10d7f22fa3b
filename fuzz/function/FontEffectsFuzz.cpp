// Structs of any members given to font_enable_effects: the effect settings
// are read member by member (either spelling of a colour key, values of every
// kind), clamped to what the effect shaders draw, and read back through
// font_get_info. A NaN or a value outside its range reaching the settings is a
// fault, as is anything the sanitizers see.
//
// Input: a byte for the switch, a byte giving the member count, then per
// member a byte choosing its key and an argument (BuiltinFuzzInput.h).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Font/Font.h"
#include "Files/Font/FontTable.h"
#include "Files/Function/Graphics/GraphicFunctions.h"
#include "Files/IO/LoadSave.h"
#include "fuzz/FuzzScratch.h"
#include "fuzz/function/BuiltinFuzzInput.h"

namespace {

const char* const kKeys[] = {
    "thickness",          "coreColour",        "coreColor",         "coreAlpha",
    "glowEnable",         "glowStart",         "glowEnd",           "glowColour",
    "glowColor",          "glowAlpha",         "outlineEnable",     "outlineDistance",
    "outlineColour",      "outlineColor",      "outlineAlpha",      "dropShadowEnable",
    "dropShadowSoftness", "dropShadowOffsetX", "dropShadowOffsetY", "dropShadowColour",
    "dropShadowColor",    "dropShadowAlpha",   "effectsEnabled",    "unknown"};

// A font of the system's DejaVu face (a dependency the install script
// brings), or -1 when it is missing.
int MakeFont() {
  g_fInhibitDefaultOutput = true;
  InitGraphicFunctions();
  Font_Init();
  std::atexit(FINALIZE_Font_Main);
  const std::string folder = MakeFuzzScratchFolder("fuzz_font_effects");
  std::error_code error;
  std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", folder + "/face.ttf",
                             std::filesystem::copy_options::overwrite_existing, error);
  if (error) return -1;
  LoadSave::SetBundleDirectory(folder);
  return Font_Add("face.ttf", 12, false, false, 32, 127);
}

bool Within(float value, float low, float high) { return value >= low && value <= high; }

void Check(const FontEffectParams& p) {
  const bool ok = Within(p.thickness, -32, 32) && Within(p.coreAlpha, 0, 1) && Within(p.glowStart, 0, 64) &&
                  Within(p.glowEnd, 0, 64) && Within(p.glowAlpha, 0, 1) && Within(p.outlineDistance, 0, 64) &&
                  Within(p.outlineAlpha, 0, 1) && Within(p.dropShadowSoftness, 0, 64) &&
                  !std::isnan(p.dropShadowOffsetX) && !std::isnan(p.dropShadowOffsetY) &&
                  Within(p.dropShadowAlpha, 0, 1);
  if (!ok) std::abort();
}

// Script errors are answers.
void Call(const char* name, std::vector<QJRValue> arguments) {
  std::vector<RValue*> pointers;
  for (QJRValue& argument : arguments) pointers.push_back(&argument);
  QJRValue result;
  try {
    QJKZL_CallLegacyFunction(nullptr, nullptr, result, int(pointers.size()), Function_FindBuiltin(name),
                             pointers.data());
  } catch (const QJKZLException&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int font = MakeFont();
  if (font < 0) return 0;
  EnsureTestObjectContainer();
  Input input(data, size);
  {
    const bool on = input.Byte() % 2 == 0;
    QJRValue settings;
    JS_StandardBuiltInObjectConstructor(settings, nullptr, nullptr, 0, nullptr);
    const int members = input.Byte() % 12;
    for (int i = 0; i < members; ++i) {
      const char* key = kKeys[input.Byte() % std::size(kKeys)];
      settings.pObj->Add(key, Argument(input, 0), MEMBER_DEFAULT);
    }
    Call("font_enable_effects", {QJRValue(font), QJRValue(on), settings});
    Check(Font_Data(font)->effectParams);
    Call("font_get_info", {QJRValue(font)});
  }
  NurseryReset();
  SweepUnreachableForTest();
  return 0;
}
