// conteudo_check_ids of scr_planilha_conteudo_conexao: each row's id, read by
// its digits alone, against the row's position in its table. A row that does
// not match gets a message box and stays where it is: the converters write
// their files all the same, so the message is the developer's cue to mend
// the sheet.
#include "Files/Code/GameCodeApi.h"
#include "game/code/import/CsvTables.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJBuiltin s_idsDigits("string_digits");
QJBuiltin s_idsReal("real");
QJBuiltin s_idsFillIn("string");
QJBuiltin s_idsShowMessage("show_message");

}  // namespace

RValue& kzl_Script_conteudo_check_ids(CInstance* self, CInstance* other, RValue& result, int argc,
                                      RValue** args) {
  QJStackFrame frame("kzl_Script_conteudo_check_ids", 1);
  const int column = static_cast<int>(QJRValue(QJArgument(argc, args, 0)).asReal());
  const QJRValue table(QJArgument(argc, args, 1));
  for (int i = 0; i < Length(table); ++i) {
    frame.Line(3);
    const QJRValue row(table[i]);
    QJRValue id(row[column]);
    QJRValue digits = Call(s_idsDigits, self, other, {&id});
    // An id without a digit is real's conversion error, as the sheet's
    // other bad numbers are.
    const QJRValue number = Call(s_idsReal, self, other, {&digits});
    if (Equal(number, QJRValue(static_cast<double>(i)))) continue;
    frame.Line(6);
    QJRValue format("O conteúdo {0} não corresponde ao ID apropriado.");
    QJRValue message = Call(s_idsFillIn, self, other, {&format, &id});
    Call(s_idsShowMessage, self, other, {&message});
  }
  return ReturnUndefined(result);
}
