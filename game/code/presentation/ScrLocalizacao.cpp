// scr_localizacao: every player-facing text, by id, in the current language.
// The file-level script loads the table "strings.array" into one map per
// language (inside the map localizacao_ds_map), picks the language from the
// settings file or the platform's locale, and binds txt, the loader, the
// language choice, draw_text_stretched and the sheet import's request.
#include <algorithm>
#include <string>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "game/code/presentation/LocalisationRules.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"
#include "game/code/system/SettingsFile.h"

using namespace game_code;

namespace {

constexpr double kLocNoFile = -1;
constexpr double kLocNoColumn = -1;

QJBuiltin s_locFileOpenRead("file_text_open_read");
QJBuiltin s_locFileEof("file_text_eof");
QJBuiltin s_locFileReadString("file_text_read_string");
QJBuiltin s_locFileReadln("file_text_readln");
QJBuiltin s_locFileClose("file_text_close");
QJBuiltin s_locJsonParse("json_parse");
QJBuiltin s_locMapCreate("ds_map_create");
QJBuiltin s_locMapDestroy("ds_map_destroy");
QJBuiltin s_locMapExists("ds_map_exists");
QJBuiltin s_locMapFind("ds_map_find_value");
QJBuiltin s_locMapSet("ds_map_set");
QJBuiltin s_locStringUpper("string_upper");
QJBuiltin s_locStringCopy("string_copy");
QJBuiltin s_locArrayContains("array_contains");
QJBuiltin s_locOsLanguage("os_get_language");
QJBuiltin s_locOsRegion("os_get_region");
QJBuiltin s_locStringWidth("string_width");
QJBuiltin s_locStringHeight("string_height");
QJBuiltin s_locDrawTextTransformed("draw_text_transformed");
QJBuiltin s_locDrawRectangle("draw_rectangle");
QJBuiltin s_locVariableGlobalExists("variable_global_exists");

QJMemberName s_locIdiomas("localizacao_idiomas_disponiveis");
QJMemberName s_locDsMap("localizacao_ds_map");
QJMemberName s_locIdioma("localizacao_idioma");

struct LocalisationDeclaration {
  QJMemberName name;
  PFUNC_QJC function;
};
LocalisationDeclaration s_localisationFunctions[] = {
    {QJMemberName("localizacao_get_csv"), kzl_Script_localizacao_get_csv},
    {QJMemberName("txt"), kzl_Script_txt},
    {QJMemberName("localizacao_create_ds_map"), kzl_Script_localizacao_create_ds_map},
    {QJMemberName("localizacao_set_idioma"), kzl_Script_localizacao_set_idioma},
    {QJMemberName("draw_text_stretched"), kzl_Script_draw_text_stretched},
};

// The file's lines joined with nothing between them; false when it cannot
// be opened.
bool ReadJoinedLines(CInstance* self, CInstance* other, const QJRValue& name, QJRValue& text) {
  QJRValue path(name);
  QJRValue file = Call(s_locFileOpenRead, self, other, {&path});
  if (Equal(file, QJRValue(kLocNoFile))) return false;
  std::string joined;
  while (!Call(s_locFileEof, self, other, {&file}).asBool()) {
    joined += Text(self, other, Call(s_locFileReadString, self, other, {&file}));
    Call(s_locFileReadln, self, other, {&file});
  }
  Call(s_locFileClose, self, other, {&file});
  text = StringValue(joined);
  return true;
}

bool TableExists(CInstance* self, CInstance* other) {
  QJRValue name("localizacao_ds_map");
  return Call(s_locVariableGlobalExists, self, other, {&name}).asBool();
}

// Destroys the language maps and the outer map of the table in force.
void DestroyTable(CInstance* self, CInstance* other) {
  QJRValue outer = Global(s_locDsMap);
  for (const char* code : kLanguageCodes) {
    QJRValue key(code);
    if (!Call(s_locMapExists, self, other, {&outer, &key}).asBool()) continue;
    QJRValue inner = Call(s_locMapFind, self, other, {&outer, &key});
    Call(s_locMapDestroy, self, other, {&inner});
  }
  Call(s_locMapDestroy, self, other, {&outer});
}

// A new table of five empty language maps; the language maps, in code order.
std::vector<QJRValue> NewTable(CInstance* self, CInstance* other) {
  QJRValue outer = Call(s_locMapCreate, self, other);
  SetGlobal(s_locDsMap, outer);
  std::vector<QJRValue> maps;
  for (const char* code : kLanguageCodes) {
    QJRValue key(code), inner = Call(s_locMapCreate, self, other);
    Call(s_locMapSet, self, other, {&outer, &key, &inner});
    maps.push_back(inner);
  }
  return maps;
}

// The column of each language in the header (-1 where none); cell 0 is the
// id's and never a language's.
std::vector<double> LanguageColumns(const QJRValue& header) {
  std::vector<double> columns(kLanguageCodes.size(), kLocNoColumn);
  for (int c = 1; c < Length(header); ++c) {
    const QJRValue title(header[c]);
    for (size_t k = 0; k < kLanguageCodes.size(); ++k) {
      if (!Equal(title, QJRValue(kLanguageCodes[k]))) continue;
      columns[k] = c;
      break;
    }
  }
  return columns;
}

}  // namespace

