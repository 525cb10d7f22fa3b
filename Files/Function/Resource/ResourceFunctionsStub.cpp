#include "Files/Code/ArgReaders.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Resource/ResourceHandlers.h"

// Sprite, texture, font, sequence and effect names hold their registry
// indices before their handlers are built; the message names the one called.
void F_ResourceNotAvailableYet(RValue&, CInstance*, CInstance*, int, RValue*) {
  QJError("%s is not available yet", CurrentFunctionName());
}
