// scr_utilitarios: arrays kept in one ini key as "||"-separated text, the
// form of the settings file's key lists. There is no writer: a caller writes
// array_to_string_ini(array) with ini_write_string.
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "game/code/system/Utilitarios.h"

using namespace game_code;

namespace {

constexpr char kIniArraySeparator[] = "||";

QJBuiltin s_iniArrayStringSplit("string_split");
QJBuiltin s_iniArrayReal("real");
QJBuiltin s_iniArrayIniReadString("ini_read_string");

}  // namespace

// array_to_string_ini(array): each element's text followed by "||", the
// last one too; "" for an empty array or a value that is no array.
RValue& kzl_Script_array_to_string_ini(CInstance* self, CInstance* other, RValue& result, int argc,
                                       RValue** args) {
  QJStackFrame frame("kzl_Script_array_to_string_ini", 1);
  const QJRValue array(QJArgument(argc, args, 0));
  std::string text;
  for (int i = 0; i < Length(array); ++i)
    text += Text(self, other, array.pRefArray->m_Array[i]) + kIniArraySeparator;
  return Return(result, StringValue(text));
}

// string_to_array_ini(text, as_real): the parts between "||" (empty ones
// dropped), as numbers when the flag is true, else as texts.
RValue& kzl_Script_string_to_array_ini(CInstance* self, CInstance* other, RValue& result, int argc,
                                       RValue** args) {
  QJStackFrame frame("kzl_Script_string_to_array_ini", 1);
  QJRValue text(QJArgument(argc, args, 0));
  const bool asReal = ArgumentOr(argc, args, 1, QJRValue(false)).asBool();
  QJRValue separator(kIniArraySeparator), removeEmpty(true);
  const QJRValue parts = Call(s_iniArrayStringSplit, self, other, {&text, &separator, &removeEmpty});
  const int count = Length(parts);
  QJRValue array = NewArray(self, other, count);
  for (int i = 0; i < count; ++i) {
    QJRValue part(parts.pRefArray->m_Array[i]);
    frame.Line(3);
    QJArraySet(array, i,
               asReal ? Call(s_iniArrayReal, self, other, {&part}) : StringValue(Text(self, other, part)));
  }
  return Return(result, array);
}

// ini_read_array(section, key, default_array, as_real = true): the key of
// the open ini as a list, the default array converted the same way when the
// key is missing.
RValue& kzl_Script_ini_read_array(CInstance* self, CInstance* other, RValue& result, int argc,
                                  RValue** args) {
  QJStackFrame frame("kzl_Script_ini_read_array", 1);
  QJRValue section(QJArgument(argc, args, 0)), key(QJArgument(argc, args, 1));
  const QJRValue asReal = ArgumentOr(argc, args, 3, QJRValue(true));
  QJRValue fallbackArray(QJArgument(argc, args, 2));
  QJRValue fallback;
  RValue* toText[] = {&fallbackArray};
  kzl_Script_array_to_string_ini(self, other, fallback, 1, toText);
  QJRValue text = Call(s_iniArrayIniReadString, self, other, {&section, &key, &fallback});
  QJRValue flag(asReal);
  RValue* toArray[] = {&text, &flag};
  return kzl_Script_string_to_array_ini(self, other, result, 2, toArray);
}
