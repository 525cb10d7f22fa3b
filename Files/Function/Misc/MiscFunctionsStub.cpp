/*
 * The empty body lets the group's registration call this name unconditionally.
 */
#include "Files/Function/Misc/MiscFunctionsStub.h"

void InitYogaFunctions() {}
