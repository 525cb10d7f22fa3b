// Compiled code passes instances and structs as CInstance*; both are objects
// of the object model.
#pragma once

class CInstance;
class QJObjectBase;

inline QJObjectBase* AsObject(CInstance* instance) { return reinterpret_cast<QJObjectBase*>(instance); }
inline CInstance* AsInstance(QJObjectBase* object) { return reinterpret_cast<CInstance*>(object); }
