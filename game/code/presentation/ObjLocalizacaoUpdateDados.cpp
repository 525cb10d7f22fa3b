// obj_localizacao_update_dados: the developer tool that fetches the
// localisation sheet and writes it as "strings.array", then ends the game.
// Off unless asked for: Create removes the instance unless the settings name
// a document and a sheet (LocalisationRules.h); then it starts the download
// and its asynchronous HTTP event handles the reply of that request.
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "game/code/presentation/LocalisationRules.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

constexpr double kImportNoRequest = -1;

QJBuiltin s_importInstanceDestroy("instance_destroy");
QJBuiltin s_importMapFind("ds_map_find_value");
QJBuiltin s_importShowMessage("show_message");
QJBuiltin s_importGameEnd("game_end");
QJBuiltin s_importJsonStringify("json_stringify");
QJBuiltin s_importOpenWrite("file_text_open_write");
QJBuiltin s_importWriteString("file_text_write_string");
QJBuiltin s_importClose("file_text_close");
QJBuiltinVariable s_importAsyncLoad("async_load");

QJMemberName s_importRequestId("localizacao_request_id");

QJRValue ReplyValue(CInstance* self, CInstance* other, const char* key) {
  QJRValue map = s_importAsyncLoad.Get(self), name(key);
  return Call(s_importMapFind, self, other, {&map, &name});
}

void Message(CInstance* self, CInstance* other, const std::string& text) {
  QJRValue message = StringValue(text);
  Call(s_importShowMessage, self, other, {&message});
}

// The table as the script value json_stringify writes: an array of rows of strings.
QJRValue TableValue(CInstance* self, CInstance* other, const game_text::CsvRows& table) {
  QJRValue rows = NewArray(self, other, int(table.size()));
  for (size_t r = 0; r < table.size(); ++r) {
    QJRValue row = NewArray(self, other, int(table[r].size()));
    for (size_t c = 0; c < table[r].size(); ++c) QJArraySet(row, int(c), StringValue(table[r][c]));
    QJArraySet(rows, int(r), row);
  }
  return rows;
}

void WriteTable(CInstance* self, CInstance* other, const QJRValue& fileName,
                const game_text::CsvRows& table) {
  QJRValue rows = TableValue(self, other, table);
  QJRValue json = Call(s_importJsonStringify, self, other, {&rows});
  QJRValue name(fileName);
  QJRValue file = Call(s_importOpenWrite, self, other, {&name});
  Call(s_importWriteString, self, other, {&file, &json});
  Call(s_importClose, self, other, {&file});
}

}  // namespace

void kzl_Object_obj_localizacao_update_dados_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_localizacao_update_dados_Create_0", 1);
  const SheetImportSettings settings = ReadSheetImportSettings();
  if (settings.Asked()) {
    QJRValue document = StringValue(settings.document), sheet = StringValue(settings.sheet);
    QJRValue file = StringValue(settings.file);
    RValue* pointers[] = {&document, &sheet, &file};
    QJRValue record;
    kzl_Script_localizacao_get_csv(self, other, record, 3, pointers);
    QJMemberSet(AsObject(self), s_importRequestId.Id(), record);
    if (!Equal(record[0], QJRValue(kImportNoRequest))) return;
  }
  frame.Line(2);
  Call(s_importInstanceDestroy, self, other);
}

// The reply of the instance's own request: an error shows a message and
// ends the game; the complete sheet becomes the table file (unless it has
// no "ID" column), then the game ends.
void kzl_Object_obj_localizacao_update_dados_Other_62(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_localizacao_update_dados_Other_62", 1);
  const QJRValue request = QJMemberGet(AsObject(self), s_importRequestId.Id());
  if (!Equal(ReplyValue(self, other, "id"), request[0])) return;
  frame.Line(2);
  const QJRValue status = ReplyValue(self, other, "status");
  if (status < 0) {
    Message(self, other, "ERRO AO BAIXAR PLANILHA DE LOCALIZAÇÃO / TRADUÇÃO.");
    Call(s_importGameEnd, self, other);
    return;
  }
  if (!Equal(status, QJRValue(0.0))) return;
  frame.Line(4);
  const std::string csv = Text(self, other, ReplyValue(self, other, "result"));
  DebugLine(self, other,
            "CONTEUDO DA PLANILHA >>>>>>>>>>>>>> " + csv + " <<<<<<<<<<<<<<< CONTEUDO DA PLANILHA");
  const QJRValue fileName(request[1]);
  DebugLine(self, other, "Arquivo sendo criado... " + Text(self, other, fileName));
  frame.Line(6);
  game_text::CsvRows table;
  if (!BuildStringsTable(ParseSheetCsv(csv), table)) {
    Message(self, other, "Coluna 'ID' não encontrada!");
    return;
  }
  frame.Line(9);
  WriteTable(self, other, fileName, table);
  Message(self, other, "Arquivo .array salvo com sucesso:\n" + Text(self, other, fileName));
  Call(s_importGameEnd, self, other);
}
