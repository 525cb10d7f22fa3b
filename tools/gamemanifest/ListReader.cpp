/*
 * Walks the list in one manifest file: it checks the top object, then wraps the array's elements
 * one by one in an EntryReader and hands them to a callback.
 */
#include "tools/gamemanifest/ListReader.h"

namespace manifest {

void ForEachEntry(const JsonValue& top, const char* listKey, const std::string& file, Problems& problems,
                  const std::function<void(EntryReader&)>& read) {
  EntryReader head(top, file, "", problems);
  if (!head.IsObject()) return;
  head.SkipNote();
  const JsonValue* list = head.Array(listKey);
  head.Finish();
  if (list == nullptr) {
    // Only an absent member is called missing; one that is there but gave no array gets no such
    // message.
    if (!head.Has(listKey)) head.Fail(std::string("the list \"") + listKey + "\" is missing");
    return;
  }
  for (size_t i = 0; i < list->items.size(); ++i) {
    EntryReader entry(list->items[i], file, std::string(listKey) + "[" + std::to_string(i) + "]", problems);
    // An element that is no object is passed over and the rest are still read.
    if (!entry.IsObject()) continue;
    read(entry);
    entry.Finish();
  }
}

double NumberAt(const JsonValue& value, EntryReader& entry, const std::string& where) {
  if (!value.IsNumber()) {
    entry.Fail(where + " must be a number, found " + KindName(value.kind));
    return 0;
  }
  return value.AsDouble();
}

}  // namespace manifest
