// The healer's levels read from arbitrary save text: the ini is opened from
// the input, benzedeira_load_upgrades_gerais sets every level from it (NaN,
// infinite, negative, fractional, huge, text), then every getter reads every
// row. The load and the getters must answer without a script error: a level
// the file holds never makes a read fail or go past a row.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "Files/Code/ScriptException.h"
#include "fuzz/gamecode/HealerTables.h"
#include "fuzz/gamecode/ScriptWorld.h"
#include "tests/Files/Code/ObjectSweepForTest.h"

namespace {

using namespace fuzz_world;

bool Setup() {
  StartRuntime();
  fuzz_healer::Install();
  return true;
}

QJRValue CallNamed(const char* name, std::initializer_list<QJRValue> arguments) {
  QJRValue method = QJMemberGet(g_pGlobal, QJMemberName(name).Id());
  std::vector<QJRValue> values(arguments);
  std::vector<RValue*> pointers;
  for (QJRValue& value : values) pointers.push_back(&value);
  QJRValue result;
  QJKZL_CallMethod(Global(), Global(), result, int(pointers.size()), &method, pointers.data());
  return result;
}

void ReadEveryRow() {
  const char* const general[] = {"benzedeira_get_level_atributo_geral",
                                 "benzedeira_check_upgradar_atributo_geral", "benzedeira_get_titulo_geral",
                                 "benzedeira_get_descricao_geral", "benzedeira_get_valor_atributo_geral"};
  const char* const character[] = {"benzedeira_get_level_atributo_personagem",
                                   "benzedeira_check_upgradar_atributo_personagem",
                                   "benzedeira_get_titulo_personagem", "benzedeira_get_descricao_personagem"};
  for (int i = 0; i < 14; ++i) {
    for (const char* name : general) CallNamed(name, {QJRValue(i)});
    CallNamed("benzedeira_get_valor_atributo_geral", {QJRValue(i), QJRValue(7.0)});
  }
  const QJRValue data = CallNamed("conteudo_personagens_jogaveis_get_dados_benzedeira", {QJRValue("PE000")});
  for (const char* period : {"Dia", "Noite"}) {
    for (int i = 1; i <= 12; ++i) {
      for (const char* name : character) CallNamed(name, {QJRValue("PE000"), QJRValue(i), QJRValue(period)});
      CallNamed("benzedeira_get_valor_atributo_personagem",
                {data, QJRValue(i), QJRValue(period), QJRValue(0.0)});
      const QJRValue half(data[period[0] == 'D' ? 0 : 1]);
      const QJRValue row(half[i]);
      CallNamed("benzedeira_get_valor_atributo_direto", {row});
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  if (!ready) return 0;
  static QJBuiltin s_open("ini_open_from_string");
  static QJBuiltin s_close("ini_close");
  QJRValue text(std::string(reinterpret_cast<const char*>(data), size).c_str()), ignored;
  try {
    s_open.Call(nullptr, nullptr, ignored, {&text});
  } catch (const QJKZLException&) {
    return 0;  // the ini's own refusal
  }
  try {
    CallNamed("benzedeira_load_upgrades_gerais", {});
    s_close.Call(nullptr, nullptr, ignored);
    ReadEveryRow();
  } catch (const QJKZLException& error) {
    std::fprintf(stderr, "script error: %s\n", error.message());
    std::abort();
  }
  SweepUnreachableForTest();
  return 0;
}
