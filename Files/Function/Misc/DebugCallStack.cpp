// debug_get_callstack: the frames of compiled and interpreted scripts that
// are running, innermost first, as "name:line" texts, and a last entry 0.
#include <string>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/CompiledCode.h"
#include "Files/Code/RefArray.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/Misc/DebugBuiltins.h"

namespace {

constexpr int kDefaultMaximum = 100;

}  // namespace

// Walks the linked frames twice: first to learn how large the array must be, then to fill it.
void F_VMGetCallStack(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  const int maximum = count > 0 ? QJGetInt32(arguments, 0) : kDefaultMaximum;
  int frames = 0;
  // A maximum of 0 or less counts no frames, so the array then holds just the closing 0. A larger
  // one cuts off the outermost frames.
  for (const SQJStackTrace* frame = SQJStackTrace::s_pStart; frame != nullptr && frames < maximum;
       frame = frame->pNext) {
    ++frames;
  }
  RefDynamicArrayOfRValue* array = ARRAY_RefAlloc(frames + 1);
  const SQJStackTrace* frame = SQJStackTrace::s_pStart;
  for (int i = 0; i < frames; ++i, frame = frame->pNext) {
    std::string text = frame->pName != nullptr ? frame->pName : "";
    // Lines are stored from 0 and shown from 1, so 11 becomes ":12"; a negative line adds nothing
    // and leaves the name alone.
    if (frame->line >= 0) text.append(":").append(std::to_string(frame->line + 1));
    // The slot is given a valid kind before SetStringResult replaces its value.
    RValue_SetUndefined(&array->m_Array[i]);
    SetStringResult(array->m_Array[i], text);
  }
  RValue_SetReal(&array->m_Array[frames], 0);
  FREE_RValue(&result);
  result.kind = VALUE_ARRAY;
  result.flags = 0;
  result.pRefArray = array;
}
