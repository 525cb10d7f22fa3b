// json-c keeps the last value of a key an object names twice (at the first
// one's place); ds_maps keep the first. Rather than parse JSON a second way,
// the ds family hands json-c a text without the repeated members: the tree
// then holds the first values at their own places.
#pragma once

#include <string>

struct json_object;

// Number of members of every object in the tree, nested ones included.
size_t JsonTreeMemberCount(json_object* json);

// The members of the JSON value at the start of text (white space and
// comments first; text after it is not looked at) as written: one per
// key:value pair, repeated keys included. The text must be one json-c
// accepted, else the count means nothing.
size_t JsonTextMemberCount(const char* text);

// The JSON value at the start of text with every member whose key its object
// already named cut out (with the comma before it); empty when no object
// repeats a key. Keys compare by their decoded text, as json-c compares them.
std::string JsonDropRepeatedMembers(const char* text);
