// Stand-in, replaced by the content import tool: conteudo_check_ids, which
// will compare each row's id with its position and show a message for each
// row that differs. Until then it checks nothing, so the sheet converters run
// their whole procedure.
#include "Files/Code/GameCodeApi.h"
#include "game/code/import/CsvTables.h"
#include "game/code/system/CodeValues.h"

RValue& kzl_Script_conteudo_check_ids(CInstance*, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_conteudo_check_ids (stand-in)", 1);
  return game_code::ReturnUndefined(result);
}
