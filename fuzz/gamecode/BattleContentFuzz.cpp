// The collectibles, props, temporary effects, enemies and characters getters
// over tables and ids made of arbitrary values (rows that are short, rows that
// are no array, cells of every kind), and the healer's value of a level over
// arbitrary rows and levels: each answers or raises a script error, nothing
// else.
#include <cstdlib>
#include <cstring>

#include "Files/Runner/Startup.h"
#include "Files/Variable/GlobalVariables.h"
#include "fuzz/function/BuiltinFuzzInput.h"
#include "game/code/content/BenzedeiraValor.h"
#include "tests/game/code/content/BattleContentGetterTable.h"

RValue& kzl_GlobalScript_scr_funcoes_get_coletaveis(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_funcoes_get_comp_quebraveis(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_funcoes_get_efeitos_temporarios(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_funcoes_get_inimigos(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_funcoes_get_personagens_jogaveis(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_coletaveis_funcoes(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_arma_funcoes(CInstance*, CInstance*, RValue&, int, RValue**);

namespace {

bool Setup() {
  EnsureTestObjectContainer();
  InitKZLFunctions();
  Variable_CreateGlobalObject(nullptr);
  GC_AddDynamicRootSource([]() -> QJObjectBase* { return g_pGlobal; });
  CInstance* global = AsInstance(g_pGlobal);
  QJRValue ignored;
  for (auto* script :
       {kzl_GlobalScript_scr_funcoes_get_coletaveis, kzl_GlobalScript_scr_funcoes_get_comp_quebraveis,
        kzl_GlobalScript_scr_funcoes_get_efeitos_temporarios, kzl_GlobalScript_scr_funcoes_get_inimigos,
        kzl_GlobalScript_scr_funcoes_get_personagens_jogaveis, kzl_GlobalScript_scr_coletaveis_funcoes,
        kzl_GlobalScript_scr_arma_funcoes})
    script(global, global, ignored, 0, nullptr);
  return true;
}

// Up to three rows: mostly arrays of the table's width or shorter, now and
// then a value that is no row.
QJRValue FuzzTable(Input& input, int width) {
  QJRValue rows;
  const int count = input.Byte() % 4;
  for (int r = 0; r < count; ++r) {
    const uint8_t shape = input.Byte();
    if (shape % 8 == 0) {
      QJArraySet(rows, r, Argument(input, 0));
      continue;
    }
    const int cells = shape % 2 == 0 ? width : shape % (width + 1);
    QJRValue row;
    for (int c = 0; c < cells; ++c) QJArraySet(row, c, Argument(input, 0));
    QJArraySet(rows, r, row);
  }
  return rows;
}

int32_t FuzzLevel(Input& input) {
  uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits = bits << 8 | input.Byte();
  int32_t level;
  std::memcpy(&level, &bits, sizeof level);
  // Mostly around the five levels, sometimes anywhere.
  return input.Byte() % 4 == 0 ? level : level % 9;
}

void CallGetter(Input& input) {
  const auto& tables = battle_content::Tables();
  const battle_content::Table& table = tables[input.Byte() % tables.size()];
  const battle_content::Getter& getter = table.getters[input.Byte() % table.getters.size()];
  QJMemberSet(g_pGlobal, QJMemberName(table.global).Id(), FuzzTable(input, table.width));
  QJRValue method = QJMemberGet(g_pGlobal, QJMemberName(getter.name).Id());
  QJRValue id = Argument(input, 0);
  RValue* args[] = {&id};
  CInstance* global = AsInstance(g_pGlobal);
  try {
    QJRValue result;
    QJKZL_CallMethod(global, global, result, 1, &method, args);
  } catch (const QJKZLException&) {
  }
  QJMemberSet(g_pGlobal, QJMemberName(table.global).Id(), QJRValue());
}

void ValueOfLevel(Input& input) {
  QJRValue row;
  const int cells = input.Byte() % 11;
  for (int c = 0; c < cells; ++c) {
    // Entries are mostly [cost, value] pairs, -314 among the values.
    if (c >= 4 && input.Byte() % 4 != 0) {
      QJRValue entry;
      QJArraySet(entry, 0, QJRValue(10.0));
      QJArraySet(entry, 1, input.Byte() % 2 == 0 ? QJRValue(-314.0) : Argument(input, 0));
      QJArraySet(row, c, entry);
    } else {
      QJArraySet(row, c, Argument(input, 0));
    }
  }
  const int32_t level = FuzzLevel(input);
  const QJRValue fallback(-1.0);
  try {
    const QJRValue value = game_code::BenzedeiraValorNoNivel(row, level, fallback);
    if (level < 1 && !(value.Kind() == VALUE_REAL && value.asReal() == -1.0)) std::abort();
  } catch (const QJKZLException&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  if (!ready) return 0;
  {
    Input input(data, size);
    if (input.Byte() % 2 == 0)
      CallGetter(input);
    else
      ValueOfLevel(input);
  }
  SweepUnreachableForTest();
  return 0;
}
