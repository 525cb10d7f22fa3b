// Warns on the debug console about references that a rollback frame cannot
// keep: persistent managed instances carry their variables from room to
// room, and a reference to an instance that is not a living managed
// instance of the new room is saved as undefined.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "Files/Code/RValue.h"

class CInstance;
class QJObjectBase;
class StructVarsMap;
struct RefDynamicArrayOfRValue;

namespace Rollback {

// Walks the persistent managed instances of the current room. Changes
// nothing; only prints.
void Check_Dead_Refs();

class DeadRefsCheckContext {
 public:
  explicit DeadRefsCheckContext(const std::vector<CInstance*>& instances);

  void CheckInstance(CInstance* instance);
  void CheckHashMap(QJObjectBase* root, StructVarsMap* map);
  void CheckVariable(QJObjectBase* root, int slot, RValue* value);
  // `slot` names the variable the value belongs to.
  void CheckRValue(QJObjectBase* root, int slot, RValue* value);
  void CheckQJArray(QJObjectBase* root, int slot, RefDynamicArrayOfRValue* array);
  void CheckQJObject(QJObjectBase* root, RValue* value);
  bool IsChecked(QJObjectBase* root, QJObjectBase* object) const;

 private:
  std::unordered_set<int32_t> m_liveIds;
  std::unordered_set<QJObjectBase*> m_checked;
  int m_depth = 0;
};

}  // namespace Rollback
