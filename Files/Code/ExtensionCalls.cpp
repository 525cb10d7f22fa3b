/*
 * Forwards queries and calls to a table of function pointers copied in by the install call; each
 * entry is tested on its own, so a partly filled table is allowed.
 */
#include "Files/Code/ExtensionCalls.h"

namespace {
ExtensionCallTable g_table;
}  // namespace

void ExtensionCalls_Install(const ExtensionCallTable& table) { g_table = table; }

int Extension_Function_GetId(const char* name) {
  return g_table.findName != nullptr ? g_table.findName(name) : -1;
}

int Extension_Function_GetArguments(int id) {
  return g_table.argumentCount != nullptr ? g_table.argumentCount(id) : -100;
}

bool Extension_Function_Callable(int id) { return g_table.callable != nullptr && g_table.callable(id); }

void Extension_Function_Call(CInstance* self, CInstance* other, int id, int argumentCount, RValue* arguments,
                             RValue* result) {
  // Without a call entry, result keeps what it held.
  if (g_table.call != nullptr) g_table.call(self, other, id, argumentCount, arguments, result);
}
