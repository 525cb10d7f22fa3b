// scr_draws_com_texture_size: the 1k and 2k variants of a sprite. A variant
// pair is [1k sprite, 2k sprite] (-1 for a missing one), indexed by the
// global ram_texture_size; an instance showing the 1k variant carries twice
// the scale, so both sizes look the same on screen.
#include <iterator>
#include <string>
#include <string_view>

#include "Files/Code/GameCodeApi.h"
#include "Files/Variable/GlobalVariables.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/presentation/SpriteVariants.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

// Resolves a sprite to its pair of size variants by asset name, keeps the pair on the instance,
// and swaps sprite and scale when the global size changes. texture_size_init must come first: it
// stores the pair and the size applied, and texture_size_update compares that record with the
// global, so it does its work once per change. texture_size_set_sprite replaces just the pair and
// the sprite. Sprite elements of a layer take a separate path, which works from the name of the
// sprite they show and stores no pair. The look-up and scaling helpers in game_code also serve the
// battle sets.
QJBuiltin s_tsAssetGetIndex("asset_get_index");
QJBuiltin s_tsLayerGetAllElements("layer_get_all_elements");
QJBuiltin s_tsLayerSpriteGetSprite("layer_sprite_get_sprite");
QJBuiltin s_tsLayerSpriteChange("layer_sprite_change");
QJBuiltin s_tsLayerSpriteGetXscale("layer_sprite_get_xscale");
QJBuiltin s_tsLayerSpriteGetYscale("layer_sprite_get_yscale");
QJBuiltin s_tsLayerSpriteXscale("layer_sprite_xscale");
QJBuiltin s_tsLayerSpriteYscale("layer_sprite_yscale");
QJBuiltin s_tsSpriteGetName("sprite_get_name");

// Written by texture_size_init and texture_size_set_sprite, then read by texture_size_update,
// which can index it without another look-up by name.
QJMemberName s_tsPair("texture_size_sprite_index");

// The variant of the current size in a pair, by asset_get_index of name +
// suffix; -1 when no asset has the name.
QJRValue AssetIndex(CInstance* self, CInstance* other, const QJRValue& name, const char* suffix) {
  // The runtime's own addition does the join, so a name that is not text fails with the runtime's
  // error; VariantPair counts on that.
  QJRValue full = name + QJRValue(suffix);
  return Call(s_tsAssetGetIndex, self, other, {&full});
}

// [oneK, twoK] as a new array.
QJRValue PairOf(const QJRValue& oneK, const QJRValue& twoK) {
  QJRValue pair = QJNewArray(2);
  QJArraySet(pair, 0, oneK);
  QJArraySet(pair, 1, twoK);
  return pair;
}

// Re-points one sprite element of a layer to the variant of the size and
// rescales it: halved for 2k, doubled for 1k.
void RepointElement(CInstance* self, CInstance* other, QJRValue& element, bool twoK) {
  QJRValue sprite = Call(s_tsLayerSpriteGetSprite, self, other, {&element});
  const QJRValue name = Call(s_tsSpriteGetName, self, other, {&sprite});
  // The sprite now showing gives the base: with "tree_2k" on the element and the 1k size wanted,
  // the suffix is cut to leave "tree" and "tree_1k" is looked up. Only the lower-case suffixes are
  // tried here.
  const QJRValue base = StringValue(WithoutSizeSuffix(Text(self, other, name)));
  QJRValue variant = AssetIndex(self, other, base, twoK ? "_2k" : "_1k");
  Call(s_tsLayerSpriteChange, self, other, {&element, &variant});
  QJRValue xscale = Call(s_tsLayerSpriteGetXscale, self, other, {&element});
  // Relative to the element's present scale: 0.5 becomes 1 for 1k, and 1 goes back to 0.5 for 2k.
  // A second run for the same size would compound, so each run has to match a real change of size.
  xscale = twoK ? xscale / QJRValue(2.0) : xscale * QJRValue(2.0);
  Call(s_tsLayerSpriteXscale, self, other, {&element, &xscale});
  QJRValue yscale = Call(s_tsLayerSpriteGetYscale, self, other, {&element});
  yscale = twoK ? yscale / QJRValue(2.0) : yscale * QJRValue(2.0);
  Call(s_tsLayerSpriteYscale, self, other, {&element, &yscale});
}

