#include "Files/Code/ArgReaders.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Graphics/GraphicFamilies.h"

// Every name of the group is registered with this first and the built
// families then bind their own; the skeleton and debug-overlay names keep it
// until their modules are built. The message names the one called.
void F_GraphicNotAvailableYet(RValue&, CInstance*, CInstance*, int, RValue*) {
  QJError("%s is not available yet", CurrentFunctionName());
}
