#include "Files/Code/ArgReaders.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Graphics/GraphicFamilies.h"

// The window, skeleton and debug-overlay names hold their registry indices
// before their handlers are built; the message names the one called.
void F_GraphicNotAvailableYet(RValue&, CInstance*, CInstance*, int, RValue*) {
  QJError("%s is not available yet", CurrentFunctionName());
}
