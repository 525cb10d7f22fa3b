// The data-structure built-ins: ds_set_precision, ds_exists, the stack,
// queue, list, map and priority-queue families and the direct entries
// compiled scripts create stacks, push and add to maps with.
#pragma once

#include "Files/Code/QJObjectBase.h"

class QJRValue;

// Creates the data-structure mutex and registers the family in registry order.
void InitDataStructuresFunctions();

// Gives the checking (debug) or fast (release) handlers to the built-ins
// that have both; the runner's debug-mode switch calls it.
void Setup_SetupDataStructureFunctions(bool debug);
// A built-in with a checking and a fast handler (the grid's cell access).
void AddDataStructureDebugVariant(const char* name, TRoutine checking, TRoutine fast);

// Under the DsMutex: "Data structure with index %d, does not exist" and
// false for a dead map; otherwise adds key -> value when the key is absent.
bool QJKZL_ds_map_add(int map, const QJRValue& key, const QJRValue& value);

// Compiled scripts' stack entries: a new stack's handle into result; push
// values[1 .. count - 1] onto the stack values[0] names.
void QJKZL_ds_stack_create(QJRValue& result);
void QJKZL_ds_stack_push(int count, QJRValue** values);

// The registration of each family, called in registry order.
void AddDsStackFunctions();
void AddDsQueueFunctions();
void AddDsListFunctions();
void AddDsMapFunctions();
void AddDsPriorityFunctions();