RValue& kzl_GlobalScript_scr_localizacao(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_localizacao", 1);
  QJRValue codes = NewArray(self, other, int(kLanguageCodes.size()));
  for (size_t k = 0; k < kLanguageCodes.size(); ++k) QJArraySet(codes, int(k), QJRValue(kLanguageCodes[k]));
  SetGlobal(s_locIdiomas, codes);
  frame.Line(2);
  QJRValue file(kStringsTableFile);
  RValue* loadArguments[] = {&file};
  QJRValue ignored;
  kzl_Script_localizacao_create_ds_map(self, other, ignored, 1, loadArguments);
  if (!TableExists(self, other)) {
    // Without a table every txt answers the missing-text marker.
    NewTable(self, other);
    DebugLine(self, other, std::string("localizacao: no table in \"") + kStringsTableFile + "\"");
  }
  frame.Line(3);
  {
    SettingsFile settings(self, other);
    const std::string platform = Text(self, other, Call(s_locOsLanguage, self, other)) + "-" +
                                 Text(self, other, Call(s_locOsRegion, self, other));
    QJRValue stored = settings.ReadString("idioma", "idioma", StringValue(platform));
    RValue* chooseArguments[] = {&stored};
    kzl_Script_localizacao_set_idioma(self, other, ignored, 1, chooseArguments);
  }
  frame.Line(4);
  for (LocalisationDeclaration& declaration : s_localisationFunctions)
    BindGlobalFunction(self, declaration.name, declaration.function);
  return result;
}

// txt(id): the text of id in the current language, or "[ ERRO : id]".
RValue& kzl_Script_txt(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_txt", 1);
  // The two globals are read in place: draw events ask for texts every
  // frame, and ds_map_find_value only reads its arguments.
  QJRValue texts = WithGlobal(s_locDsMap, [&](const RValue& outer) {
    return WithGlobal(s_locIdioma, [&](const RValue& language) {
      return Call(s_locMapFind, self, other, {const_cast<RValue*>(&outer), const_cast<RValue*>(&language)});
    });
  });
  QJRValue id(QJArgument(argc, args, 0));
  QJRValue text = Call(s_locMapFind, self, other, {&texts, &id});
  // A stored undefined is a text too; only a missing id gives the marker.
  if (text.Kind() != VALUE_UNDEFINED || Call(s_locMapExists, self, other, {&texts, &id}).asBool())
    return Return(result, text);
  return Return(result, StringValue("[ ERRO : " + Text(self, other, id) + "]"));
}

