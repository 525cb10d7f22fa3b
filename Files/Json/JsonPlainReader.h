// Plain JSON text read straight into script values, without building json-c's
// tree first. Nearly every text a game reads is plain JSON; json-c also takes
// comments, other quotes, odd literals and trailing commas, and those texts
// still go through its tree.
#pragma once

#include <cstddef>

struct RValue;

// value (which must hold nothing counted) becomes the conversion of the
// length bytes of text (text[length] is its terminating zero) when the whole
// text is plain JSON that the json-c tree reader turns into the same values,
// made in the same order. Otherwise false, with value undefined and nothing
// made or named: the text is then for json-c to read. Never runs the reviver,
// so the caller takes this path only while none is set.
bool JsonReadPlain(RValue* value, const char* text, size_t length);
