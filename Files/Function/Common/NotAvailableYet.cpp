/*
 * Raises a script error carrying the called name and leaves the result untouched.
 */
#include "Files/Function/Common/NotAvailableYet.h"

#include "Files/Code/ArgReaders.h"
#include "Files/Code/ScriptError.h"

void F_NotAvailableYet(RValue&, CInstance*, CInstance*, int, RValue*) {
  QJError("%s is not available yet", CurrentFunctionName());
}
