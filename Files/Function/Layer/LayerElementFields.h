// The one run every element setter and getter shares: the result -1, the
// count checked, the element's record found, and only then the value read
// (a setter) or the field answered (a getter, with its own answer for a
// missing element). The families differ only in their count text and in
// how they find the record.
#pragma once

#include "Files/Code/RValue.h"
#include "Files/Function/Common/BuiltinResult.h"

using ElementCountCheck = bool (*)(int argumentCount, int expected, const char* name);

template <typename Record, typename Field>
void SetRecordField(RValue& result, int argumentCount, RValue* arguments, ElementCountCheck countIs,
                    const char* name, Record* (*find)(RValue*), Field Record::*field,
                    Field (*read)(RValue*, int)) {
  SetRealResult(result, -1.0);
  if (!countIs(argumentCount, 2, name)) return;
  if (Record* record = find(arguments)) record->*field = read(arguments, 1);
}

template <typename Record, typename Field>
void GetRecordField(RValue& result, int argumentCount, RValue* arguments, ElementCountCheck countIs,
                    const char* name, Record* (*find)(RValue*), Field Record::*field, double missing) {
  SetRealResult(result, -1.0);
  if (!countIs(argumentCount, 1, name)) return;
  SetRealResult(result, missing);
  if (Record* record = find(arguments)) SetRealResult(result, static_cast<double>(record->*field));
}
