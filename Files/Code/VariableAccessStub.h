// Variable access of the instance layer, as the value model uses it.
#pragma once

#include <cstdint>

struct RValue;
class QJObjectBase;

constexpr int32_t ARRAY_INDEX_NO_INDEX = INT32_MIN;

// The variable id of a member name, -1 when there is none.
int Code_Variable_Find_Slot_From_Name(QJObjectBase* object, const char* name);
bool Variable_GetValue_Direct(QJObjectBase* object, int variableId, int arrayIndex, RValue* result,
                              bool prepareArray, bool partOfSet);
// The instance a number (an id or an object index) names, or null after a
// script error.
QJObjectBase* QJKZL_FindInstance(int64_t number);
// The same lookup without the error.
QJObjectBase* Instance_FindByNumber(int64_t number);
