// What the equipment's files share (not a script of the game): the objects of
// the three kinds of equipment, the half of the day a piece is written to,
// the cells of the items' and modifiers' contribution stores as their
// writers change them, the player's backpack lists, and a piece's own
// behaviour functions called in its scope.
//
// Writers pick the half by a rule of their own: "Dia" is the day half and
// every other period ("Noite", "Planejamento") the night half, while the
// stores' readers take the night half only for "Noite". A piece equipped for
// the special slot is therefore written to the night half.
#pragma once

#include <initializer_list>

#include "Files/Code/GameCodeApi.h"
#include "game/code/attributes/ContributionStore.h"

namespace game_code {

inline constexpr double kEquipArmaObject = 23;
inline constexpr double kEquipItemObject = 99;
inline constexpr double kEquipModificadorObject = 104;
inline constexpr double kEquipNoone = -4;

// 0 for the period text "Dia", 1 for anything else.
int EquipMetadeDe(const RValue& periodo);

// An equip function's force flag: undefined (or left out) is false.
inline bool EquipForced(const RValue& flag) {
  return flag.Kind() != VALUE_UNDEFINED && QJRValue(flag).asBool();
}

// An equip function's content id as a row number: a text is replaced by the
// number its digits make ("IT007" is 7), anything else is kept.
QJRValue EquipRow(CInstance* self, CInstance* other, const RValue& id);

// The cell [player][half][attribute] of a store's change lists as it is
// now: -1 before its first list, else the list itself (stores into it reach
// the store).
QJRValue EquipCell(ContributionStore& store, int player, int half, int attribute);
// The same cell, made a new empty list first when it holds no list.
QJRValue EquipCellList(ContributionStore& store, int player, int half, int attribute);
// Appends entry to the cell's list, made first when the cell has none.
void EquipCellAppend(ContributionStore& store, int player, int half, int attribute, const QJRValue& entry);

// The backpack list [player][half] of one of the four globals
// (mochila_equipados_*), and appending to it or removing an id from it. A
// list that is not an array reads as empty and is left alone.
QJRValue EquipBackpackList(QJMemberName& global, int player, int half);
void EquipBackpackAppend(QJMemberName& global, int player, int half, const QJRValue& id);
void EquipBackpackRemove(CInstance* self, CInstance* other, QJMemberName& global, int player, int half,
                         const QJRValue& id);

// The instance's own id (its built-in variable id).
QJRValue EquipId(CInstance* self);

// piece.member, for the piece an id names (the runtime's error when it names
// none).
QJRValue EquipMember(const RValue& piece, QJMemberName& name);
// piece.name(piece) in the scope of the piece: how a piece runs its own
// behaviour functions. A member that holds no method raises the runtime's
// "argument is not a method, unable to call".
void EquipCallOwn(CInstance* caller, const RValue& piece, QJMemberName& name);

// A piece's Destroy: its own function `off` run with its id, then its id
// taken out of each of the backpack globals' lists at its player and half.
void EquipDestroyed(CInstance* self, CInstance* other, QJMemberName& off,
                    std::initializer_list<QJMemberName*> lists);

// [-1, -2]: a piece's sprite pair before its row is read (nothing to draw).
QJRValue EquipNoSprites();

// A table of behaviour functions: global = ds_map_create(), then each
// function added under its id, in the order given.
struct EquipFunction {
  const char* id;
  PFUNC_QJC function;
};
void EquipFunctionMap(CInstance* self, CInstance* other, QJMemberName& global,
                      std::initializer_list<EquipFunction> functions);
// ds_map_find_value(global, id): undefined for an id the table lacks.
QJRValue EquipFunctionOf(CInstance* self, CInstance* other, QJMemberName& global, const RValue& id);

}  // namespace game_code
