// Replaced when the ds_map and ds_list module and handle validation land:
// until then there are no data structures (nested ones encode as null), the
// lock does nothing, and every index is taken as a live handle.
#include "Files/Json/DataStructuresStub.h"

json_object* EncodeDSMap(int) { return nullptr; }
json_object* EncodeDSList(int) { return nullptr; }
void DataStructures_Lock() {}
void DataStructures_Unlock() {}
bool ValidateHandle(unsigned, int) { return true; }
