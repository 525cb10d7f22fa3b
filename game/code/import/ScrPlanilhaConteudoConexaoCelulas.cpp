// The scalar cell converters of scr_planilha_conteudo_conexao: yes/no texts
// and numbers written with a decimal comma or as a percentage. Besides the
// import, the healer-sheet rows and array_strings_to_array_real call them.
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "game/code/import/CsvTables.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJBuiltin s_cellStringUpper("string_upper");
QJBuiltin s_cellReal("real");

// Compared whole after upper-casing; blanks count, so " SIM" is no.
const char* const kTrueTexts[] = {"SIM", "S", "SIM.", "YES", "Y", "1", "TRUE", "VERDADE"};

}  // namespace

RValue& kzl_Script_csv_data_to_bool(CInstance* self, CInstance* other, RValue& result, int argc,
                                    RValue** args) {
  QJStackFrame frame("kzl_Script_csv_data_to_bool", 1);
  QJRValue text(QJArgument(argc, args, 0));
  const QJRValue upper = Call(s_cellStringUpper, self, other, {&text});
  bool yes = false;
  for (const char* candidate : kTrueTexts) yes = yes || Equal(upper, QJRValue(candidate));
  return Return(result, QJRValue(yes));
}

RValue& kzl_Script_csv_data_to_real(CInstance* self, CInstance* other, RValue& result, int argc,
                                    RValue** args) {
  QJStackFrame frame("kzl_Script_csv_data_to_real", 1);
  const QJRValue fallback = ArgumentOr(argc, args, 1, QJRValue(0.0));
  std::string text = Text(self, other, QJArgument(argc, args, 0));
  // A comma is always the decimal point: the sheets are written in Portuguese.
  for (char& c : text)
    if (c == ',') c = '.';
  const bool percent = text.find('%') != std::string::npos;
  if (percent) std::erase(text, '%');
  if (!percent && text.empty()) return Return(result, fallback);
  frame.Line(8);
  QJRValue cell = StringValue(text);
  const QJRValue number = Call(s_cellReal, self, other, {&cell});
  return Return(result, QJRValue(percent ? number.asReal() / 100 : number.asReal()));
}
