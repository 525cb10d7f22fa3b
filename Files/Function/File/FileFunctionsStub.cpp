#include "Files/Code/ArgReaders.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/File/FileHandlers.h"

// The HTTP built-ins are registered at their indices
// before they are built; several names share this handler, so the message
// names the one called.
void F_FileNotAvailableYet(RValue&, CInstance*, CInstance*, int, RValue*) {
  QJError("%s is not available yet", CurrentFunctionName());
}
