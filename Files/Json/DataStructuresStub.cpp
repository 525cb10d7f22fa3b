// Replaced by the JSON of maps and lists: until then nested maps and lists
// encode as null.
#include "Files/Json/DataStructuresStub.h"

json_object* EncodeDSMap(int) { return nullptr; }
json_object* EncodeDSList(int) { return nullptr; }