// localizacao_create_ds_map(file): the table from the file, replacing the
// one in force; a text that is no array of at least two rows changes nothing.
RValue& kzl_Script_localizacao_create_ds_map(CInstance* self, CInstance* other, RValue& result, int argc,
                                             RValue** args) {
  QJStackFrame frame("kzl_Script_localizacao_create_ds_map", 1);
  QJRValue text;
  if (!ReadJoinedLines(self, other, QJRValue(QJArgument(argc, args, 0)), text))
    return ReturnUndefined(result);
  frame.Line(2);
  const QJRValue rows = Call(s_locJsonParse, self, other, {&text});
  if (rows.Kind() != VALUE_ARRAY || Length(rows) < 2) return ReturnUndefined(result);
  frame.Line(4);
  if (TableExists(self, other)) DestroyTable(self, other);
  std::vector<QJRValue> maps = NewTable(self, other);
  const std::vector<double> columns = LanguageColumns(rows[0]);
  frame.Line(8);
  for (int r = 1; r < Length(rows); ++r) {
    const QJRValue row(rows[r]);
    // A row that is no array, or has no cells, holds no text.
    if (Length(row) == 0) continue;
    QJRValue id(row[0]);
    for (size_t k = 0; k < maps.size(); ++k) {
      if (columns[k] == kLocNoColumn || columns[k] >= Length(row)) continue;
      QJRValue text(row[int(columns[k])]);
      Call(s_locMapSet, self, other, {&maps[k], &id, &text});
    }
  }
  return ReturnUndefined(result);
}

// localizacao_set_idioma(code, save): the language in force, in capitals;
// an unknown code falls back to its first two letters, then to "EN". With
// save, the final code is kept in the settings file.
RValue& kzl_Script_localizacao_set_idioma(CInstance* self, CInstance* other, RValue& result, int argc,
                                          RValue** args) {
  QJStackFrame frame("kzl_Script_localizacao_set_idioma", 1);
  const bool save = ArgumentOr(argc, args, 1, QJRValue(false)).asBool();
  QJRValue code(QJArgument(argc, args, 0));
  code = Call(s_locStringUpper, self, other, {&code});
  SetGlobal(s_locIdioma, code);
  DebugLine(self, other, "idioma: " + Text(self, other, code));
  frame.Line(4);
  QJRValue codes = Global(s_locIdiomas);
  if (!Call(s_locArrayContains, self, other, {&codes, &code}).asBool()) {
    QJRValue first(1.0), two(2.0);
    code = Call(s_locStringCopy, self, other, {&code, &first, &two});
    if (!Call(s_locArrayContains, self, other, {&codes, &code}).asBool()) {
      code = QJRValue("EN");
      DebugLine(self, other, "nao encontrou idioma, EN");
    }
    SetGlobal(s_locIdioma, code);
  }
  frame.Line(5);
  if (save) SettingsWriteString(self, other, "idioma", "idioma", code);
  return ReturnUndefined(result);
}

// draw_text_stretched(x, y, text, w, h, debug): the text at (x, y) in the
// current font, colour and alignment, shrunk evenly to fit a w by h box
// (never enlarged); with debug, the box centred on (x, y) is outlined.
RValue& kzl_Script_draw_text_stretched(CInstance* self, CInstance* other, RValue& result, int argc,
                                       RValue** args) {
  QJStackFrame frame("kzl_Script_draw_text_stretched", 1);
  const bool debug = ArgumentOr(argc, args, 5, QJRValue(false)).asBool();
  QJRValue x(QJArgument(argc, args, 0)), y(QJArgument(argc, args, 1)), text(QJArgument(argc, args, 2));
  const QJRValue boxWidth(QJArgument(argc, args, 3)), boxHeight(QJArgument(argc, args, 4));
  const double textWidth = Call(s_locStringWidth, self, other, {&text}).asReal();
  const double textHeight = Call(s_locStringHeight, self, other, {&text}).asReal();
  // A text of no width or height leaves that ratio unbounded (a division of
  // doubles, not the script's, which refuses 0): the other one or 1 decides.
  QJRValue scale(std::min({boxWidth.asReal() / textWidth, boxHeight.asReal() / textHeight, 1.0}));
  QJRValue angle(0.0);
  Call(s_locDrawTextTransformed, self, other, {&x, &y, &text, &scale, &scale, &angle});
  if (debug) {
    QJRValue left = x - boxWidth / QJRValue(2.0), top = y - boxHeight / QJRValue(2.0);
    QJRValue right = x + boxWidth / QJRValue(2.0), bottom = y + boxHeight / QJRValue(2.0), outline(true);
    Call(s_locDrawRectangle, self, other, {&left, &top, &right, &bottom, &outline});
  }
  return ReturnUndefined(result);
}
