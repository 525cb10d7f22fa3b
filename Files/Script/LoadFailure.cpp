#include "Files/Script/LoadFailure.h"

#include "Files/Code/ErrorReport.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptException.h"

void Load_FailUnknownName(const char* what, const char* name) {
  try {
    QJError("Error on load\n%s %s\n", what, name != nullptr ? name : "");
  } catch (const QJKZLException&) {
    // Nothing runs yet that could catch it: the report has been made.
  }
  g_pExitProcess(1);
}
