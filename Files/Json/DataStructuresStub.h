// What the JSON writer needs of the data structures: the JSON of a ds_map or
// a ds_list by index.
#pragma once

struct json_object;

json_object* EncodeDSMap(int index);
json_object* EncodeDSList(int index);
