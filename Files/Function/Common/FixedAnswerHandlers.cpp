/*
 * Binds table names to handlers that ignore their arguments and overwrite the result with a
 * constant. Registration scans the table for rows by family or by name, and turns each row's
 * answer code into a routine for Function_Add. The handlers keep no state of their own, so many
 * names can share one.
 */
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/Common/FixedAnswerNames.h"

namespace {

TRoutine FixedAnswerRoutine(FixedAnswer answer) {
  switch (answer) {
    case kAnswerNotSupported:
      return F_Platform_Function_Not_Supported;
    case kAnswerWin8:
      return F_Quja_Win8_NULL;
    case kAnswerUWP:
      return F_Quja_WinUWP_NULL;
    case kAnswerZero:
    // A code outside the enum also answers real 0, so no name is bound to a null routine.
    default:
      return F_StubFuncReal;
  }
}

void RegisterFixedAnswer(const FixedAnswerName& entry) {
  Function_Add(entry.name, FixedAnswerRoutine(entry.answer), entry.argumentCount, true);
}

}  // namespace

void F_Platform_Function_Not_Supported(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, -1);
}

void F_StubFuncReal(RValue& result, CInstance*, CInstance*, int, RValue*) { SetRealResult(result, 0); }

void F_StubFuncString(RValue& result, CInstance*, CInstance*, int, RValue*) { SetStringResult(result, ""); }

void F_Quja_Win8_NULL(RValue& result, CInstance*, CInstance*, int, RValue*) {
  dbg_csol->Output("Windows8 functionality not supported\n");
  SetRealResult(result, 0);
}

void F_Quja_WinUWP_NULL(RValue& result, CInstance*, CInstance*, int, RValue*) {
  dbg_csol->Output("Windows UWP functionality not supported\n");
  SetRealResult(result, 0);
}

void FixedAnswerNames_Register(NameFamily family) {
  for (int i = 0; i < kFixedAnswerNameCount; ++i)
    if (kFixedAnswerNames[i].family == family) RegisterFixedAnswer(kFixedAnswerNames[i]);
}

void FixedAnswerNames_RegisterAgain(const char* name) {
  for (int i = 0; i < kFixedAnswerNameCount; ++i) {
    // The first match ends the scan; a name missing from the table registers nothing and reports
    // nothing.
    if (std::strcmp(kFixedAnswerNames[i].name, name) == 0) {
      RegisterFixedAnswer(kFixedAnswerNames[i]);
      return;
    }
  }
}
