// Variables by name and by hash: the global variables, an instance's
// variables and a struct's members tested, read, written, removed, listed,
// counted and walked, a name's hash (its variable id), and the static struct
// behind a struct or a function. One handler serves the instance, struct and
// short names of each (variable_instance_get, variable_struct_get and
// struct_get are the same function).
#pragma once

struct RValue;
class CInstance;
class QJObjectBase;

#define VARIABLE_BUILTIN(name) \
  void name(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments)
VARIABLE_BUILTIN(F_VariableGlobalExists);
VARIABLE_BUILTIN(F_VariableGlobalGet);
VARIABLE_BUILTIN(F_VariableGlobalSet);
VARIABLE_BUILTIN(F_VariableInstanceExists);
VARIABLE_BUILTIN(F_VariableInstanceGet);
VARIABLE_BUILTIN(F_VariableInstanceSet);
VARIABLE_BUILTIN(F_VariableInstanceSetPre);
VARIABLE_BUILTIN(F_VariableInstanceSetPost);
VARIABLE_BUILTIN(F_VariableInstanceRemove);
VARIABLE_BUILTIN(F_VariableInstanceGetNames);
VARIABLE_BUILTIN(F_VariableInstanceNamesCount);
VARIABLE_BUILTIN(F_VariableGetHash);
VARIABLE_BUILTIN(F_VariableInstanceExistsFromHash);
VARIABLE_BUILTIN(F_VariableInstanceGetFromHash);
VARIABLE_BUILTIN(F_VariableInstanceSetFromHash);
VARIABLE_BUILTIN(F_VariableInstanceRemoveFromHash);
VARIABLE_BUILTIN(F_VariableInstanceForeach);
VARIABLE_BUILTIN(F_StaticGet);
VARIABLE_BUILTIN(F_StaticSet);
#undef VARIABLE_BUILTIN

// Compiled code's direct entries: the set and the removal by name.
void QJKZL_variable_struct_set(CInstance* self, CInstance* other, RValue& target, const char* name,
                               RValue& value);
void QJKZL_variable_struct_remove(CInstance* self, CInstance* other, RValue& target, const char* name);

// Whether the object has the variable: an instance when a read finds a set
// value, any other object when it or an object up its prototype chain holds
// the slot (a flat slot array holds every slot).
bool DoVariableInstanceExists(QJObjectBase* object, const char* name);
bool DoVariableInstanceExistsFromHash(QJObjectBase* object, int hash);
