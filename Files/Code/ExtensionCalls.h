// Extension functions as the call layer sees them. The extension module,
// which sits above the runtime, installs the table when it loads; until then
// no extension function exists.
#pragma once

class CInstance;
struct RValue;

struct ExtensionCallTable {
  // The id of the extension function of that name, -1 when none.
  int (*findName)(const char* name) = nullptr;
  // Its argument count (-1: any), -100 when no function has the id.
  int (*argumentCount)(int id) = nullptr;
  // Whether a call of the id reaches a binding (a call may still answer 0,
  // for instance when its library failed to load).
  bool (*callable)(int id) = nullptr;
  // Calls the id; result is set (to 0 at least) when callable.
  void (*call)(CInstance* self, CInstance* other, int id, int argumentCount, RValue* arguments,
               RValue* result) = nullptr;
};

void ExtensionCalls_Install(const ExtensionCallTable& table);

int Extension_Function_GetId(const char* name);
int Extension_Function_GetArguments(int id);
bool Extension_Function_Callable(int id);
void Extension_Function_Call(CInstance* self, CInstance* other, int id, int argumentCount, RValue* arguments,
                             RValue* result);
