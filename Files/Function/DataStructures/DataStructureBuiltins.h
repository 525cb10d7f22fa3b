// The data-structure built-ins: ds_set_precision, ds_exists, the stack,
// queue, list, map, priority-queue and grid families and the direct entries
// compiled scripts create stacks, push, add to maps and use grids with.
#pragma once

#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/QJObjectBase.h"

class QJRValue;

// Creates the data-structure mutex and registers the family in registry order.
void InitDataStructuresFunctions();

// Gives the checking (debug) or fast (release) handlers to the built-ins
// that have both and sets g_DebugMode (DsGrid.h), which the compiled
// scripts' grid entries read; the runner's debug-mode switch calls it.
void Setup_SetupDataStructureFunctions(bool debug);
// A built-in with a checking and a fast handler (the grid's cell access),
// and optionally a quick form for the case both handle alike.
void AddDataStructureDebugVariant(const char* name, TRoutine checking, TRoutine fast,
                                  TQuickRoutine quick = nullptr);

// Under the DsMutex: "Data structure with index %d, does not exist" and
// false for a dead map; otherwise adds key -> value when the key is absent.
bool QJKZL_ds_map_add(int map, const QJRValue& key, const QJRValue& value);

// Compiled scripts' stack entries: a new stack's handle into result; push
// values[1 .. count - 1] onto the stack values[0] names.
void QJKZL_ds_stack_create(QJRValue& result);
void QJKZL_ds_stack_push(int count, QJRValue** values);

// Compiled scripts' grid entries, the game's hot path. create: a new grid's
// handle into result, or the ds_grid reference -1 after the invalid-size
// error. set/get: with g_DebugMode on, a dead grid index is the error "Data
// structure with index does not exist." and a cell outside the grid a
// console line (get gives undefined); with it off they check nothing but
// still never reach outside the grid: a dead index or a cell outside writes
// nothing and reads undefined, silently.
void QJKZL_ds_grid_create(QJRValue& result, int width, int height);
void QJKZL_ds_grid_set(int grid, int x, int y, const QJRValue& value);
void QJKZL_ds_grid_get(QJRValue& result, int grid, int x, int y);

// The registration of each family, called in registry order.
void AddDsStackFunctions();
void AddDsQueueFunctions();
void AddDsListFunctions();
void AddDsMapFunctions();
// The device-bound map files, which the map family registers after
// "ds_map_read" (DsMapSecureBuiltins.cpp).
void AddDsMapSecureFunctions();
void AddDsPriorityFunctions();
void AddDsGridFunctions();
