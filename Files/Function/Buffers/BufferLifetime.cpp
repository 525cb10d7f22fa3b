// Buffer built-ins that create, delete and describe buffers.
#include <memory>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Function/Buffers/BufferArguments.h"
#include "Files/Function/Buffers/BufferBuiltins.h"
#include "Files/Function/Common/BuiltinArguments.h"

namespace {

// The kinds a handle may be read from; others answer "no buffer" quietly.
bool CanHoldHandle(const RValue& value) {
  // The test looks only at the value's kind, so a value that passes may still name no buffer; the
  // table lookup made afterwards settles that.
  switch (value.Kind()) {
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF:
      return true;
    default:
      return false;
  }
}

// The buffer of the first argument for the queries that answer -1: other
// kinds and free slots give null without an error.
IBuffer* QuietBufferArgument(RValue* arguments) {
  // The kind has to be tested before the handle is read, so that a value of another kind never
  // reaches BufferHandleArgument and the query stays quiet.
  if (!CanHoldHandle(arguments[0])) return nullptr;
  return GetIBuffer(BufferHandleArgument(arguments, 0));
}

// A result buffer for a compressed or decompressed block: the source's type
// and alignment; it owns the block (a fast one copies it, and the block goes).
void AdoptBlock(RValue& result, IBuffer& source, unsigned char* block, unsigned int length) {
  // With no block there is nothing to wrap or free, and the result keeps the buffer result of -1
  // that both callers set beforehand.
  if (block == nullptr) return;
  // A block without bytes makes no buffer. Nothing will take it over, so it is freed here and the
  // result stays at -1.
  if (length == 0) {
    MemoryManager::Free(block);
    return;
  }
  // The new buffer is exactly as long as the block: 100 bytes from a source with alignment 4 give
  // a buffer of size 100 with alignment 4.
  const int handle =
      AllocateIBuffer(block, static_cast<int>(length), true, source.Type(), source.Alignment());
  // This must come after the allocation, which still reads the block when it copies it. For the
  // other types the new buffer goes on using this memory, so freeing it here would leave that
  // buffer with a dangling pointer.
  if (source.Type() == eBuffer_Format_Fast) MemoryManager::Free(block);
  SetBufferResult(result, handle);
}

}  // namespace

// The result starts as the number -1 and is replaced only once a buffer exists, so each early
// return answers -1. The size is checked before the alignment, so a call with both wrong reports
// the size. A size of 0 is accepted.
void F_BufferCreate(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<3> arguments(argumentCount, given);
  SetRealResult(result, -1);
  const int size = QJGetInt32(arguments, 0);
  const int type = QJGetInt32(arguments, 1);
  const int alignment = QJGetInt32(arguments, 2);
  if (size < 0) {
    QJError("buffer_create: Illegal size %d", size);
    return;
  }
  // Both limits are inclusive: 1 and kMaxBufferAlignment pass, 0 is refused.
  if (alignment < 1 || alignment > kMaxBufferAlignment) {
    QJError("buffer_create: Illegal alignment size %d", alignment);
    return;
  }
  const int handle = CreateBuffer(size, static_cast<eBuffer_Format>(type), alignment);
  // A negative handle means that no buffer was made, and the -1 from the start stands.
  if (handle >= 0) SetBufferResult(result, handle);
}

// The check for other holders and the deletion happen within one call to DeleteBufferIfUnused, so
// they cannot be split by another user of the table. Only the InUse outcome raises an error here,
// and the result is left untouched.
void F_BufferDelete(RValue&, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<1> arguments(argumentCount, given);
  const int handle = BufferHandleArgument(arguments, 0);
  // Filled in by DeleteBufferIfUnused and needed only for the error text.
  int holders = 0;
  // The table lock is released inside before the error is raised.
  if (DeleteBufferIfUnused(handle, holders) == BufferDeleteResult::InUse) {
    QJError("Cannot delete buffer, it's in use by %d others", holders);
  }
}

