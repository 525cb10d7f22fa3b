// Replaced when the object model's conversions and calls land. Until then a
// text converts with the runtime's own number reading, objects give NaN and
// nothing is called.
#include "Files/Code/ObjectModelStub.h"

#include <cmath>

#include "Files/Code/NumberParse.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefString.h"

void F_JS_ToNumber(RValue& result, const RValue& value, bool) {
  result.flags = 0;
  result.kind = VALUE_REAL;
  result.val = std::nan("");
  const char* text = RValue_StringText(&value);
  double number = 0;
  if (text != nullptr && tryParseDouble(text, &number)) result.val = number;
}

void Call_RValue(QJObjectBase*, RValue& result, RValue&, int, RValue*) { RValue_SetUndefined(&result); }
