// Replaced when the variable tables land.
#include "Files/Script/VariableNamesStub.h"

#include <climits>
#include <map>
#include <string>

#include "Files/Code/MemberNamesStub.h"

// Keeps the variable names in one map, each with an id and an owner kind, and makes up ids for
// names it has not met. Code_Variable_Init clears the map, so it has to run before names are
// registered.
int g_nGlobalVariables = 0;
int g_nLocalVariables = 0;

namespace {
struct Entry {
  int id;
  int ownerKind;
};
std::map<std::string, Entry>& Names() {
  static std::map<std::string, Entry> names;
  return names;
}
}  // namespace

void Code_Variable_Init(int globalCount, int instanceCount, int localCount) {
  Names().clear();
  g_nGlobalVariables = globalCount;
  g_nInstanceVariables = instanceCount;
  g_nLocalVariables = localCount;
}

int Code_Variable_Find(const char* name) {
  if (name == nullptr) return -1;
  auto found = Names().find(name);
  if (found != Names().end()) return found->second.id;
  // The map's size numbers the new names: the first gets 100000, and one added when 3 are present
  // gets 100003.
  const int id = 100000 + int(Names().size());
  Names()[name] = Entry{id, INT_MIN};
  return id;
}

int Code_Variable_Find_Set(const char* name, int ownerKind, int idWord) {
  if (name == nullptr) return -1;
  // For a negative id word, Code_Variable_Find may add the name with INT_MIN as its owner kind;
  // the next line then overwrites that.
  const int id = idWord >= 0 ? idWord : Code_Variable_Find(name);
  Names()[name] = Entry{id, ownerKind};
  return id;
}

int VariableNamesStub_OwnerKind(const char* name) {
  auto found = Names().find(name != nullptr ? name : "");
  return found != Names().end() ? found->second.ownerKind : INT_MIN;
}
