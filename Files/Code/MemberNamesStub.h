// Member-name ids: the names of user variables and struct members share one
// id space, 100000 + the name's index in the instance name table.
#pragma once

class QJObjectBase;

// The id of a member name, adding the name when it is new.
int Code_Variable_FindAlloc_Slot_From_Name(QJObjectBase* object, const char* name);
// The name of a member id, "<unknown variable>" when there is none.
const char* Code_Variable_Find_Name(QJObjectBase* object, int id);
// The number of instance variables (the member count of new structs).
extern int g_nInstanceVariables;
// Whether the variable tables exist yet: before that script errors are shown
// at once instead of travelling as exceptions.
bool Variable_TablesExist();
