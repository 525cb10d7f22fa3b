#pragma once

#include <functional>
#include <string>

#include "tools/gamemanifest/EntryReader.h"

namespace manifest {

// Calls read for every element of the array member listKey of a file's top
// object ({"sprites": [...]}), each wrapped in an EntryReader named
// "<listKey>[i]" until the entry names itself. Reports a missing list and
// members of the top object other than listKey and "note".
void ForEachEntry(const JsonValue& top, const char* listKey, const std::string& file, Problems& problems,
                  const std::function<void(EntryReader&)>& read);

// The number of a JSON value that must be a number; reports and gives 0 if not.
double NumberAt(const JsonValue& value, EntryReader& entry, const std::string& where);

}  // namespace manifest
