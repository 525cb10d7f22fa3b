// Running an accessor's setter, as the property model does it. Replaced when
// the struct property model lands.
#pragma once

struct RValue;
class QJObjectBase;

// Runs the setter of accessor (the variable holding the accessor object) on
// object with value; 0 when done.
int Call_Accessor_Set(QJObjectBase* object, RValue* value, RValue* accessor);
