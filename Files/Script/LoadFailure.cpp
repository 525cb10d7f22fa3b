#include "Files/Script/LoadFailure.h"

#include <cstdio>

#include "Files/Code/ErrorReport.h"
#include "Files/Code/ScriptError.h"

void Load_FailUnknownName(const char* what, const char* name) {
  char message[1024];
  std::snprintf(message, sizeof message, "Error on load\n%s %s\n", what, name != nullptr ? name : "");
  // Nothing runs yet that could catch a thrown error: show it at once.
  Error_Show_Action(message, true, true);
  g_pExitProcess(1);
}
