#pragma once
// The members JSON shows of a struct: its own and then each prototype's, each
// in slot order, leaving out unset values, methods and the static slot. Both
// the json-c encoder and the direct writer walk them, and must agree on which
// members a struct has and in what order.

#include "Files/Code/MethodValues.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Code/StructVarsMap.h"
#include "Files/Variable/VariableNames.h"

// visit(name, cell) for each member, nearest struct first; a prototype's
// member of a name a nearer struct gave also comes, for the caller to drop.
// A slot without a name comes as "".
template <typename Visit>
void ForEachJsonMember(QJObjectBase* object, Visit&& visit) {
  for (QJObjectBase* owner = object; owner != nullptr; owner = owner->m_pPrototype) {
    StructVarsMap* map = owner->m_qjvarsMap;
    if (map == nullptr) continue;
    for (int i = 0; i < map->capacity(); ++i) {
      const StructVarsMap::Element& element = map->ElementAt(i);
      if (element.hash == 0) continue;
      RValue* cell = element.cell;
      if (cell->Kind() == VALUE_UNSET || IsMethodValue(cell) || element.id == g_staticSlotIndex) continue;
      const char* name = Code_Variable_Find_Name(owner, element.id);
      visit(name != nullptr ? name : "", cell);
    }
  }
}
