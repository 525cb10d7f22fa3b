/*
 * Turns a content file into a global variable: the path is built from the working directory, the
 * file is deciphered, and the outcome is stored and handed back. A failed read is reported on the
 * debug output and does not stop the start-up. RunContentLoader suits scripts that need only the
 * global set, while the other two functions serve those that also print the table.
 */
#include "game/code/content/ContentLoad.h"

#include <string>

#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "game/code/system/ContentCipher.h"

namespace game_code {

namespace {

QJBuiltinVariable s_loaderWorkingDirectory("working_directory");
QJBuiltin s_loaderShow("show_debug_message");
QJBuiltin s_loaderFormat("string");

void Show(CInstance* self, CInstance* other, QJRValue text) { Call(s_loaderShow, self, other, {&text}); }

}  // namespace

QJRValue LoadContentTable(CInstance* self, QJMemberName& global, const char* file) {
  const std::string path = Text(self, self, s_loaderWorkingDirectory.Get(self)) + "conteudos/" + file;
  QJRValue table;
  const CipherRead read = LoadContentFile(self, self, QJRValue(path.c_str()), table);
  if (read == CipherRead::kMissing) Show(self, self, StringValue("content file missing: " + path));
  if (read == CipherRead::kUndecipherable) Show(self, self, StringValue("content file unreadable: " + path));
  // Runs after a failed read too, so the global is set either way. ContentTable::Rows reads from
  // g_pGlobal, so self has to be the global object here for the getters to find the table.
  QJMemberSet(AsObject(self), global.Id(), table);
  return table;
}

void ShowContentTable(CInstance* self, const char* format, QJRValue table) {
  QJRValue text(format);
  Show(self, self, Call(s_loaderFormat, self, self, {&text, &table}));
}

RValue& RunContentLoader(const char* script, CInstance* self, RValue& result, QJMemberName& global,
                         const char* file) {
  QJStackFrame frame(script, 1);
  LoadContentTable(self, global, file);
  return result;
}

}  // namespace game_code
