// scr_draws_peleja: battle sprite sets. A set is [day pair, night pair] of
// variant pairs (see scr_draws_com_texture_size); the night pair shows only
// in the period "Noite". A sprite without period variants gives its plain
// pair twice. Instances owning a set follow the period and the texture size;
// drawing instances draw any set or pair with draw_sprite_peleja.
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/presentation/SpriteVariants.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

// Builds the day and night variants of a sprite from its name, picks one by period and texture
// size, and keeps that choice current on instances or at draw time. Owning instances go through
// sprite_peleja_init first, which stores the set with the period and size applied;
// sprite_peleja_update compares those records with the present values and touches the sprite only
// on a difference. Drawing instances start with draw_sprite_peleja_init and pass a set or pair at
// each draw. Their scale lives in members of its own, apart from the image scale.
QJBuiltin s_pelejaDrawSpriteExt("draw_sprite_ext");

QJMemberName s_pelejaSet("sprite_peleja");
// The period last applied, kept as the value PeriodNow gives, so a change shows up in a plain
// comparison.
QJMemberName s_pelejaTurno("sprite_peleja_turno_atual");
// Absolute factors, 2 at size 0 and 1 otherwise, which draw_sprite_peleja uses in place of the
// instance's image scale.
QJMemberName s_pelejaDrawXscale("draw_xscale");
QJMemberName s_pelejaDrawYscale("draw_yscale");

constexpr double kPelejaWhite = 16777215;

// The name cut to its base: at most one size suffix, then "_dia", then
// "_noite", each only at the very end.
std::string PelejaBaseName(std::string_view name) {
  // The order decides what is cut: "tree_noite_2k" loses "_2k" and then "_noite", leaving "tree",
  // while "tree_dia_noite" keeps its "_dia", because that test has already passed when "_noite"
  // comes off.
  name = WithoutSizeSuffix(name);
  if (name.ends_with("_dia")) name.remove_suffix(4);
  if (name.ends_with("_noite")) name.remove_suffix(6);
  return std::string(name);
}

// Both sizes must be missing: [12, -1] still counts as a variant.
bool NoVariant(const QJRValue& pair) {
  return Equal(pair[0], QJRValue(-1.0)) && Equal(pair[1], QJRValue(-1.0));
}

// The sprite of the set for the period and the texture size.
QJRValue ChosenSprite(const QJRValue& set, int period, const QJRValue& size) {
  // Period first, then size: in [[10, 11], [20, 21]], period 1 picks [20, 21] and size 0 then
  // gives 20.
  const QJRValue pair(set[period]);
  return QJRValue(pair[size.asInt32()]);
}

QJRValue BuildSet(CInstance* self, CInstance* other, const RValue& sprite) {
  const QJRValue name = SpriteName(self, other, sprite);
  QJRValue day, night;
  std::string base;
  if (name.Kind() == VALUE_STRING) {
    // Joined as text: no script string is made for the base or the joins.
    const char* text = RValue_StringText(&name);
    base = PelejaBaseName(text != nullptr ? text : "");
    day = VariantPairOfText(self, other, base + "_dia");
    night = VariantPairOfText(self, other, base + "_noite");
  } else {
    // A base that is no text raises the runtime's error for the join.
    day = VariantPair(self, other, name + QJRValue("_dia"));
    night = VariantPair(self, other, name + QJRValue("_noite"));
  }
  QJRValue set = QJNewArray(2);
  // The plain name is looked up only when neither period has a sprite in either size, which spares
  // those look-ups for the rest. With a day pair [10, 11] and no night sprite, the set is [[10,
  // 11], [-1, -1]].
  if (NoVariant(day) && NoVariant(night)) {
    const QJRValue plain =
        name.Kind() == VALUE_STRING ? VariantPairOfText(self, other, base) : VariantPair(self, other, name);
    QJArraySet(set, 0, plain);
    QJArraySet(set, 1, plain);
  } else {
    QJArraySet(set, 0, day);
    QJArraySet(set, 1, night);
  }
  return set;
}

