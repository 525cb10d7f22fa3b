// A native extension as a game would ship one: it calls the runner's
// exported map, list and buffer functions by their plain names, which the
// dynamic linker resolves against the executable when the test loads it.
#include "Files/Function/DataStructures/ExtensionInterface.h"

extern "C" {

int TestExtension_MapAddIntTwice(int first, int second) {
  const int map = dsMapCreate();
  dsMapAddInt(map, "k", first);
  dsMapAddInt(map, "k", second);
  return map;
}

int TestExtension_ListOwningMap(int* map) {
  const int list = dsListCreate();
  dsListAddDouble(list, 1.5);
  dsListAddString(list, "text");
  *map = dsMapCreate();
  dsMapAddString(*map, "inside", "yes");
  dsListAddMap(list, *map);
  return list;
}

const char* TestExtension_ListString(int list, int position) { return dsListGetValueString(list, position); }
double TestExtension_ListDouble(int list, int position) { return dsListGetValueDouble(list, position); }
int TestExtension_ListSize(int list) { return dsListGetSize(list); }
bool TestExtension_Resize(int buffer, int size) { return bufferResize(buffer, size); }
bool TestExtension_Contents(int buffer, int* size) { return bufferGetContents(buffer, nullptr, size); }
}
