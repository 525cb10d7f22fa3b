// The global object and the head of the scope chain (defined with the global
// variables), and the instance a with-iteration yields first (a stub until
// with-iteration lands).
#pragma once

class QJObjectBase;
class CInstance;

extern QJObjectBase* g_pGlobal;
extern QJObjectBase* g_pScopeHead;

// The first instance a with-iteration over target yields, or null.
QJObjectBase* QJKZL_GetObject(CInstance* self, CInstance* other, int target);
