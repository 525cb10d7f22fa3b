// The sequence built-ins ("sequence_create" ... "sequence_instance_override_object"):
// sequences named by a struct, a name or a handle; new tracks, keyframes and
// key data by kind number; the objects a sequence's instance tracks use, and
// a playing instance made to use other objects or existing instances.
#pragma once

// Registers the nine built-ins, in their table order.
void InitSequenceFunctions();