struct TextureSizeDeclaration {
  QJMemberName name;
  PFUNC_QJC function;
};
// A new script function needs a row here, since the file-level script binds just what this table
// holds.
TextureSizeDeclaration s_textureSizeFunctions[] = {
    {QJMemberName("texture_size_get_sprites"), kzl_Script_texture_size_get_sprites},
    {QJMemberName("texture_size_init"), kzl_Script_texture_size_init},
    {QJMemberName("texture_size_set_sprite"), kzl_Script_texture_size_set_sprite},
    {QJMemberName("texture_size_update"), kzl_Script_texture_size_update},
    {QJMemberName("texture_size_layer_assets_controller"), kzl_Script_texture_size_layer_assets_controller},
};

}  // namespace

namespace game_code {

// Read afresh at each call, so a changed setting is seen at once. 0 picks the 1k entry of a pair,
// 1 the 2k entry.
QJRValue TextureSizeIndex() { return QJMemberGet(g_pGlobal, SpriteVariantNames::RamTextureSize().Id()); }

QJRValue VariantPair(CInstance* self, CInstance* other, const RValue& sprite) {
  // An array is taken for a finished pair and returned unchecked, so a caller can resolve a sprite
  // once and pass the pair on with no further look-ups.
  if (sprite.Kind() == VALUE_ARRAY) return QJRValue(sprite);
  const QJRValue name = SpriteName(self, other, sprite);
  if (name.Kind() == VALUE_STRING) {
    const char* text = RValue_StringText(&name);
    return VariantPairOfText(self, other, text != nullptr ? text : "");
  }
  // A value that names no sprite stays as it is and fails at the join, with
  // the runtime's error for adding text to it.
  const QJRValue oneK = AssetIndex(self, other, name, "_1k");  // the error names "_1k"
  return PairOf(oneK, AssetIndex(self, other, name, "_2k"));
}

QJRValue VariantPairOfText(CInstance* self, CInstance* other, std::string_view text) {
  // The names are joined here, each made a script string once for the
  // look-up: this runs for every battle sprite set, up to twelve look-ups a
  // set, most of them misses.
  std::string full(WithoutSizeSuffix(text));
  const size_t base = full.size();
  const auto find = [&](const char* suffix) {
    // Cuts the buffer back to the base before each try: "tree_1k" shrinks to "tree" before "_2k"
    // goes on.
    full.resize(base);
    full += suffix;
    QJRValue name(full.c_str());
    return Call(s_tsAssetGetIndex, self, other, {&name});
  };
  QJRValue oneK = find("_1k");
  QJRValue twoK = find("_2k");
  // The capital spelling is tried only after a miss, so the lower-case asset wins when both exist,
  // and a size found under neither stays -1. A pair costs two look-ups at best and four at worst.
  if (Equal(oneK, QJRValue(-1.0))) oneK = find("_1K");
  if (Equal(twoK, QJRValue(-1.0))) twoK = find("_2K");
  return PairOf(oneK, twoK);
}

// Multiplies the present scale instead of setting it, so a mirrored instance stays mirrored: -1
// becomes -2 for 1k and returns to -1 for 2k. Nothing here can tell whether the factor was already
// applied; callers must call it once per change, which they judge by the recorded size.
void ScaleForSize(CInstance* self, bool oneK) {
  QJObjectBase* instance = AsObject(self);
  const QJRValue factor(2.0);
  for (QJMemberName* scale : {&SpriteVariantNames::ImageXscale(), &SpriteVariantNames::ImageYscale()}) {
    const QJRValue now = QJMemberGet(instance, scale->Id());
    QJMemberSet(instance, scale->Id(), oneK ? now * factor : now / factor);
  }
}

void SetSpriteKeepingFrame(CInstance* self, const RValue& sprite) {
  QJObjectBase* instance = AsObject(self);
  // Read before the sprite is assigned and written back after, so the same frame number holds
  // whatever the assignment does to it.
  const QJRValue frame = QJMemberGet(instance, SpriteVariantNames::ImageIndex().Id());
  QJMemberSet(instance, SpriteVariantNames::SpriteIndex().Id(), sprite);
  QJMemberSet(instance, SpriteVariantNames::ImageIndex().Id(), frame);
}

}  // namespace game_code

RValue& kzl_Script_texture_size_get_sprites(CInstance* self, CInstance* other, RValue& result, int argc,
                                            RValue** args) {
  QJStackFrame frame("kzl_Script_texture_size_get_sprites", 1);
  return Return(result, VariantPair(self, other, QJArgument(argc, args, 0)));
}

