// arma_equipar over weapon ids, periods, players and force flags of every
// kind ("", "AR", "ZZ999", digits past 32 bits, NaN, arrays, bools,
// undefined), against a weapons table of real rows and of arbitrary cells,
// with the free-slot count and the character lookup answering what the input
// says: each call equips, refuses with -4 or raises a script error, nothing
// else. An equipped weapon must sit in exactly one of its player's lists.
#include <cstdlib>
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "Files/Code/NewRoom.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Sprite/SpriteTable.h"
#include "fuzz/function/BuiltinFuzzInput.h"
#include "fuzz/function/FuzzObjectWorld.h"
#include "fuzz/gamecode/ScriptWorld.h"
#include "game/code/system/CodeValues.h"

RValue& kzl_GlobalScript_scr_funcoes_get_armas(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_arma_funcoes(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_arma_equipar(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_Script_arma_equipar(CInstance*, CInstance*, RValue&, int, RValue**);

namespace {

using fuzz_world::Global;

CRoom* g_equipRoom = nullptr;
// What the stand-ins answer for this input, kept as globals so the
// collector sees them.
QJMemberName s_equipFuzzSlots("fuzz_answer_slots");
QJMemberName s_equipFuzzCharacter("fuzz_answer_character");

RValue& EquipFuzzSlots(CInstance*, CInstance*, RValue& result, int, RValue**) {
  return game_code::Return(result, game_code::Global(s_equipFuzzSlots));
}
RValue& EquipFuzzCharacter(CInstance*, CInstance*, RValue& result, int, RValue**) {
  return game_code::Return(result, game_code::Global(s_equipFuzzCharacter));
}
// Sprite look-ups and the save: their answer does not matter here.
RValue& EquipFuzzEcho(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
  return game_code::Return(result, QJArgument(argc, args, 0));
}

void Bind(const char* name, PFUNC_QJC function) {
  QJMemberName member(name);
  game_code::BindGlobalFunction(Global(), member, function);
}

// The room, the instances and the sprite table go at exit.
void Finish() {
  if (g_equipRoom != nullptr) g_equipRoom->ClearInstances();
  Run_Room = nullptr;
  delete g_equipRoom;
  g_equipRoom = nullptr;
  FINALIZE_Instance_Class();
  DataStructures_Reset();
  FINALIZE_Sprite_Main();
}

bool Setup() {
  fuzz_world::StartRuntime();
  LoadFuzzObjectWorld(24);
  std::atexit(Finish);
  g_equipRoom = new CRoom();
  Run_Room = g_equipRoom;
  QJRValue ignored;
  for (auto* script : {kzl_GlobalScript_scr_funcoes_get_armas, kzl_GlobalScript_scr_arma_funcoes,
                       kzl_GlobalScript_scr_arma_equipar})
    script(Global(), Global(), ignored, 0, nullptr);
  Bind("mochila_get_n_armas_slots", EquipFuzzSlots);
  Bind("player_get_instancia", EquipFuzzCharacter);
  Bind("texture_size_get_sprites", EquipFuzzEcho);
  Bind("sprite_peleja_create", EquipFuzzEcho);
  return true;
}

// A row of the weapons table as the content file gives it.
QJRValue RealRow(int id) {
  const char* ataques[] = {"ATAQUE_GARRAS", "ATAQUE_PEIXEIRA", "ATAQUE_CHINELO", "ATAQUE_NENHUM"};
  const char* danos[] = {"DANO_GARRAS", "DANO_PEIXEIRA", "DANO_CHINELO", "DANO_TESTE"};
  QJRValue row;
  const std::string name = "AR00" + std::to_string(id);
  QJArraySet(row, 0, QJRValue(name.c_str()));
  QJArraySet(row, 1, QJRValue("Arma"));
  QJArraySet(row, 2, QJRValue(false));
  QJArraySet(row, 3, QJRValue(""));
  for (int c = 4; c <= 10; ++c) QJArraySet(row, c, QJRValue(1.0));
  for (int c = 11; c <= 16; ++c) QJArraySet(row, c, QJRValue(false));
  QJArraySet(row, 13, QJNewArray(0));
  QJArraySet(row, 17, QJRValue("Comum"));
  for (int c = 18; c <= 21; ++c) QJArraySet(row, c, QJNewArray(0));
  QJArraySet(row, 22, QJRValue("CA000"));
  QJArraySet(row, 23, QJRValue(ataques[id % 4]));
  QJArraySet(row, 24, QJRValue(danos[id % 4]));
  for (int c = 25; c <= 27; ++c) QJArraySet(row, c, QJRValue("spr_x"));
  return row;
}

QJRValue FuzzTable(Input& input) {
  QJRValue rows;
  const int count = 1 + input.Byte() % 4;
  for (int r = 0; r < count; ++r) {
    QJRValue row = RealRow(r);
    // Now and then a cell of another kind, or a row cut short.
    const uint8_t shape = input.Byte();
    if (shape % 4 == 0) QJArraySet(row, input.Byte() % 28, Argument(input, 0));
    if (shape % 16 == 1) row = Argument(input, 0);
    QJArraySet(rows, r, row);
  }
  return rows;
}

QJRValue FuzzId(Input& input) {
  const char* ids[] = {"", "AR", "ZZ999", "AR000", "AR001", "AR003", "AR99999999999999", "AR-1", "A1R2"};
  switch (input.Byte() % 4) {
    case 0:
      return QJRValue(ids[input.Byte() % 9]);
    case 1: {
      const double numbers[] = {0, 1, -1, 2.5, 4294967296.0, 1e300, NAN, INFINITY};
      return QJRValue(numbers[input.Byte() % 8]);
    }
    default:
      return Argument(input, 0);
  }
}

QJRValue FuzzPeriod(Input& input) {
  const char* periods[] = {"Dia", "Noite", "Planejamento", "Acampamento"};
  const uint8_t choice = input.Byte();
  return choice % 2 == 0 ? QJRValue(periods[choice / 2 % 4]) : Argument(input, 0);
}

QJRValue FuzzLists() {
  QJRValue lists = QJNewArray(4);
  for (int p = 0; p < 4; ++p) {
    QJRValue pair = QJNewArray(2);
    QJArraySet(pair, 0, QJNewArray(0));
    QJArraySet(pair, 1, QJNewArray(0));
    QJArraySet(lists, p, pair);
  }
  return lists;
}

// How many of the four players' lists hold the id.
int ListsHolding(const QJRValue& id) {
  const QJRValue lists = QJMemberGet(g_pGlobal, QJMemberName("mochila_equipados_armas").Id());
  int holding = 0;
  for (int p = 0; p < 4; ++p)
    for (int half = 0; half < 2; ++half) {
      const QJRValue pair(lists[p]);
      const QJRValue list(pair[half]);
      for (int i = 0; i < game_code::Length(list); ++i)
        if (game_code::Equal(list[i], id)) ++holding;
    }
  return holding;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  if (!ready) return 0;
  {
    Input input(data, size);
    QJMemberSet(g_pGlobal, QJMemberName("conteudo_armas").Id(), FuzzTable(input));
    QJMemberSet(g_pGlobal, QJMemberName("mochila_equipados_armas").Id(), FuzzLists());
    game_code::SetGlobal(s_equipFuzzSlots, input.Byte() % 2 == 0
                                               ? QJRValue(static_cast<double>(input.Byte() % 3))
                                               : Argument(input, 0));
    game_code::SetGlobal(s_equipFuzzCharacter, input.Byte() % 2 == 0 ? QJRValue(-4.0) : Argument(input, 0));
    const QJRValue id =
        fuzz_world::Run(kzl_Script_arma_equipar,
                        {FuzzId(input), FuzzPeriod(input),
                         input.Byte() % 2 == 0 ? QJRValue(double(input.Byte() % 4)) : Argument(input, 0),
                         Argument(input, 0)});
    // An answer that is an instance id is listed once; -4 and errors list nothing.
    if (id.Kind() == VALUE_REAL && id.asReal() >= 100000 && ListsHolding(id) != 1) std::abort();
    g_equipRoom->ClearInstances();
  }
  SweepUnreachableForTest();
  return 0;
}
