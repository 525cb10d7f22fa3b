// scr_mochila: the backpack, which equipment each local player holds, per
// kind (weapons, passive items, good and bad modifiers) and per character
// (day list, night list), as instance ids in the order they were equipped.
// The counts add both lists; the free slots are the kind's final maximum
// (the healer's general value and the three stores, both halves) minus the
// count, not clamped, so a lowered maximum gives a negative number. The
// equip functions append; each piece's Destroy event removes its own id.
//
// Its file-level script clears the backpack once (no piece exists yet, so
// this only makes the four globals) and binds the nine functions.
#include "Files/Code/GameCodeApi.h"
#include "game/code/attributes/Equipment.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJBuiltin s_mochilaDestroy("instance_destroy");

// One kind of equipment: its backpack global, its count and free-slot
// functions, and the final maximum the free slots are counted against.
struct MochilaKind {
  QJMemberName lists;
  QJMemberName count;
  QJMemberName slots;
  QJMemberName maximum;
  const char* countFrame;
  const char* slotsFrame;
};

#define MOCHILA_KIND(kind, maximum)                                                              \
  {                                                                                              \
    QJMemberName("mochila_equipados_" kind), QJMemberName("mochila_get_n_" kind "_equipados"),   \
        QJMemberName("mochila_get_n_" kind "_slots"),                                            \
        QJMemberName("atributo_get_valor_final_de_numero_max_" maximum "_equipadas"),            \
        "kzl_Script_mochila_get_n_" kind "_equipados", "kzl_Script_mochila_get_n_" kind "_slots" \
  }
// In the order the clearing replaces the globals.
MochilaKind s_mochilaKinds[] = {
    MOCHILA_KIND("armas", "armas"),
    MOCHILA_KIND("itens", "itens"),
    MOCHILA_KIND("mod_bons", "mod_bons"),
    MOCHILA_KIND("mod_ruins", "mod_ruins"),
};
#undef MOCHILA_KIND
constexpr int kMochilaKindCount = 4;
constexpr int kMochilaPlayers = 4;

QJMemberName s_mochilaLimparName("mochila_limpar_todos_equipados");

// The day list's length plus the night list's.
double MochilaCount(MochilaKind& kind, int player) {
  return Length(EquipBackpackList(kind.lists, player, 0)) + Length(EquipBackpackList(kind.lists, player, 1));
}

template <int kKind>
RValue& MochilaCountScript(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
  MochilaKind& kind = s_mochilaKinds[kKind];
  QJStackFrame frame(kind.countFrame, 1);
  return Return(result, QJRValue(MochilaCount(kind, QJRValue(QJArgument(argc, args, 0)).asInt32())));
}

template <int kKind>
RValue& MochilaSlotsScript(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  MochilaKind& kind = s_mochilaKinds[kKind];
  QJStackFrame frame(kind.slotsFrame, 1);
  QJRValue player(QJArgument(argc, args, 0));
  const QJRValue maximum = CallGlobal(self, other, kind.maximum, {&player});
  frame.Line(2);
  return Return(result, QJRValue(maximum - QJRValue(MochilaCount(kind, player.asInt32()))));
}

struct MochilaScripts {
  PFUNC_QJC count;
  PFUNC_QJC slots;
};
constexpr MochilaScripts kMochilaScripts[kMochilaKindCount] = {
    {MochilaCountScript<0>, MochilaSlotsScript<0>},
    {MochilaCountScript<1>, MochilaSlotsScript<1>},
    {MochilaCountScript<2>, MochilaSlotsScript<2>},
    {MochilaCountScript<3>, MochilaSlotsScript<3>},
};

}  // namespace

// Destroys every weapon, then every item, then every modifier (their Destroy
// events take their contributions out), then gives each player new empty
// day and night lists of each kind. The old arrays are replaced, not emptied.
RValue& kzl_Script_mochila_limpar_todos_equipados(CInstance* self, CInstance* other, RValue& result, int,
                                                  RValue**) {
  QJStackFrame frame("kzl_Script_mochila_limpar_todos_equipados", 1);
  for (const double object : {kEquipArmaObject, kEquipItemObject, kEquipModificadorObject}) {
    QJRValue every(object);
    Call(s_mochilaDestroy, self, other, {&every});
  }
  frame.Line(5);
  for (int player = 0; player < kMochilaPlayers; ++player) {
    for (MochilaKind& kind : s_mochilaKinds) {
      QJRValue lists = Global(kind.lists);
      if (lists.Kind() != VALUE_ARRAY) lists = QJNewArray(kMochilaPlayers);
      QJRValue pair = QJNewArray(2);
      QJArraySet(pair, 0, QJNewArray(0));
      QJArraySet(pair, 1, QJNewArray(0));
      QJArraySet(lists, player, pair);
      SetGlobal(kind.lists, lists);
    }
  }
  return ReturnUndefined(result);
}

RValue& kzl_GlobalScript_scr_mochila(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_mochila", 1);
  QJRValue ignored;
  kzl_Script_mochila_limpar_todos_equipados(self, other, ignored, 0, nullptr);
  frame.Line(2);
  BindGlobalFunction(self, s_mochilaLimparName, kzl_Script_mochila_limpar_todos_equipados);
  for (int i = 0; i < kMochilaKindCount; ++i) {
    BindGlobalFunction(self, s_mochilaKinds[i].count, kMochilaScripts[i].count);
    BindGlobalFunction(self, s_mochilaKinds[i].slots, kMochilaScripts[i].slots);
  }
  return result;
}
