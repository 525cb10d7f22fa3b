// Stand-in for the healer's two value getters until the healer's getters
// (W4-21) are written: benzedeira_get_valor_atributo_personagem(data, index,
// period, default) and benzedeira_get_valor_atributo_geral(index, default)
// answer what the real ones answer while every row is at level 1, the row's
// level-1 value, else the default (1 when missing or undefined). Its own
// file-level script binds both names, as the healer's will; that file
// replaces this one.
#include "Files/Code/GameCodeApi.h"
#include "game/code/content/BenzedeiraValor.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

constexpr int kStubLevel = 1;

QJMemberName s_stubGerais("benzedeira_atributos_gerais");
QJMemberName s_stubPersonagemName("benzedeira_get_valor_atributo_personagem");
QJMemberName s_stubGeralName("benzedeira_get_valor_atributo_geral");

// Truncated by the runtime's conversion.
int StubIndex(const RValue& index) { return QJRValue(index).asInt32(); }

}  // namespace

RValue& kzl_Script_benzedeira_get_valor_atributo_personagem(CInstance*, CInstance*, RValue& result, int argc,
                                                            RValue** args) {
  QJStackFrame frame("kzl_Script_benzedeira_get_valor_atributo_personagem", 1);
  const QJRValue fallback = ArgumentOr(argc, args, 3, QJRValue(1.0));
  const RValue& periodo = QJArgument(argc, args, 2);
  const bool day = periodo.Kind() == VALUE_STRING && std::string_view(RValue_StringText(&periodo)) == "Dia";
  const QJRValue data(QJArgument(argc, args, 0));
  const QJRValue half(data[day ? 0 : 1]);
  return Return(result,
                BenzedeiraValorNoNivel(half[StubIndex(QJArgument(argc, args, 1))], kStubLevel, fallback));
}

RValue& kzl_Script_benzedeira_get_valor_atributo_geral(CInstance*, CInstance*, RValue& result, int argc,
                                                       RValue** args) {
  QJStackFrame frame("kzl_Script_benzedeira_get_valor_atributo_geral", 1);
  const QJRValue fallback = ArgumentOr(argc, args, 1, QJRValue(1.0));
  const QJRValue rows = Global(s_stubGerais);
  return Return(result,
                BenzedeiraValorNoNivel(rows[StubIndex(QJArgument(argc, args, 0))], kStubLevel, fallback));
}

RValue& kzl_GlobalScript_benzedeira_valor_stub(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_benzedeira_valor_stub", 1);
  BindGlobalFunction(self, s_stubPersonagemName, kzl_Script_benzedeira_get_valor_atributo_personagem);
  BindGlobalFunction(self, s_stubGeralName, kzl_Script_benzedeira_get_valor_atributo_geral);
  return result;
}
