// The script table's storage, shared by the table's lookups and its loader.
#pragma once

#include <vector>

class CScript;

extern std::vector<CScript*> g_Script_Main;
extern std::vector<char*> g_Script_Main_names;  // owned copies, parallel to the table

char* Script_CopyName(const char* text);
void Script_EmptyTable();
// Forgets the name index; the loader calls it once the names are in.
void Script_ForgetNameIndex();
