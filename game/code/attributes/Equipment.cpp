// Helpers of the equipment's files (not a script of the game): see Equipment.h.
#include "game/code/attributes/Equipment.h"

#include <string_view>

#include "Files/Variable/VariableAccess.h"
#include "game/code/system/CodeValues.h"
#include "game/code/system/Utilitarios.h"

namespace game_code {

namespace {

QJBuiltin s_equipStringDigits("string_digits");
QJBuiltin s_equipReal("real");
QJBuiltin s_equipMapCreate("ds_map_create");
QJBuiltin s_equipMapSet("ds_map_set");
QJBuiltin s_equipMapFind("ds_map_find_value");

QJMemberName s_equipPlayerN("player_n");
QJMemberName s_equipPeriodo("periodo_do_dia");

// Writes cell back into the store's lists level by level: where the runtime
// copied an array on write, the global still ends up holding the change.
void EquipStoreCell(ContributionStore& store, int player, int half, int attribute, const QJRValue& cell) {
  QJRValue lists = Global(store.changes);
  QJRValue ofPlayer(lists[player]);
  QJRValue ofHalf(ofPlayer[half]);
  QJArraySet(ofHalf, attribute, cell);
  QJArraySet(ofPlayer, half, ofHalf);
  QJArraySet(lists, player, ofPlayer);
  SetGlobal(store.changes, lists);
}

// Backpack lists have no attribute level, so the write-back is one step shorter than in
// EquipStoreCell.
void EquipStoreList(QJMemberName& global, int player, int half, const QJRValue& list) {
  QJRValue lists = Global(global);
  QJRValue ofPlayer(lists[player]);
  QJArraySet(ofPlayer, half, list);
  QJArraySet(lists, player, ofPlayer);
  SetGlobal(global, lists);
}

}  // namespace

int EquipMetadeDe(const RValue& periodo) {
  if (periodo.Kind() != VALUE_STRING) return 1;
  const char* text = RValue_StringText(&periodo);
  return text != nullptr && std::string_view(text) == "Dia" ? 0 : 1;
}

QJRValue EquipRow(CInstance* self, CInstance* other, const RValue& id) {
  if (id.Kind() != VALUE_STRING) return QJRValue(id);
  QJRValue text(id);
  // Everything but digits is dropped, a sign or decimal point included: "A-1.5" becomes "15" and
  // then the number 15.
  QJRValue digits = Call(s_equipStringDigits, self, other, {&text});
  return Call(s_equipReal, self, other, {&digits});
}

QJRValue EquipCell(ContributionStore& store, int player, int half, int attribute) {
  const QJRValue lists = Global(store.changes);
  const QJRValue ofPlayer(lists[player]);
  const QJRValue ofHalf(ofPlayer[half]);
  return QJRValue(ofHalf[attribute]);
}

QJRValue EquipCellList(ContributionStore& store, int player, int half, int attribute) {
  QJRValue cell = EquipCell(store, player, half, attribute);
  // Anything but an array, such as the -1 mark, counts as no list and is replaced below.
  if (cell.Kind() == VALUE_ARRAY) return cell;
  cell = QJNewArray(0);
  // Stored at once, so that the store holds a list even if the caller adds nothing to it.
  EquipStoreCell(store, player, half, attribute, cell);
  return cell;
}

// Only the change list is touched. The final value stays as it was until StoreUpdate runs for this
// player.
void EquipCellAppend(ContributionStore& store, int player, int half, int attribute, const QJRValue& entry) {
  QJRValue cell = EquipCellList(store, player, half, attribute);
  // The length is the index just past the last entry: a list of two gets its third entry at index
  // 2.
  QJArraySet(cell, Length(cell), entry);
  EquipStoreCell(store, player, half, attribute, cell);
}

QJRValue EquipBackpackList(QJMemberName& global, int player, int half) {
  const QJRValue lists = Global(global);
  const QJRValue ofPlayer(lists[player]);
  return QJRValue(ofPlayer[half]);
}

void EquipBackpackAppend(QJMemberName& global, int player, int half, const QJRValue& id) {
  QJRValue list = EquipBackpackList(global, player, half);
  // No check for duplicates is made, so an id appended twice is listed twice.
  QJArraySet(list, Length(list), id);
  EquipStoreList(global, player, half, list);
}

void EquipBackpackRemove(CInstance* self, CInstance* other, QJMemberName& global, int player, int half,
                         const QJRValue& id) {
  QJRValue list = EquipBackpackList(global, player, half);
  if (list.Kind() != VALUE_ARRAY) return;
  // Script arguments are passed as pointers to non-const values, so the const id is copied first.
  QJRValue gone(id), ignored;
  RValue* arguments[] = {&list, &gone};
  kzl_Script_array_remove(self, other, ignored, 2, arguments);
  // The script works on list through its pointer, and whatever list holds afterwards becomes the
  // stored one.
  EquipStoreList(global, player, half, list);
}

QJRValue EquipId(CInstance* self) {
  static QJMemberName s_equipIdName("id");
  return QJMemberGet(AsObject(self), s_equipIdName.Id());
}

QJRValue EquipMember(const RValue& piece, QJMemberName& name) {
  QJRValue value;
  // ARRAY_INDEX_NO_INDEX asks for the variable as a whole, not for one element of an array.
  QJKZL_Variable_GetValue(piece, name.Id(), ARRAY_INDEX_NO_INDEX, &value);
  return value;
}

void EquipCallOwn(CInstance* caller, const RValue& piece, QJMemberName& name) {
  QJRValue method = EquipMember(piece, name);
  // The piece itself, also while its Destroy event runs.
  QJObjectBase* found =
      piece.Kind() == VALUE_OBJECT ? piece.pObj : Instance_FindByNumber(INT64_RValue(&piece));
  // When the lookup finds nothing, the method runs in the caller's scope.
  CInstance* scope = found != nullptr ? AsInstance(found) : caller;
  QJRValue id(piece), ignored;
  RValue* arguments[] = {&id};
  QJKZL_CallMethod(scope, caller, ignored, 1, &method, arguments);
}

void EquipDestroyed(CInstance* self, CInstance* other, QJMemberName& off,
                    std::initializer_list<QJMemberName*> lists) {
  const QJRValue id = EquipId(self);
  // The piece's own function runs first, while its id is still in the backpack lists. Player and
  // period are read after it, so a change it makes to them decides which list the id is taken
  // from.
  EquipCallOwn(self, id, off);
  const int player = QJMemberGet(AsObject(self), s_equipPlayerN.Id()).asInt32();
  const int half = EquipMetadeDe(QJMemberGet(AsObject(self), s_equipPeriodo.Id()));
  for (QJMemberName* list : lists) EquipBackpackRemove(self, other, *list, player, half, id);
}

QJRValue EquipNoSprites() {
  QJRValue pair = QJNewArray(2);
  QJArraySet(pair, 0, QJRValue(-1.0));
  QJArraySet(pair, 1, QJRValue(-2.0));
  return pair;
}

void EquipFunctionMap(CInstance* self, CInstance* other, QJMemberName& global,
                      std::initializer_list<EquipFunction> functions) {
  QJRValue map = Call(s_equipMapCreate, self, other);
  // The global holds the map's handle, so entries added afterwards are found through it as well.
  SetGlobal(global, map);
  for (const EquipFunction& entry : functions) {
    QJRValue key(entry.id), function;
    QJSetScriptRef(&function, entry.function, nullptr);
    // ds_map_set overwrites an existing key, so if an id occurs twice the later function wins.
    Call(s_equipMapSet, self, other, {&map, &key, &function});
  }
}

QJRValue EquipFunctionOf(CInstance* self, CInstance* other, QJMemberName& global, const RValue& id) {
  // The keys were stored as texts, so id must be the text id and not the row number that EquipRow
  // makes of it.
  QJRValue map = Global(global), key(id);
  return Call(s_equipMapFind, self, other, {&map, &key});
}

}  // namespace game_code