struct PelejaDeclaration {
  QJMemberName name;
  PFUNC_QJC function;
};
// The names scripts call these functions by; the file-level script at the end binds them row by
// row.
PelejaDeclaration s_pelejaFunctions[] = {
    {QJMemberName("sprite_peleja_create"), kzl_Script_sprite_peleja_create},
    {QJMemberName("sprite_peleja_init"), kzl_Script_sprite_peleja_init},
    {QJMemberName("sprite_peleja_set_sprite"), kzl_Script_sprite_peleja_set_sprite},
    {QJMemberName("sprite_peleja_update"), kzl_Script_sprite_peleja_update},
    {QJMemberName("draw_sprite_peleja"), kzl_Script_draw_sprite_peleja},
    {QJMemberName("draw_sprite_peleja_init"), kzl_Script_draw_sprite_peleja_init},
};

}  // namespace

RValue& kzl_Script_sprite_peleja_create(CInstance* self, CInstance* other, RValue& result, int argc,
                                        RValue** args) {
  QJStackFrame frame("kzl_Script_sprite_peleja_create", 1);
  return Return(result, BuildSet(self, other, QJArgument(argc, args, 0)));
}

RValue& kzl_Script_sprite_peleja_init(CInstance* self, CInstance* other, RValue& result, int argc,
                                      RValue** args) {
  QJStackFrame frame("kzl_Script_sprite_peleja_init", 1);
  const QJRValue sprite = ArgumentOr(argc, args, 0, QJRValue(-1.0));
  QJObjectBase* instance = AsObject(self);
  QJRValue set;
  // A finished set, such as sprite_peleja_create returns, is stored as it is, which saves the
  // look-ups. The default -1 stands for the sprite the instance already shows.
  if (sprite.Kind() == VALUE_ARRAY) {
    set = sprite;
  } else if (sprite.Kind() != VALUE_STRING && !SpriteExists(self, other, sprite) &&
             Equal(sprite, QJRValue(-1.0))) {
    frame.Line(2);
    set = BuildSet(self, other, QJMemberGet(instance, SpriteVariantNames::SpriteIndex().Id()));
  } else {
    frame.Line(2);
    set = BuildSet(self, other, sprite);
  }
  QJMemberSet(instance, s_pelejaSet.Id(), set);
  // Period and size are each read once, so the sprite chosen and the records stored below describe
  // the same moment.
  const QJRValue period = PeriodNow(self, other);
  const QJRValue size = TextureSizeIndex();
  frame.Line(3);
  QJMemberSet(instance, SpriteVariantNames::SpriteIndex().Id(), ChosenSprite(set, PeriodIndex(period), size));
  QJMemberSet(instance, s_pelejaTurno.Id(), period);
  QJMemberSet(instance, SpriteVariantNames::TextureSizeAtual().Id(), size);
  if (Equal(size, QJRValue(0.0))) ScaleForSize(self, true);
  return ReturnUndefined(result);
}

RValue& kzl_Script_sprite_peleja_set_sprite(CInstance* self, CInstance* other, RValue& result, int argc,
                                            RValue** args) {
  QJStackFrame frame("kzl_Script_sprite_peleja_set_sprite", 1);
  // Expects a finished set, not a sprite or a name: nothing is resolved here and the value is
  // indexed directly.
  const QJRValue set(QJArgument(argc, args, 0));
  QJObjectBase* instance = AsObject(self);
  QJMemberSet(instance, s_pelejaSet.Id(), set);
  const QJRValue period = PeriodNow(self, other);
  QJMemberSet(instance, SpriteVariantNames::SpriteIndex().Id(),
              ChosenSprite(set, PeriodIndex(period), TextureSizeIndex()));
  // The period is recorded but the size is not, because the scale has not been touched: after a
  // change of size, the old record lets sprite_peleja_update find the difference and rescale.
  QJMemberSet(instance, s_pelejaTurno.Id(), period);
  return ReturnUndefined(result);
}

RValue& kzl_Script_sprite_peleja_update(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_sprite_peleja_update", 1);
  QJObjectBase* instance = AsObject(self);
  const QJRValue size = TextureSizeIndex();
  const QJRValue period = PeriodNow(self, other);
  // Kept as a separate answer because the two changes differ: a new period swaps the sprite alone,
  // a new size also rescales.
  const bool sameSize = Equal(QJMemberGet(instance, SpriteVariantNames::TextureSizeAtual().Id()), size);
  if (sameSize && Equal(QJMemberGet(instance, s_pelejaTurno.Id()), period)) return ReturnUndefined(result);
  frame.Line(2);
  const QJRValue set = QJMemberGet(instance, s_pelejaSet.Id());
  SetSpriteKeepingFrame(self, ChosenSprite(set, PeriodIndex(period), size));
  QJMemberSet(instance, s_pelejaTurno.Id(), period);
  // ScaleForSize is relative, so it must not run for a change of period: at size 0 each one would
  // double the instance again.
  if (!sameSize) {
    QJMemberSet(instance, SpriteVariantNames::TextureSizeAtual().Id(), size);
    ScaleForSize(self, Equal(size, QJRValue(0.0)));
  }
  return ReturnUndefined(result);
}

