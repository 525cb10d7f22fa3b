// Replaced when the variable name tables land: until then names live in one
// list, searched from the start, with no built-in variable names.
#include "Files/Code/MemberNamesStub.h"

#include <cstring>
#include <vector>

#include "Files/Code/QJMemory.h"
#include "Files/Code/VariableAccessStub.h"

namespace {
constexpr int kFirstUserId = 100000;

// Owns its strings: each entry is a QJStrDup copy, freed when the static list is destroyed.
struct Names {
  std::vector<char*> list;
  ~Names() {
    for (char* name : list) QJStrFree(name);
  }
};

Names& AllNames() {
  static Names names;
  return names;
}

// Compares by content, not by pointer, and needs a non-null name, which both callers check. The
// third name in the list gives 100002.
int Search(const char* name) {
  const std::vector<char*>& list = AllNames().list;
  for (size_t i = 0; i < list.size(); ++i) {
    if (std::strcmp(list[i], name) == 0) return kFirstUserId + static_cast<int>(i);
  }
  return -1;
}
}  // namespace

int g_nInstanceVariables = 0;

int Code_Variable_FindAlloc_Slot_From_Name(QJObjectBase*, const char* name) {
  if (name == nullptr) return -1;
  int id = Search(name);
  if (id >= 0) return id;
  // Names are only appended: an id is a list position, so removing or moving an entry would change
  // ids already handed out. The first name gives 100000 + 1 - 1.
  AllNames().list.push_back(QJStrDup(name));
  return kFirstUserId + static_cast<int>(AllNames().list.size()) - 1;
}

int Code_Variable_Find_Slot_From_Name(QJObjectBase*, const char* name) { return name ? Search(name) : -1; }

const char* Code_Variable_Find_Name(QJObjectBase*, int id) {
  const std::vector<char*>& list = AllNames().list;
  if (id < kFirstUserId || id - kFirstUserId >= static_cast<int>(list.size())) return "<unknown variable>";
  return list[static_cast<size_t>(id - kFirstUserId)];
}

bool Variable_TablesExist() { return true; }
