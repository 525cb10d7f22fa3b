// The text utilities of scr_utilitarios: a whole text file as one string,
// CSV text as rows of cells, and JSON laid out for reading. The content
// import tool reads spreadsheet tables with the first two and writes its JSON
// with the third.
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "game/code/system/TextRules.h"
#include "game/code/system/Utilitarios.h"

using namespace game_code;

namespace {

QJBuiltin s_open("file_text_open_read");
QJBuiltin s_eof("file_text_eof");
QJBuiltin s_readString("file_text_read_string");
QJBuiltin s_readln("file_text_readln");
QJBuiltin s_close("file_text_close");

// Builds the rows as script arrays while the text is read: each row is made
// at its final length once its cells are known.
struct RowBuilder {
  CInstance* self;
  CInstance* other;
  std::vector<QJRValue> cells;
  std::vector<QJRValue> rows;

  void Cell(std::string& cell) { cells.push_back(StringValue(cell)); }
  void RowEnd() {
    rows.push_back(ArrayOf(cells));
    cells.clear();
  }
  QJRValue ArrayOf(const std::vector<QJRValue>& elements) {
    QJRValue array = NewArray(self, other, static_cast<int>(elements.size()));
    for (size_t i = 0; i < elements.size(); ++i) QJArraySet(array, static_cast<int>(i), elements[i]);
    return array;
  }
};

}  // namespace

RValue& kzl_Script_file_text_read_string_all(CInstance* self, CInstance* other, RValue& result, int argc,
                                             RValue** args) {
  QJStackFrame frame("kzl_Script_file_text_read_string_all", 1);
  QJRValue path(QJArgument(argc, args, 0));
  QJRValue file = Call(s_open, self, other, {&path});
  if (file == -1.0) return Return(result, StringValue(""));
  std::string text;
  frame.Line(5);
  while (!Call(s_eof, self, other, {&file}).asBool()) {
    text += Text(self, other, Call(s_readString, self, other, {&file}));
    text += '\n';
    Call(s_readln, self, other, {&file});
  }
  frame.Line(10);
  Call(s_close, self, other, {&file});
  return Return(result, StringValue(text));
}

RValue& kzl_Script_csv_para_array(CInstance* self, CInstance* other, RValue& result, int argc,
                                  RValue** args) {
  QJStackFrame frame("kzl_Script_csv_para_array", 1);
  const std::string text = Text(self, other, QJArgument(argc, args, 0));
  RowBuilder builder{self, other, {}, {}};
  game_text::ReadCsv(text, builder);
  frame.Line(40);
  const QJRValue table = builder.ArrayOf(builder.rows);
  return Return(result, table);
}

RValue& kzl_Script_json_format(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_json_format", 1);
  const std::string json = Text(self, other, QJArgument(argc, args, 0));
  const double indent = ArgumentOr(argc, args, 1, QJRValue(4.0)).asReal();
  const std::string prefix = Text(self, other, ArgumentOr(argc, args, 2, StringValue("")));
  frame.Line(6);
  // One buffer for every call: a large document then grows it only once.
  static std::string laidOut;
  if (!game_text::FormatJson(json, indent, prefix, laidOut)) {
    QJCheckStringLength(int64_t(game_text::kMaxFormattedJson) + 1);  // raises "string too long"
    return ReturnUndefined(result);
  }
  return Return(result, StringValue(laidOut));
}
