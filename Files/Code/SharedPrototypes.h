// Plain structs and the shared prototypes native objects inherit their
// accessors from.
#pragma once

#include "Files/Code/QJObjectBase.h"

class CInstance;

struct PropListEntry {
  const char* name;
  TRoutine getter;
  TRoutine setter;
};

// Turns the object held by result into a plain struct: class "Object",
// extensible, the standard hooks, the struct prototype.
void JS_GenericObjectConstructor(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                                 RValue* arguments);
// The prototype of plain structs (class "___struct___"), made on first use.
QJObjectBase* GetStructPrototype();
// Gives object its class name and hooks and, with a cache, the family's
// shared prototype (made by the first object of the family).
void JS_SharedPrototypeObjectConstructor(QJObjectBase* object, QJObjectBase** cache, const char* className,
                                         const char* prototypeClassName, PropListEntry* list, int count);
// "{ name : value, ... }" of the map members of self and of each of its
// prototypes in turn (unset members left out).
void F_Shared_prototype_toString(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                                 RValue* arguments);
// Forgets the prototypes made here (they are freed with everything else).
void SharedPrototypes_Reset();
