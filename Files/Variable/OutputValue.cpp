/*
 * Prints a script value as text, choosing the format by the value's kind and writing piece by
 * piece to the console. Arrays print their elements by calling OutputValue again, so nested arrays
 * come out nested. The error window functions at the end are separate: they pass text to the
 * g_pShowErrorForm hook.
 */
#include <cmath>

#include "Files/Base/Console.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Variable/GlobalVariables.h"

namespace {
constexpr int kArrayElementsShown = 30;
}

void OutputValue(tagIConsole* console, const RValue* value) {
  switch (value->Kind()) {
    case VALUE_REAL: {
      const double number = value->val;
      // The range test comes before the cast because converting an out-of-range double to int is
      // undefined. So 3.0 prints as 3, 2.5 as 2.500000 and 3000000000.0 as 3000000000.000000.
      if (std::floor(number) == number && number >= -2147483648.0 && number <= 2147483647.0) {
        console->Output("%d", static_cast<int>(number));
      } else {
        console->Output("%f", number);
      }
      break;
    }
    case VALUE_STRING: {
      const char* text = RValue_StringText(value);
      console->Output("\"%s\"", text != nullptr ? text : "");
      break;
    }
    case VALUE_ARRAY: {
      console->Output("{ ");
      const RefDynamicArrayOfRValue* array = value->pRefArray;
      // An array value without storage counts as length 0 and prints just the braces.
      const int length = array != nullptr && array->m_Array != nullptr ? array->m_length : 0;
      for (int i = 0; i < length && i < kArrayElementsShown; ++i) {
        // The separator goes before each element but the first: 1 and 2 print as { 1 ,2 }.
        if (i > 0) console->Output(" ,");
        OutputValue(console, &array->m_Array[i]);
      }
      if (length > kArrayElementsShown) console->Output(" ... ");
      console->Output(" }");
      break;
    }
    case VALUE_PTR:
      console->Output("%p", value->ptr);
      break;
    case VALUE_UNDEFINED:
      console->Output("undefined");
      break;
    case VALUE_OBJECT:
      console->Output("[[Object %p]]", static_cast<void*>(value->pObj));
      break;
    case VALUE_INT32:
    case VALUE_REF:
      console->Output("%d", value->v32);
      break;
    case VALUE_INT64:
      console->Output("%ld", static_cast<long>(value->v64));
      break;
    case VALUE_BOOL:
      // A bool is kept in the real field, so any nonzero number there prints true.
      console->Output(value->val != 0.0 ? "true" : "false");
      break;
    case VALUE_ITERATOR:
      console->Output("iterator");
      break;
    case VALUE_UNSET:
      console->Output("unset");
      break;
    default:
      console->Output("UNKNOWN TYPE!!!");
      break;
  }
}

// The error window keeps no state of its own.
void Code_Error::Create() {}

int Code_Error::Show(const char* text) {
  // Without a hook the text is dropped, and the answer is still 1.
  if (g_pShowErrorForm != nullptr) g_pShowErrorForm(text, true);
  return 1;
}

void Code_Error_Create() { Code_Error::Create(); }
