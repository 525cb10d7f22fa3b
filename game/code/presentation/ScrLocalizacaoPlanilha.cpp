// scr_localizacao's sheet request: localizacao_get_csv starts the download
// of the localisation sheet as CSV; obj_localizacao_update_dados turns the
// reply into "strings.array". Bound by the file-level script in
// ScrLocalizacao.cpp.
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "game/code/presentation/LocalisationRules.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

constexpr double kSheetNoRequest = -1;

QJBuiltin s_sheetHttpGet("http_get");

}  // namespace

// localizacao_get_csv(document id, sheet id, file name): [request id, file
// name, address]. The address comes from the host setting; without an https
// host nothing starts and the request id is -1.
RValue& kzl_Script_localizacao_get_csv(CInstance* self, CInstance* other, RValue& result, int argc,
                                       RValue** args) {
  QJStackFrame frame("kzl_Script_localizacao_get_csv", 1);
  const std::string document = Text(self, other, QJArgument(argc, args, 0));
  const std::string sheet = Text(self, other, QJArgument(argc, args, 1));
  const std::string address = SheetExportAddress(ReadSheetImportSettings().host, document, sheet);
  QJRValue url = StringValue(address), request(kSheetNoRequest);
  frame.Line(2);
  if (address.empty())
    DebugLine(self, other,
              std::string("localizacao_get_csv: no https sheet host in ") + kSheetHostVariable +
                  ", nothing fetched");
  else
    request = Call(s_sheetHttpGet, self, other, {&url});
  frame.Line(3);
  QJRValue record = NewArray(self, other, 3);
  QJArraySet(record, 0, request);
  QJArraySet(record, 1, QJArgument(argc, args, 2));
  QJArraySet(record, 2, url);
  return Return(result, record);
}
