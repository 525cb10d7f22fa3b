// The room's live instances and its deactivated ones as arrays, cached until
// an activation change or a destruction marks them dirty. Activations made
// this step are still in the deactivated room list until the lists are
// updated; while the activation queue holds anything, both walks look in the
// other list too, so the arrays match the instances' flags.
#pragma once

#include <vector>

class CInstance;

using InstanceVisit = void (*)(CInstance* instance);

// Every live instance (none of marked, deactivated, provisionally dead).
// With visit, the array is rebuilt and each instance passed to visit as it is
// recorded; without, a clean cache is returned as it is.
const std::vector<CInstance*>& GetActiveList(InstanceVisit visit);
// Every deactivated instance that is neither marked nor provisionally dead,
// the same way.
const std::vector<CInstance*>& GetDeactiveList(InstanceVisit visit);

// Deactivated, and neither marked nor provisionally dead.
bool Instance_IsAsleep(const CInstance* instance);

// Both caches emptied and dirty (room end; tests).
void ActiveLists_Reset();
