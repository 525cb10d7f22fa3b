// Replaced when the ds_map and ds_list module lands: until then there are no
// data structures (nested ones encode as null) and the lock does nothing.
#include "Files/Json/DataStructuresStub.h"

json_object* EncodeDSMap(int) { return nullptr; }
json_object* EncodeDSList(int) { return nullptr; }
void DataStructures_Lock() {}
void DataStructures_Unlock() {}
