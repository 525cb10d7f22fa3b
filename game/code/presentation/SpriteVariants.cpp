// Helpers of the sprite-variant scripts (no script of the game): see
// SpriteVariants.h. VariantPair and the instance changes are in
// ScrDrawsComTextureSize.cpp beside the script they serve.
#include "game/code/presentation/SpriteVariants.h"

#include <string_view>

#include "Files/Variable/GlobalVariables.h"
#include "game/code/system/CodeValues.h"

namespace game_code {

namespace {

QJBuiltin s_svSpriteExists("sprite_exists");
QJBuiltin s_svSpriteGetName("sprite_get_name");
QJMemberName s_svPeriodNow("linha_do_tempo_get_periodo_do_dia_agora");

}  // namespace

// The local static is built on the first call and the same object is handed out afterwards, so a
// caller does not depend on the order in which source files initialise their own statics. The
// accessors below work the same way.
QJMemberName& SpriteVariantNames::RamTextureSize() {
  static QJMemberName name("ram_texture_size");
  return name;
}
QJMemberName& SpriteVariantNames::TextureSizeAtual() {
  static QJMemberName name("texture_size_atual");
  return name;
}
QJMemberName& SpriteVariantNames::SpriteIndex() {
  static QJMemberName name("sprite_index");
  return name;
}
QJMemberName& SpriteVariantNames::ImageIndex() {
  static QJMemberName name("image_index");
  return name;
}
QJMemberName& SpriteVariantNames::ImageXscale() {
  static QJMemberName name("image_xscale");
  return name;
}
QJMemberName& SpriteVariantNames::ImageYscale() {
  static QJMemberName name("image_yscale");
  return name;
}

bool SpriteExists(CInstance* self, CInstance* other, const RValue& value) {
  switch (value.Kind()) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF: {
      // Call takes pointers to non-const values, so the const argument is copied first.
      QJRValue sprite(value);
      return Call(s_svSpriteExists, self, other, {&sprite}).asBool();
    }
    default:
      return false;
  }
}

QJRValue SpriteName(CInstance* self, CInstance* other, const RValue& value) {
  // A number that names no sprite comes back as that number, so the result is not sure to be text.
  if (value.Kind() == VALUE_STRING || !SpriteExists(self, other, value)) return QJRValue(value);
  QJRValue sprite(value);
  return Call(s_svSpriteGetName, self, other, {&sprite});
}

QJRValue PeriodNow(CInstance* self, CInstance* other) {
  // Looked up on each call, so the timeline must have bound the global before the first one, and a
  // later rebinding takes effect.
  QJRValue method = QJMemberGet(g_pGlobal, s_svPeriodNow.Id());
  QJRValue period;
  QJKZL_CallMethod(self, other, period, 0, &method, nullptr);
  return period;
}

int PeriodIndex(const RValue& period) {
  // The match is exact: "Noite" gives 1, while "noite", "Dia", a null text or a value that is no
  // string gives 0.
  const char* text = period.Kind() == VALUE_STRING ? RValue_StringText(&period) : nullptr;
  return text != nullptr && std::string_view(text) == "Noite" ? 1 : 0;
}

}  // namespace game_code