RValue& kzl_Script_texture_size_init(CInstance* self, CInstance* other, RValue& result, int argc,
                                     RValue** args) {
  QJStackFrame frame("kzl_Script_texture_size_init", 1);
  const QJRValue sprite = ArgumentOr(argc, args, 0, QJRValue(-1.0));
  QJObjectBase* instance = AsObject(self);
  QJRValue pair;
  // An array serves as the pair itself. A missing argument arrives as -1 and means the sprite the
  // instance already shows. A string skips the existence test and is resolved by name.
  if (sprite.Kind() == VALUE_ARRAY) {
    pair = sprite;
  } else if (sprite.Kind() != VALUE_STRING && !SpriteExists(self, other, sprite) &&
             Equal(sprite, QJRValue(-1.0))) {
    frame.Line(3);
    pair = VariantPair(self, other, QJMemberGet(instance, SpriteVariantNames::SpriteIndex().Id()));
  } else {
    frame.Line(4);
    pair = VariantPair(self, other, sprite);
  }
  QJMemberSet(instance, s_tsPair.Id(), pair);
  const QJRValue size = TextureSizeIndex();
  frame.Line(5);
  QJMemberSet(instance, SpriteVariantNames::SpriteIndex().Id(), QJRValue(pair[size.asInt32()]));
  QJMemberSet(instance, SpriteVariantNames::TextureSizeAtual().Id(), size);
  // The instance is taken to start at its 2k scale, so only size 0 needs a change, from 1 to 2 for
  // example. A second init at size 0 would double it again.
  if (Equal(size, QJRValue(0.0))) ScaleForSize(self, true);
  return ReturnUndefined(result);
}

RValue& kzl_Script_texture_size_set_sprite(CInstance* self, CInstance* other, RValue& result, int argc,
                                           RValue** args) {
  QJStackFrame frame("kzl_Script_texture_size_set_sprite", 1);
  QJObjectBase* instance = AsObject(self);
  const QJRValue pair = VariantPair(self, other, QJArgument(argc, args, 0));
  QJMemberSet(instance, s_tsPair.Id(), pair);
  frame.Line(2);
  // Scale and recorded size are left alone: if the global size has changed since the last update,
  // texture_size_update still sees the difference and rescales.
  QJMemberSet(instance, SpriteVariantNames::SpriteIndex().Id(), QJRValue(pair[TextureSizeIndex().asInt32()]));
  return Return(result, pair);
}

RValue& kzl_Script_texture_size_update(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_texture_size_update", 1);
  QJObjectBase* instance = AsObject(self);
  const QJRValue size = TextureSizeIndex();
  // With the size unchanged the call must end here, as going on would double or halve the scale
  // once more.
  if (Equal(QJMemberGet(instance, SpriteVariantNames::TextureSizeAtual().Id()), size))
    return ReturnUndefined(result);
  frame.Line(2);
  QJMemberSet(instance, SpriteVariantNames::TextureSizeAtual().Id(), size);
  const QJRValue pair = QJMemberGet(instance, s_tsPair.Id());
  SetSpriteKeepingFrame(self, pair[size.asInt32()]);
  ScaleForSize(self, Equal(size, QJRValue(0.0)));
  return ReturnUndefined(result);
}

RValue& kzl_Script_texture_size_layer_assets_controller(CInstance* self, CInstance* other, RValue& result,
                                                        int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_texture_size_layer_assets_controller", 1);
  QJRValue layer(QJArgument(argc, args, 0));
  const QJRValue elements = Call(s_tsLayerGetAllElements, self, other, {&layer});
  const int count = Length(elements);
  const QJRValue size = TextureSizeIndex();
  QJMemberSet(AsObject(self), SpriteVariantNames::TextureSizeAtual().Id(), size);
  // Just 1 counts as 2k; any other size takes the 1k branch and doubles the elements.
  const bool twoK = Equal(size, QJRValue(1.0));
  frame.Line(3);
  for (int i = 0; i < count; ++i) {
    QJRValue element(elements[i]);
    RepointElement(self, other, element, twoK);
  }
  return ReturnUndefined(result);
}

RValue& kzl_GlobalScript_scr_draws_com_texture_size(CInstance* self, CInstance*, RValue& result, int,
                                                    RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_draws_com_texture_size", 1);
  for (TextureSizeDeclaration& declaration : s_textureSizeFunctions)
    BindGlobalFunction(self, declaration.name, declaration.function);
  return result;
}