RValue& kzl_Script_draw_sprite_peleja_init(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_draw_sprite_peleja_init", 1);
  QJObjectBase* instance = AsObject(self);
  const QJRValue size = TextureSizeIndex();
  // Set outright, not multiplied, so repeating this init at the same size gives the same scale.
  const QJRValue scale(Equal(size, QJRValue(0.0)) ? 2.0 : 1.0);
  QJMemberSet(instance, SpriteVariantNames::TextureSizeAtual().Id(), size);
  QJMemberSet(instance, s_pelejaTurno.Id(), QJRValue("Dia"));
  QJMemberSet(instance, s_pelejaDrawXscale.Id(), scale);
  QJMemberSet(instance, s_pelejaDrawYscale.Id(), scale);
  return ReturnUndefined(result);
}

// The frame argument is not read: sets are drawn at frame 0.
RValue& kzl_Script_draw_sprite_peleja(CInstance* self, CInstance* other, RValue& result, int argc,
                                      RValue** args) {
  QJStackFrame frame("kzl_Script_draw_sprite_peleja", 1);
  const QJRValue set(QJArgument(argc, args, 0));
  QJRValue x(QJArgument(argc, args, 2));
  QJRValue y(QJArgument(argc, args, 3));
  QJRValue rotation = ArgumentOr(argc, args, 4, QJRValue(0.0));
  QJRValue colour = ArgumentOr(argc, args, 5, QJRValue(kPelejaWhite));
  QJRValue alpha = ArgumentOr(argc, args, 6, QJRValue(1.0));
  QJObjectBase* instance = AsObject(self);
  const QJRValue period = PeriodNow(self, other);
  const QJRValue size = TextureSizeIndex();
  frame.Line(2);
  const QJRValue entry(set[PeriodIndex(period)]);
  // Tells a set from a single pair by what the period index finds. For the pair [10, 11] at night,
  // entry is the number 11 and not an array, so the pair is indexed by size instead, and size 0
  // draws 10.
  QJRValue sprite(entry.Kind() == VALUE_ARRAY ? entry[size.asInt32()] : set[size.asInt32()]);
  const bool sameSize = Equal(QJMemberGet(instance, SpriteVariantNames::TextureSizeAtual().Id()), size);
  // The sprite is already settled above whatever the records say. A new size renews the draw
  // scales before they are read below, so sprite and scale agree within this same draw.
  if (!sameSize || !Equal(QJMemberGet(instance, s_pelejaTurno.Id()), period)) {
    frame.Line(4);
    QJMemberSet(instance, s_pelejaTurno.Id(), period);
    if (!sameSize) {
      const QJRValue scale(Equal(size, QJRValue(0.0)) ? 2.0 : 1.0);
      QJMemberSet(instance, SpriteVariantNames::TextureSizeAtual().Id(), size);
      QJMemberSet(instance, s_pelejaDrawXscale.Id(), scale);
      QJMemberSet(instance, s_pelejaDrawYscale.Id(), scale);
    }
  }
  frame.Line(5);
  QJRValue subimage(0.0);
  QJRValue xscale = QJMemberGet(instance, s_pelejaDrawXscale.Id());
  QJRValue yscale = QJMemberGet(instance, s_pelejaDrawYscale.Id());
  // Both scales come from the instance's draw members, so the arguments can place, turn, tint and
  // fade the sprite but not stretch it.
  Call(s_pelejaDrawSpriteExt, self, other,
       {&sprite, &subimage, &x, &y, &xscale, &yscale, &rotation, &colour, &alpha});
  return ReturnUndefined(result);
}

RValue& kzl_GlobalScript_scr_draws_peleja(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_draws_peleja", 1);
  for (PelejaDeclaration& declaration : s_pelejaFunctions)
    BindGlobalFunction(self, declaration.name, declaration.function);
  return result;
}