// Answers true only if the argument's kind can hold a handle and the table has a buffer for it.
// The false set first covers the early return.
void F_BufferExists(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<1> arguments(argumentCount, given);
  SetBoolResult(result, false);
  if (!CanHoldHandle(arguments[0])) return;
  // The handle is read with QJGetRef directly and the current buffer count is passed along, unlike
  // the other queries here, which go through BufferHandleArgument. The lookup below gives the
  // actual answer.
  const int handle =
      QJGetRef(arguments, 0, REFTYPE_BUFFER, BufferManager_GetBufferCount(), nullptr, true, true);
  SetBoolResult(result, GetIBuffer(handle) != nullptr);
}

// Gives the buffer's format as a number, or -1 without an error when there is no such buffer.
void F_BufferGetType(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<1> arguments(argumentCount, given);
  SetRealResult(result, -1);
  if (IBuffer* buffer = QuietBufferArgument(arguments)) SetRealResult(result, buffer->Type());
}

void F_BufferGetAlignment(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<1> arguments(argumentCount, given);
  SetRealResult(result, -1);
  if (IBuffer* buffer = QuietBufferArgument(arguments)) SetRealResult(result, buffer->Alignment());
}

// The argument is a data type and not a handle, so no buffer is looked up and there is no failure
// path here.
void F_BufferSizeof(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<1> arguments(argumentCount, given);
  SetRealResult(result, IBuffer::SizeOf(static_cast<eBuffer_Type>(QJGetInt32(arguments, 0))));
}

// The source buffer stays in the table as it is; the compressed bytes go into a new buffer built
// by AdoptBlock.
void F_BufferCompress(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<3> arguments(argumentCount, given);
  SetBufferResult(result, -1);
  IBuffer* buffer = BufferArgument(arguments, 0, "Error in buffer_compress(): Illegal Buffer Index");
  if (buffer == nullptr) return;
  unsigned int length = 0;
  // The returned block belongs to this function until AdoptBlock takes it, and length receives its
  // byte count. A return added between the two calls would leak the block.
  unsigned char* block = buffer->Compress(QJGetInt32(arguments, 1), QJGetInt32(arguments, 2), length);
  AdoptBlock(result, *buffer, block, length);
}

// Takes no range, unlike compressing: Decompress gets only the place for the length. The new
// buffer has the type and alignment of the compressed one.
void F_BufferDecompress(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<1> arguments(argumentCount, given);
  SetBufferResult(result, -1);
  IBuffer* buffer = BufferArgument(arguments, 0, "Error in buffer_decompress(): Illegal Buffer Index");
  if (buffer == nullptr) return;
  unsigned int length = 0;
  unsigned char* block = buffer->Decompress(length);
  AdoptBlock(result, *buffer, block, length);
}

void F_BufferLoad(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<1> arguments(argumentCount, given);
  SetRealResult(result, -1);
  const char* name = QJGetString(arguments, 0);
  // The unique_ptr owns the buffer while loading can still fail, so the early return below
  // destroys it.
  auto buffer = std::make_unique<Buffer_Standard>();
  // The arguments after the name are source offset, source size and a last value the script can
  // choose in F_BufferLoadExt. A failure goes to the console and not to a script error, and the
  // script sees -1.
  if (!buffer->Load(name, 0, -1, 0)) {
    dbg_csol->Output("ERROR!!! :: Failed to open file: %s for buffer_load()\n", name);
    return;
  }
  // A table slot is taken only after the load succeeded, so a failed load uses up none. The
  // release then passes ownership to the table; without it the buffer would be destroyed at the
  // end of this function while the table still pointed to it.
  const int handle = AllocBuffer();
  BufferTable_Store(handle, buffer.release());
  SetBufferResult(result, handle);
}

// Follows the same steps as F_BufferLoad with a text as the source, but a text that fails to
// decode gives -1 without a console message.
void F_BufferBase64Decode(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<1> arguments(argumentCount, given);
  SetBufferResult(result, -1);
  const char* text = QJGetString(arguments, 0);
  auto buffer = std::make_unique<Buffer_Standard>();
  if (!buffer->Base64decode(text, 0, -1)) return;
  const int handle = AllocBuffer();
  BufferTable_Store(handle, buffer.release());
  SetBufferResult(result, handle);
}
