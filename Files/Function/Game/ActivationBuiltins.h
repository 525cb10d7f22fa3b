// The direct entry of instance_activate_object for compiled scripts.
#pragma once

class CInstance;

// -3 every deactivated instance, -1 self, -2 other, an instance id that
// instance, else an object index: its deactivated instances and those of its
// descendants. Marked or provisionally dead instances stay as they are.
void QJKZL_instance_activate_object(CInstance* self, CInstance* other, int target);
