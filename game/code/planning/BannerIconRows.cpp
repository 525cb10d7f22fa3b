// The banner's icon rows: what the three row objects share (not a script of
// the game).
#include "game/code/planning/BannerIconRows.h"

#include <cmath>

#include "game/code/planning/PlanningButtons.h"
#include "game/code/planning/PlanningModel.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

namespace game_code {

namespace {

// A row's own variables, and the banner's member that holds the row.
struct IconRowNames {
  QJMemberName selection, entries, targets, drawn, bannerMember;
  int slots;  // the slot entries made at creation; more are made as entries come
};
IconRowNames s_iconRowNames[] = {
    {QJMemberName("arma_selecionada"), QJMemberName("array_armas_inst"),
     QJMemberName("array_armas_pos_final"), QJMemberName("array_armas_pos_agora"), QJMemberName("inst_armas"),
     40},
    {QJMemberName("item_selecionado"), QJMemberName("array_itens_inst"),
     QJMemberName("array_itens_pos_final"), QJMemberName("array_itens_pos_agora"), QJMemberName("inst_itens"),
     40},
    {QJMemberName("modificador_selecionado"), QJMemberName("array_modificadores_inst"),
     QJMemberName("array_modificadores_pos_final"), QJMemberName("array_modificadores_pos_agora"),
     QJMemberName("inst_modificadores"), 60},
};
IconRowNames& IconRowNamesOf(BannerRow row) { return s_iconRowNames[int(row)]; }

QJBuiltin s_iconRowInherited("event_inherited");
QJBuiltin s_iconRowUnion("array_union");
QJBuiltin s_iconRowDrawSpriteExt("draw_sprite_ext");
QJBuiltinVariable s_iconRowMouseX("mouse_x"), s_iconRowMouseY("mouse_y"), s_iconRowDeltaTime("delta_time");
QJMemberName s_iconRowPeriodo("periodo_do_dia"), s_iconRowBanner("inst_banner"), s_iconRowBotaoId("botao_id"),
    s_iconRowVoltar("botao_id_voltar"), s_iconRowArmasId("botao_id_armas"),
    s_iconRowItensId("botao_id_itens"), s_iconRowModificadoresId("botao_id_modificadores");
QJMemberName s_iconRowGrande("estou_grande"), s_iconRowX("x"), s_iconRowY("y"),
    s_iconRowImageIndex("image_index"), s_iconRowSprite("sprite_index"), s_iconRowXscale("image_xscale"),
    s_iconRowYscale("image_yscale");
QJMemberName s_iconRowPause("in_pause_any"), s_iconRowTextureSize("ram_texture_size"),
    s_iconRowIcon("spr_planejamento"), s_iconRowTipo("tipo");
QJMemberName s_iconRowArmas("mochila_equipados_armas"), s_iconRowItens("mochila_equipados_itens"),
    s_iconRowBons("mochila_equipados_mod_bons"), s_iconRowRuins("mochila_equipados_mod_ruins");
QJMemberName s_iconRowSelected("draw_sprite_ext_selected");

constexpr double kIconRowWhite = 16777215;
constexpr double kIconRowGoodModifier = 1;
constexpr double kIconRowMicroseconds = 1000000;
constexpr double kIconRowSmoothingBase = 0.001;  // lerp_delta_time's: 99.9 % of the way in its time

// The empty row's pass-on: each forward command, then each backward one,
// in each mode.
constexpr double kIconRowForward[] = {kCmdRight, kCmdDown, kCmdNext};
constexpr double kIconRowBackward[] = {kCmdUp, kCmdLeft, kCmdPrevious};
constexpr double kIconRowModes[] = {kModeHeld, kModePressed, kModeReleased};

// The command blocks, in the order they are tested: confirm or the mouse's
// button, up, down, left, right, next, previous.
struct IconRowBlock {
  double command, alsoCommand;  // alsoCommand -1: none
};
constexpr IconRowBlock kIconRowBlocks[] = {{kCmdConfirm, kCmdMouse}, {kCmdUp, -1},    {kCmdDown, -1},
                                           {kCmdLeft, -1},           {kCmdRight, -1}, {kCmdNext, -1},
                                           {kCmdPrevious, -1}};

bool IconRowDay(CInstance* self) { return Equal(OwnGet(self, s_iconRowPeriodo), PeriodDay()); }
QJRValue IconRowBannerOf(CInstance* self) { return OwnGet(self, s_iconRowBanner); }
double IconRowOwnId(CInstance* self) { return OwnGet(self, s_iconRowBotaoId).asReal(); }
double IconRowBannerNumber(const QJRValue& banner, QJMemberName& name) {
  return TargetVariable(banner, name).asReal();
}

// The acting player's equip array of the period: the global's own array.
QJRValue IconRowEquipped(QJMemberName& global, bool day) {
  const QJRValue players = Global(global);
  const QJRValue mine(players[PlanPlayer().asInt32()]);
  return QJRValue(mine[day ? 0 : 1]);
}

// The modifiers shown: a new array, the good ones, then the bad ones.
QJRValue IconRowModifiers(CInstance* self, CInstance* other) {
  const bool day = IconRowDay(self);
  QJRValue good = IconRowEquipped(s_iconRowBons, day), bad = IconRowEquipped(s_iconRowRuins, day);
  return Call(s_iconRowUnion, self, other, {&good, &bad});
}

QJRValue IconRowNewSlot() {
  QJRValue slot = QJNewArray(3);
  QJArraySet(slot, 0, QJRValue(kRowSlotStart.x));
  QJArraySet(slot, 1, QJRValue(kRowSlotStart.y));
  QJArraySet(slot, 2, QJRValue(kRowSlotStart.scale));
  return slot;
}

// Both slot arrays hold at least n entries: a row with more entries than
// it was made for grows rather than reading past its slots.
void IconRowEnsureSlots(CInstance* self, BannerRow row, int n) {
  IconRowNames& names = IconRowNamesOf(row);
  for (QJMemberName* member : {&names.targets, &names.drawn}) {
    QJRValue slots = OwnGet(self, *member);
    const int had = Length(slots);
    if (had >= n) continue;
    for (int i = had; i < n; ++i) QJArraySet(slots, i, IconRowNewSlot());
    OwnSet(self, *member, slots);
  }
}

RowSlot IconRowSlotAt(const QJRValue& slots, int i) {
  const QJRValue slot(slots[i]);
  return {QJRValue(slot[0]).asReal(), QJRValue(slot[1]).asReal(), QJRValue(slot[2]).asReal()};
}

// The empty row passes the focus on while a direction, next or previous
// command is held, pressed or released; every test runs, so with both
// groups active the backward one, tested last, decides. The step's input
// stays free.
void IconRowPassOn(CInstance* self, CInstance* other, BannerRow row) {
  IconRowNames& names = IconRowNamesOf(row);
  if (!PlanFocused(self, other, IconRowOwnId(self)) || Length(OwnGet(self, names.entries)) != 0) return;
  OwnSet(self, names.selection, QJRValue(-1.0));
  for (bool forward : {true, false}) {
    const RowMove move = forward ? BannerRowForward(row) : BannerRowBackward(row);
    for (double command : forward ? kIconRowForward : kIconRowBackward) {
      for (double mode : kIconRowModes) {
        if (PlanCommand(self, other, command, mode)) IconRowHandOver(self, other, row, move.to, move.pick);
      }
    }
  }
}

// The acting player's moving mouse selects the highest entry under it and
// focuses the row; off every entry it clears the selection and takes the
// focus from the row. It runs whatever took the step and while paused.
void IconRowHover(CInstance* self, CInstance* other, BannerRow row, const QJRValue& banner) {
  if (!PlanMouseActive(self, other)) return;
  IconRowNames& names = IconRowNamesOf(row);
  const int n = Length(OwnGet(self, names.entries));
  IconRowEnsureSlots(self, row, n);
  const QJRValue drawn = OwnGet(self, names.drawn);
  const double bx = IconRowBannerNumber(banner, s_iconRowX), by = IconRowBannerNumber(banner, s_iconRowY);
  const double mx = s_iconRowMouseX.Get(self).asReal(), my = s_iconRowMouseY.Get(self).asReal();
  const double own = IconRowOwnId(self);
  int hit = -1;
  for (int i = 0; i < n; ++i) {
    if (!BannerRowHit(row, bx, by, IconRowSlotAt(drawn, i), mx, my)) continue;
    PlanSetFocus(self, other, own);
    hit = i;
  }
  OwnSet(self, names.selection, QJRValue(double(hit)));
  if (hit < 0 && PlanFocused(self, other, own)) PlanSetFocus(self, other, kFocusNone);
}

// The pressed commands, block by block while the row keeps the focus.
void IconRowCommands(CInstance* self, CInstance* other, BannerRow row) {
  IconRowNames& names = IconRowNamesOf(row);
  for (const IconRowBlock& block : kIconRowBlocks) {
    if (!PlanFocused(self, other, IconRowOwnId(self))) return;
    const bool pressed =
        PlanCommand(self, other, block.command, kModePressed) ||
        (block.alsoCommand >= 0 && PlanCommand(self, other, block.alsoCommand, kModePressed));
    if (!pressed) continue;
    const int n = Length(OwnGet(self, names.entries));
    const int selection = OwnGet(self, names.selection).asInt32();
    const RowMove move = BannerRowNavigate(row, block.command, selection, n);
    if (move.consumes) PlanTakeInput();
    if (move.to == RowTarget::kStay)
      OwnSet(self, names.selection, QJRValue(double(move.selection)));
    else
      IconRowHandOver(self, other, row, move.to, move.pick);
  }
}

// draw_sprite_ext(sprite, frame, x, y, scale, scale, 0, white, 1).
void IconRowSprite(CInstance* self, CInstance* other, const QJRValue& sprite, double frame, double x,
                   double y, double xscale, double yscale) {
  QJRValue art(sprite), subimage(frame), px(x), py(y), sx(xscale), sy(yscale), angle(0.0),
      white(kIconRowWhite), alpha(1.0), ignored;
  s_iconRowDrawSpriteExt.Call(self, other, ignored,
                              {&art, &subimage, &px, &py, &sx, &sy, &angle, &white, &alpha});
}

// An entry's planning icon of the texture size: the weapon's shifted into
// its frame, the others at the frame's origin; a modifier whose sprite
// value tests false shows none.
void IconRowIcon(CInstance* self, CInstance* other, BannerRow row, const QJRValue& entry, int size, double px,
                 double py, double s, double xscale, double yscale) {
  const QJRValue pair = TargetVariable(entry, s_iconRowIcon);
  const QJRValue icon(pair[size]);
  if (row == BannerRow::kModifiers && !icon.asBool()) return;
  const bool shifted = row == BannerRow::kWeapons;
  IconRowSprite(self, other, icon, 0, px + (shifted ? kRowWeaponIconDx * s : 0),
                py + (shifted ? kRowWeaponIconDy * s : 0), xscale * s, yscale * s);
}

// The slot frame behind a modifier tells good (frame 0) from bad (1).
double IconRowFrame(BannerRow row, const QJRValue& entry) {
  if (row != BannerRow::kModifiers) return 0;
  return Equal(TargetVariable(entry, s_iconRowTipo), QJRValue(kIconRowGoodModifier)) ? 0 : 1;
}

// lerp_delta_time's step towards a target, for a factor worked out once a
// frame.
double IconRowGlide(const QJRValue& slot, int component, double target, double factor) {
  const double start = QJRValue(slot[component]).asReal();
  return start + factor * (target - start);
}

}  // namespace

void IconRowHandOver(CInstance* self, CInstance* other, BannerRow row, RowTarget to, RowPick pick) {
  OwnSet(self, IconRowNamesOf(row).selection, QJRValue(-1.0));
  PlanSetFocus(self, other, BannerRowTargetFocus(row, to, IconRowDay(self)));
  BannerRow receiver;
  switch (to) {
    case RowTarget::kWeapons:
      receiver = BannerRow::kWeapons;
      break;
    case RowTarget::kItems:
      receiver = BannerRow::kItems;
      break;
    case RowTarget::kModifiers:
      receiver = BannerRow::kModifiers;
      break;
    default:
      return;
  }
  IconRowNames& theirs = IconRowNamesOf(receiver);
  const QJRValue target = TargetVariable(IconRowBannerOf(self), theirs.bannerMember);
  const double selection = pick == RowPick::kFirst ? 0 : Length(TargetVariable(target, theirs.entries)) - 1;
  SetTargetVariable(target, theirs.selection, QJRValue(selection));
}

void IconRowPreCreate(CInstance* self, CInstance* other) {
  QJRValue ignored;
  s_iconRowInherited.Call(self, other, ignored, {});
  OwnSet(self, s_iconRowPeriodo, QJRValue("-"));
  OwnSet(self, s_iconRowBanner, QJRValue(kPlanNoone));
}

void IconRowCreate(CInstance* self, CInstance* other, BannerRow row) {
  IconRowNames& names = IconRowNamesOf(row);
  QJRValue ignored;
  kzl_Script_texture_size_init(self, other, ignored, 0, nullptr);
  OwnSet(self, names.selection, QJRValue(-1.0));
  const bool day = IconRowDay(self);
  OwnSet(self, s_iconRowBotaoId, QJRValue(BannerRowFocus(row, day)));
  OwnSet(self, s_iconRowVoltar, QJRValue(BannerRowTargetFocus(row, RowTarget::kBack, day)));
  if (row != BannerRow::kItems) {
    OwnSet(self, s_iconRowItensId, QJRValue(BannerRowFocus(BannerRow::kItems, day)));
  } else {
    OwnSet(self, s_iconRowArmasId, QJRValue(BannerRowFocus(BannerRow::kWeapons, day)));
    OwnSet(self, s_iconRowModificadoresId, QJRValue(BannerRowFocus(BannerRow::kModifiers, day)));
  }
  switch (row) {
    case BannerRow::kWeapons:
      OwnSet(self, names.entries, IconRowEquipped(s_iconRowArmas, day));
      break;
    case BannerRow::kItems:
      OwnSet(self, names.entries, IconRowEquipped(s_iconRowItens, day));
      break;
    case BannerRow::kModifiers:
      OwnSet(self, names.entries, IconRowModifiers(self, other));
      break;
  }
  for (QJMemberName* member : {&names.targets, &names.drawn}) {
    QJRValue slots = QJNewArray(names.slots);
    for (int i = 0; i < names.slots; ++i) QJArraySet(slots, i, IconRowNewSlot());
    OwnSet(self, *member, slots);
  }
}

void IconRowStep(CInstance* self, CInstance* other, BannerRow row) {
  IconRowNames& names = IconRowNamesOf(row);
  const QJRValue banner = IconRowBannerOf(self);
  const double own = IconRowOwnId(self);
  if (!TargetVariable(banner, s_iconRowGrande).asBool()) {
    OwnSet(self, names.selection, QJRValue(-1.0));
    if (PlanFocused(self, other, own))
      PlanSetFocus(self, other, IconRowBannerNumber(banner, s_iconRowBotaoId));
    return;
  }
  if (row != BannerRow::kWeapons) IconRowPassOn(self, other, row);
  IconRowHover(self, other, row, banner);
  if (!PlanInputTaken() && !Global(s_iconRowPause).asBool()) IconRowCommands(self, other, row);
  if (!PlanFocused(self, other, own)) OwnSet(self, names.selection, QJRValue(-1.0));
}

void IconRowDraw(CInstance* self, CInstance* other, BannerRow row) {
  IconRowNames& names = IconRowNamesOf(row);
  QJRValue ignored;
  kzl_Script_texture_size_update(self, other, ignored, 0, nullptr);
  if (row == BannerRow::kModifiers) OwnSet(self, names.entries, IconRowModifiers(self, other));
  const QJRValue entries = OwnGet(self, names.entries);
  const int n = Length(entries);
  IconRowEnsureSlots(self, row, n);
  const QJRValue banner = IconRowBannerOf(self);
  const bool expanded = TargetVariable(banner, s_iconRowGrande).asBool();
  const double bx = IconRowBannerNumber(banner, s_iconRowX), by = IconRowBannerNumber(banner, s_iconRowY);
  const QJRValue targets = OwnGet(self, names.targets), drawn = OwnGet(self, names.drawn);
  const QJRValue sprite = OwnGet(self, s_iconRowSprite);
  const double xscale = OwnGet(self, s_iconRowXscale).asReal(),
               yscale = OwnGet(self, s_iconRowYscale).asReal();
  const double seconds = BannerRowGlideSeconds(expanded, IconRowBannerNumber(banner, s_iconRowImageIndex));
  const double share = s_iconRowDeltaTime.Get(self).asReal() / kIconRowMicroseconds / seconds;
  const double factor = 1 - std::pow(kIconRowSmoothingBase, share);
  const int size = Global(s_iconRowTextureSize).asInt32();
  RowLayoutWalk walk(row, expanded, n);
  for (int i = 0; i < n; ++i) {
    const RowSlot slot = walk.Next();
    QJRValue target(targets[i]), now(drawn[i]);
    QJArraySet(target, 0, QJRValue(slot.x));
    QJArraySet(target, 1, QJRValue(slot.y));
    QJArraySet(target, 2, QJRValue(slot.scale));
    QJArraySet(now, 0, QJRValue(IconRowGlide(now, 0, slot.x, factor)));
    QJArraySet(now, 1, QJRValue(IconRowGlide(now, 1, slot.y, factor)));
    QJArraySet(now, 2, QJRValue(IconRowGlide(now, 2, slot.scale, factor)));
    const RowSlot at = IconRowSlotAt(drawn, i);
    const QJRValue entry(entries[i]);
    IconRowSprite(self, other, sprite, IconRowFrame(row, entry), bx + at.x, by + at.y, xscale * at.scale,
                  yscale * at.scale);
    IconRowIcon(self, other, row, entry, size, bx + at.x, by + at.y, at.scale, xscale, yscale);
  }
  // The selection is drawn only when it names an entry: the back button
  // selects entry 0 of a weapons row that may hold none.
  const double selection = OwnGet(self, names.selection).asReal();
  if (!(selection >= 0 && selection < n)) return;
  const int chosen = int(selection);
  const RowSlot at = IconRowSlotAt(drawn, chosen);
  const QJRValue entry(entries[chosen]);
  QJRValue art(sprite), frame(IconRowFrame(row, entry)), px(bx + at.x), py(by + at.y), sx(xscale * at.scale),
      sy(yscale * at.scale), angle(0.0), white(kIconRowWhite), alpha(1.0), outline(kRowOutlineColour),
      narrowest(kRowOutlineMin), widest(kRowOutlineMax);
  CallGlobal(self, other, s_iconRowSelected,
             {&art, &frame, &px, &py, &sx, &sy, &angle, &white, &alpha, &outline, &narrowest, &widest});
  IconRowIcon(self, other, row, entry, size, bx + at.x, by + at.y, at.scale, xscale, yscale);
}

}  // namespace game_code
