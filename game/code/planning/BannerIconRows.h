// The character banner's icon rows as objects (not a script of the game):
// what obj_planejamento_banner_icons_armas, _itens and _modificadores share.
// A row is made by its banner with periodo_do_dia and inst_banner, holds the
// acting player's equipped entries for the period, passes the planning focus
// between the banner's back button and its rows, and draws each entry on its
// own frame sprite with the entry's planning icon, gliding to the slots of
// BannerRowRules.h. The banner performs the row's Draw; the row itself stays
// invisible. Each row's events call these with its BannerRow.
#pragma once

#include "Files/Code/GameCodeApi.h"
#include "game/code/planning/BannerRowRules.h"

namespace game_code {

// The variable definitions: periodo_do_dia "-" and inst_banner noone.
void IconRowPreCreate(CInstance* self, CInstance* other);
// The Create: the frame sprite's texture-size variant, no selection, the
// focus ids of the period, the row's hand-over methods (items and
// modifiers), the entries and the slot arrays.
void IconRowCreate(CInstance* self, CInstance* other, BannerRow row);
// The Step: the collapsed rule, the empty row's pass-on (items and
// modifiers), the pointer, the pressed commands, and the selection dropped
// when the focus is elsewhere.
void IconRowStep(CInstance* self, CInstance* other, BannerRow row);
// The Draw: the slots laid out for the entry count, every entry glided and
// drawn, and the selected one again with the outline. A selection outside
// the entries draws no outline.
void IconRowDraw(CInstance* self, CInstance* other, BannerRow row);

// The hand-over a row's method makes: the focus to `to`, the receiving row's
// selection as `pick` says, and the row's own selection cleared.
void IconRowHandOver(CInstance* self, CInstance* other, BannerRow row, RowTarget to, RowPick pick);

}  // namespace game_code
