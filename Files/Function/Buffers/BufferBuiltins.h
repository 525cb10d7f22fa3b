// The "buffer_" built-ins: scripts create, read, write, copy, save and load
// byte buffers by handle (see Files/Buffer/BufferTable.h).
#pragma once

struct RValue;
class CInstance;

#define BUFFER_BUILTIN(name) \
  void name(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments)
// Creation, deletion, queries (BufferLifetime.cpp).
BUFFER_BUILTIN(F_BufferCreate);
BUFFER_BUILTIN(F_BufferDelete);
BUFFER_BUILTIN(F_BufferExists);
BUFFER_BUILTIN(F_BufferGetType);
BUFFER_BUILTIN(F_BufferGetAlignment);
BUFFER_BUILTIN(F_BufferSizeof);
BUFFER_BUILTIN(F_BufferCompress);
BUFFER_BUILTIN(F_BufferDecompress);
BUFFER_BUILTIN(F_BufferLoad);
BUFFER_BUILTIN(F_BufferBase64Decode);
// Values, positions and sizes (BufferValues.cpp).
BUFFER_BUILTIN(F_BufferWrite);
BUFFER_BUILTIN(F_BufferRead);
BUFFER_BUILTIN(F_BufferPoke);
BUFFER_BUILTIN(F_BufferPeek);
BUFFER_BUILTIN(F_BufferSeek);
BUFFER_BUILTIN(F_BufferFill);
BUFFER_BUILTIN(F_BufferGetSize);
BUFFER_BUILTIN(F_BufferTell);
BUFFER_BUILTIN(F_BufferResize);
BUFFER_BUILTIN(F_BufferGetUsedSize);
BUFFER_BUILTIN(F_BufferSetUsedSize);
BUFFER_BUILTIN(F_BufferGetAddress);
// Files, text and digests (BufferTransfers.cpp).
BUFFER_BUILTIN(F_BufferSave);
BUFFER_BUILTIN(F_BufferSaveExt);
BUFFER_BUILTIN(F_BufferLoadExt);
BUFFER_BUILTIN(F_BufferLoadPartial);
BUFFER_BUILTIN(F_BufferMD5);
BUFFER_BUILTIN(F_BufferSHA1);
BUFFER_BUILTIN(F_BufferCRC32);
BUFFER_BUILTIN(F_BufferBase64Encode);
BUFFER_BUILTIN(F_BufferBase64DecodeExt);
// Copies between buffers (BufferCopies.cpp).
BUFFER_BUILTIN(F_BufferCopy);
BUFFER_BUILTIN(F_BufferCopyStride);
// Surfaces and vertex buffers (BufferGraphics.cpp).
BUFFER_BUILTIN(F_BufferGetSurface);
BUFFER_BUILTIN(F_BufferGetSurfaceDepth);
BUFFER_BUILTIN(F_BufferSetSurface);
BUFFER_BUILTIN(F_BufferSetSurfaceDepth);
BUFFER_BUILTIN(F_BufferCreateFromVertexBuffer);
BUFFER_BUILTIN(F_BufferCreateFromVertexBufferExt);
BUFFER_BUILTIN(F_BufferCopyFromVertexBuffer);
// Asynchronous save and load with groups (BufferAsyncBuiltins.cpp).
BUFFER_BUILTIN(F_BufferSaveAsync);
BUFFER_BUILTIN(F_BufferLoadAsync);
BUFFER_BUILTIN(F_BufferAsyncGroupBegin);
BUFFER_BUILTIN(F_BufferAsyncGroupEnd);
BUFFER_BUILTIN(F_BufferAsyncGroupOption);
#undef BUFFER_BUILTIN

// Creates "g_pBufferMutex" (once) and registers the built-ins in their
// registry order.
void InitBufferFunctions();
