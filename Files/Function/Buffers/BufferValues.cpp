// Buffer built-ins that write, read and position values and change sizes.
#include "Files/Base/Console.h"
#include "Files/Buffer/BufferRValue.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Function/Buffers/BufferArguments.h"
#include "Files/Function/Buffers/BufferBuiltins.h"
#include "Files/Function/Common/BuiltinArguments.h"

namespace {

// What Read leaves in the value after a read past the end.
constexpr double kReadOutsideValue = kBufferOutside;

// Used by the five built-ins that take a data type: write, read, poke, peek and fill. It is a
// plain cast of the number.
eBuffer_Type TypeArgument(RValue* arguments, int index) {
  return static_cast<eBuffer_Type>(QJGetInt32(arguments, index));
}

}  // namespace

// The -1 set first remains when there is no buffer; otherwise the return value of Write becomes
// the result.
void F_BufferWrite(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<3> arguments(argumentCount, given);
  SetRealResult(result, -1);
  IBuffer* buffer = BufferArgument(arguments, 0);
  if (buffer == nullptr) return;
  const eBuffer_Type type = TypeArgument(arguments, 1);
  RValue* value = &arguments[2];
  if (value->Kind() == VALUE_UNDEFINED) {
    // The message counts arguments from one, so argument 3 is arguments[2]. The function name is
    // looked up at run time.
    QJError("%s: argument 3 incorrect type (%s) expecting a Number (QJGR)", CurrentFunctionName(),
            KindName(value));
  }
  SetRealResult(result, buffer->Write(type, value));
}

// Read stores the value straight into the result, which also serves as its channel for reporting
// what went wrong. That is why the result has to be examined after a failure before it is reset to
// 0.
void F_BufferRead(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<2> arguments(argumentCount, given);
  SetRealResult(result, 0);
  IBuffer* buffer = BufferArgument(arguments, 0);
  if (buffer == nullptr) return;
  const eBuffer_Type type = TypeArgument(arguments, 1);
  // On success the result already holds the value that was read, of whatever kind Read gave it, so
  // nothing may overwrite it.
  if (buffer->Read(type, &result) == kBufferOk) return;
  // This must be worked out before the next line replaces the result. The kind is tested first
  // because val is meaningful as a number only for a real.
  const bool outside = result.Kind() == VALUE_REAL && result.val == kReadOutsideValue;
  SetRealResult(result, 0);
  // Only a read past the end raises an error; other failures answer 0 quietly.
  if (outside) QJError("Attempting to read from outside the buffer, returning 0");
}

// Peek and poke are flattened: scripts call them once per byte, and in a
// unity build the compiler stops inlining the small readers and the table
// lookup they are made of, leaving a chain of calls per byte.
__attribute__((flatten)) void F_BufferPoke(RValue&, CInstance*, CInstance*, int argumentCount,
                                           RValue* given) {
  // Script order is buffer, offset, type, value. The value is passed on by address, and no result
  // is set.
  PaddedArguments<4> arguments(argumentCount, given);
  IBuffer* buffer = BufferArgument(arguments, 0);
  if (buffer == nullptr) return;
  BufferPokeValue(*buffer, QJGetInt32(arguments, 1), TypeArgument(arguments, 2), &arguments[3]);
}

__attribute__((flatten)) void F_BufferPeek(RValue& result, CInstance*, CInstance*, int argumentCount,
                                           RValue* given) {
  PaddedArguments<3> arguments(argumentCount, given);
  // Whatever the result held is released before it is overwritten, since setting it to undefined
  // first would lose track of that content. Undefined is then the answer when there is no buffer.
  FREE_RValue(&result);
  RValue_SetUndefined(&result);
  IBuffer* buffer = BufferArgument(arguments, 0);
  if (buffer == nullptr) return;
  BufferPeekValue(*buffer, QJGetInt32(arguments, 1), TypeArgument(arguments, 2), &result);
}

// The second argument selects the origin and the third is the distance from it. The script
// receives what Seek returns, or -1 without a buffer.
void F_BufferSeek(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<3> arguments(argumentCount, given);
  SetRealResult(result, -1);
  IBuffer* buffer = BufferArgument(arguments, 0);
  if (buffer == nullptr) return;
  const auto origin = static_cast<eBuffer_Seek>(QJGetInt32(arguments, 1));
  SetRealResult(result, buffer->Seek(origin, QJGetInt32(arguments, 2)));
}

// The script gives the value before the size, but Fill wants the size earlier. A script call with
// offset 0, value 255 and size 64 becomes Fill(0, 64, type, address of the 255, -1, true).
void F_BufferFill(RValue&, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<5> arguments(argumentCount, given);
  IBuffer* buffer = BufferArgument(arguments, 0);
  if (buffer == nullptr) return;
  const int offset = QJGetInt32(arguments, 1);
  const eBuffer_Type type = TypeArgument(arguments, 2);
  const int size = QJGetInt32(arguments, 4);
  buffer->Fill(offset, size, type, &arguments[3], -1, true);  // no stride, gaps cleared
}

// Uses BufferArgument, as the position and used size queries below do, and not the quiet lookup
// behind buffer_get_type. The -1 stands when no buffer comes back.
void F_BufferGetSize(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<1> arguments(argumentCount, given);
  SetRealResult(result, -1);
  if (IBuffer* buffer = BufferArgument(arguments, 0)) SetRealResult(result, buffer->Size());
}

void F_BufferTell(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<1> arguments(argumentCount, given);
  SetRealResult(result, -1);
  if (IBuffer* buffer = BufferArgument(arguments, 0)) SetRealResult(result, buffer->Position());
}

void F_BufferGetUsedSize(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<1> arguments(argumentCount, given);
  SetRealResult(result, -1);
  if (IBuffer* buffer = BufferArgument(arguments, 0)) SetRealResult(result, buffer->UsedSize());
}

// Sets no result, so a script can learn whether the size changed only by asking for it afterwards.
void F_BufferResize(RValue&, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<2> arguments(argumentCount, given);
  IBuffer* buffer = BufferArgument(arguments, 0);
  if (buffer == nullptr) return;
  const int size = QJGetInt32(arguments, 1);
  // Audio still reading the block keeps it where it is, at its old size.
  if (buffer->m_PinCount > 0) {
    dbg_csol->Output("buffer_resize: the buffer is playing and keeps its size\n");
    return;
  }
  // Reached only with a pin count of 0 or less, so no reader depends on the old block while it is
  // resized.
  buffer->Resize(size);
}

void F_BufferSetUsedSize(RValue&, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<2> arguments(argumentCount, given);
  IBuffer* buffer = BufferArgument(arguments, 0);
  if (buffer == nullptr) return;
  const int size = QJGetInt32(arguments, 1);
  // Zero passes this test, but since the used size only rises, it changes nothing.
  if (size < 0) {
    QJError("Illegal size passed to buffer_set_used_size %d", size);
    return;
  }
  // With a size of 100 and 40 bytes used, 60 raises the used size to 60, 20 leaves it at 40 and
  // 500 gives 100.
  buffer->RaiseUsedSize(size);  // only ever raised, capped at the size
}

// The result is a null pointer until a buffer is found, so a bad handle never leaves an old value
// in it.
void F_BufferGetAddress(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<1> arguments(argumentCount, given);
  FREE_RValue(&result);
  RValue_SetPtr(&result, nullptr);
  IBuffer* buffer = BufferArgument(arguments, 0);
  if (buffer == nullptr) return;
  // The address points into the buffer's own block and is not a copy. It is good only as long as
  // that block stays where it is, which a resize or a delete can end.
  RValue_SetPtr(&result, buffer->Data());
}
