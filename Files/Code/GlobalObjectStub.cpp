// Replaced when with-iteration lands: until then it finds no instance.
#include "Files/Code/GlobalObjectStub.h"

QJObjectBase* QJKZL_GetObject(CInstance*, CInstance*, int) { return nullptr; }
