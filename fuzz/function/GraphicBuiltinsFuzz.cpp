// Calls every draw_* built-in of the graphics group, the info queries,
// sprite_get_uvs and sprite_get_texture through the registry with 0 to 16
// arguments of every kind (sprite and font references, pointers nobody
// handed out, arrays, texts, numbers) on the null back end, over one empty
// sprite. Script errors are expected answers; anything the sanitizers see
// is a fault.
//
// Input: a byte choosing the built-in, a byte giving the argument count, then
// per argument a kind byte and its payload.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RefTypes.h"
#include "Files/Function/Graphics/GraphicFunctions.h"
#include "Files/Sprite/SpriteTable.h"
#include "fuzz/function/BuiltinFuzzInput.h"

namespace {

constexpr int kMaxArguments = 16;

QJRValue GraphicArgument(Input& input) {
  QJRValue value;
  switch (input.Byte() % 4) {
    case 0:
      value.kind = VALUE_REF;
      value.v64 = MakeRefPayload(REFTYPE_SPRITE, static_cast<int8_t>(input.Byte() % 4) - 1);
      return value;
    case 1:
      value.kind = VALUE_REF;
      value.v64 = MakeRefPayload(REFTYPE_FONT, static_cast<int8_t>(input.Byte() % 4) - 1);
      return value;
    case 2:
      // A pointer nobody handed out: never read as a page entry.
      RValue_SetPtr(&value, reinterpret_cast<void*>(uintptr_t(0x1000) + input.Byte()));
      return value;
    default:
      return Argument(input, 0);
  }
}

bool Wanted(const std::string& name) {
  const auto endsWith = [&](const char* tail) {
    const std::string t(tail);
    return name.size() >= t.size() && name.compare(name.size() - t.size(), t.size(), t) == 0;
  };
  return name.rfind("draw_", 0) == 0 || endsWith("_get_info") || name == "sprite_get_uvs" ||
         name == "sprite_get_texture";
}

std::vector<int> Targets() {
  InitGraphicFunctions();
  Sprite_Init();
  Sprite_AddEmpty();
  // Freed before exit, or the leak check counts the sprite.
  std::atexit(FINALIZE_Sprite_Main);
  std::vector<int> targets;
  for (int i = 0; i < the_numb; ++i)
    if (Wanted(the_functions[i].f_name)) targets.push_back(i);
  return targets;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<int> targets = Targets();
  CallBuiltinWithInput(targets, data, size, GraphicArgument, kMaxArguments);
  return 0;
}
