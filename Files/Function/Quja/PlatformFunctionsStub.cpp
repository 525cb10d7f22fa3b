/*
 * Raises a script error naming the called built-in and leaves the result untouched.
 */
#include "Files/Function/Quja/PlatformFunctionsStub.h"

#include "Files/Code/ArgReaders.h"
#include "Files/Code/ScriptError.h"

void F_PlatformNotAvailableYet(RValue&, CInstance*, CInstance*, int, RValue*) {
  QJError("%s is not available yet", CurrentFunctionName());
}
