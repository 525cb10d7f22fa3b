// scr_valores_atributos_em_string: the size of an attribute change as the
// cards print it, without its sign (the card's wording gives the direction).
// atributo_get_alteracao_valor_em_string(value, attribute) takes the
// attribute as a value 0 to 26 or as its text in the content tables, and
// writes the value by the attribute's form:
// - percent of a factor, for the attributes the stores multiply (a factor
//   1.1 is "10", rounded half to even): |round((value - 1) x 100)|;
// - percent of a fraction, for armour and the critical chance, which the
//   stores add as amounts of chance (0.1 is "10"): |value| x 100 as it comes
//   out, so 0.07 gives "7.00";
// - plain, for every other attribute (counts, life): |value|.
// Its file-level script binds the function.
#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJBuiltin s_valStrString("string");
QJBuiltin s_valStrAbs("abs");
QJBuiltin s_valStrRound("round");

QJMemberName s_valStrTipoDeAtributo("csv_data_to_tipo_de_atributo");
QJMemberName s_valStrName("atributo_get_alteracao_valor_em_string");

enum class ValStrForma { kSimples, kFracao, kFator };

ValStrForma ValStrFormaDe(const RValue& attribute) {
  if (attribute.Kind() != VALUE_REAL && attribute.Kind() != VALUE_INT32 && attribute.Kind() != VALUE_INT64 &&
      attribute.Kind() != VALUE_BOOL)
    return ValStrForma::kSimples;
  const double value = QJRValue(attribute).asReal();
  if (value == 3 || value == 9) return ValStrForma::kFracao;
  for (const double factor : {4, 5, 7, 8, 10, 11, 12, 13, 15, 16})
    if (value == factor) return ValStrForma::kFator;
  return ValStrForma::kSimples;
}

}  // namespace

RValue& kzl_Script_atributo_get_alteracao_valor_em_string(CInstance* self, CInstance* other, RValue& result,
                                                          int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_atributo_get_alteracao_valor_em_string", 1);
  QJRValue value(QJArgument(argc, args, 0));
  QJRValue attribute(QJArgument(argc, args, 1));
  if (attribute.Kind() == VALUE_STRING)
    attribute = CallGlobal(self, other, s_valStrTipoDeAtributo, {&attribute});
  frame.Line(2);
  QJRValue shown;
  switch (ValStrFormaDe(attribute)) {
    case ValStrForma::kSimples:
      shown = Call(s_valStrAbs, self, other, {&value});
      break;
    case ValStrForma::kFracao:
      shown = Call(s_valStrAbs, self, other, {&value}) * 100.0;
      break;
    case ValStrForma::kFator: {
      QJRValue percent = (value - 1.0) * 100.0;
      QJRValue rounded = Call(s_valStrRound, self, other, {&percent});
      shown = Call(s_valStrAbs, self, other, {&rounded});
      break;
    }
  }
  return Return(result, Call(s_valStrString, self, other, {&shown}));
}

RValue& kzl_GlobalScript_scr_valores_atributos_em_string(CInstance* self, CInstance*, RValue& result, int,
                                                         RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_valores_atributos_em_string", 1);
  BindGlobalFunction(self, s_valStrName, kzl_Script_atributo_get_alteracao_valor_em_string);
  return result;
}
