// The sprite-variant builders over arbitrary values (texts with or without
// size and period suffixes, numbers, arrays, undefined): texture_size_get_sprites
// answers the array it was given or a new pair, sprite_peleja_create a set
// of two pairs, or each raises a script error; nothing else.
#include <cstdlib>

#include "Files/Runner/Startup.h"
#include "Files/Variable/GlobalVariables.h"
#include "fuzz/function/BuiltinFuzzInput.h"
#include "game/code/presentation/Presentation.h"

namespace {

bool Setup() {
  EnsureTestObjectContainer();
  InitKZLFunctions();
  Variable_CreateGlobalObject(nullptr);
  return true;
}

bool IsPair(const RValue& value) {
  if (value.Kind() != VALUE_ARRAY || value.pRefArray->m_length != 2) return false;
  for (int i = 0; i < 2; ++i) {
    const RValue& slot = value.pRefArray->m_Array[i];
    if (slot.Kind() != VALUE_REAL && slot.Kind() != VALUE_INT32 && slot.Kind() != VALUE_INT64 &&
        slot.Kind() != VALUE_REF)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  if (!ready) return 0;
  {
    Input input(data, size);
    QJRValue sprite = Argument(input, 0);
    RValue* args[] = {&sprite};
    try {
      QJRValue pair;
      kzl_Script_texture_size_get_sprites(nullptr, nullptr, pair, 1, args);
      const bool same =
          sprite.Kind() == VALUE_ARRAY && pair.Kind() == VALUE_ARRAY && pair.pRefArray == sprite.pRefArray;
      if (!same && !IsPair(pair)) std::abort();
    } catch (const QJKZLException&) {
    }
    try {
      QJRValue set;
      kzl_Script_sprite_peleja_create(nullptr, nullptr, set, 1, args);
      if (set.Kind() != VALUE_ARRAY || set.pRefArray->m_length != 2) std::abort();
      for (int i = 0; i < 2; ++i)
        if (!IsPair(set.pRefArray->m_Array[i])) std::abort();
    } catch (const QJKZLException&) {
    }
  }
  SweepUnreachableForTest();
  return 0;
}
