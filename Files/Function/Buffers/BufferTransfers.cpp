// Buffer built-ins that move bytes to and from files and texts, and digest
// ranges of a buffer.
#include "Files/Base/Console.h"
#include "Files/Function/Buffers/BufferArguments.h"
#include "Files/Function/Buffers/BufferBuiltins.h"
#include "Files/Function/Common/BuiltinArguments.h"

namespace {

using Digest = void (IBuffer::*)(RValue*, int, int);

// Shared body of the four built-ins that turn a range of a buffer into a result. The caller picks
// the work by passing a member function of IBuffer, which writes the result itself. When
// BufferArgument gives null, the result is left untouched.
void DigestRange(RValue& result, int argumentCount, RValue* given, Digest digest) {
  PaddedArguments<3> arguments(argumentCount, given);
  IBuffer* buffer = BufferArgument(arguments, 0);
  if (buffer == nullptr) return;
  // Offset and size go to the chosen method as the script gave them; no range check is made at
  // this level.
  const int offset = QJGetInt32(arguments, 1);
  const int size = QJGetInt32(arguments, 2);
  (buffer->*digest)(&result, offset, size);
}

}  // namespace

// The whole buffer is written: offset 0, and -1 in place of a size. The result is set before the
// buffer is looked up, so a bad handle answers 0 as well.
void F_BufferSave(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<2> arguments(argumentCount, given);
  SetRealResult(result, 0);
  IBuffer* buffer = BufferArgument(arguments, 0);
  if (buffer == nullptr) return;
  const char* name = QJGetString(arguments, 1);
  // Scripts expect 0 whatever happens; a failure still leaves a trace.
  if (!buffer->Save(name, 0, -1))
    dbg_csol->Output("ERROR!!! :: Failed to save file: %s for buffer_save()\n", name);
}

// Takes the offset and size from the script where F_BufferSave passes 0 and -1. It sets no result
// and prints nothing itself.
void F_BufferSaveExt(RValue&, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<4> arguments(argumentCount, given);
  IBuffer* buffer = BufferArgument(arguments, 0);
  if (buffer == nullptr) return;
  const char* name = QJGetString(arguments, 1);
  buffer->Save(name, QJGetInt32(arguments, 2), QJGetInt32(arguments, 3));
}

// Loads into the buffer passed in. Source offset 0 and source size -1 are fixed, and only the last
// argument of Load comes from the script.
void F_BufferLoadExt(RValue&, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<3> arguments(argumentCount, given);
  IBuffer* buffer = BufferArgument(arguments, 0);
  if (buffer == nullptr) return;
  const char* name = QJGetString(arguments, 1);
  buffer->Load(name, 0, -1, QJGetInt32(arguments, 2));
}

// The script's order matches that of Load after the buffer and name: values 100, 50 and 8 become
// Load(name, 100, 50, 8), with 100 as the source offset and 50 as the source size.
void F_BufferLoadPartial(RValue&, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<5> arguments(argumentCount, given);
  IBuffer* buffer = BufferArgument(arguments, 0);
  if (buffer == nullptr) return;
  const char* name = QJGetString(arguments, 1);
  const int sourceOffset = QJGetInt32(arguments, 2);
  const int sourceSize = QJGetInt32(arguments, 3);
  buffer->Load(name, sourceOffset, sourceSize, QJGetInt32(arguments, 4));
}

void F_BufferMD5(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  DigestRange(result, argumentCount, given, &IBuffer::MD5);
}

void F_BufferSHA1(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  DigestRange(result, argumentCount, given, &IBuffer::SHA1);
}

void F_BufferCRC32(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  DigestRange(result, argumentCount, given, &IBuffer::CRC32);
}

// Encoding is no digest, but Base64encode has the same signature, so it can share the argument
// handling.
void F_BufferBase64Encode(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  DigestRange(result, argumentCount, given, &IBuffer::Base64encode);
}

// Writes into an existing buffer and sets no result. The script's third argument takes the place
// of the 0 that F_BufferBase64Decode passes, while the -1 is the same in both.
void F_BufferBase64DecodeExt(RValue&, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<3> arguments(argumentCount, given);
  IBuffer* buffer = BufferArgument(arguments, 0);
  if (buffer == nullptr) return;
  const char* text = QJGetString(arguments, 1);
  buffer->Base64decode(text, QJGetInt32(arguments, 2), -1);
}
