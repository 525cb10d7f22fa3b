// Reading buffer handles and writing handle results, shared by the buffer
// built-in files.
#pragma once

#include <cstdint>

#include "Files/Buffer/BufferTable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"

// The largest alignment a buffer may be created with.
inline constexpr int kMaxBufferAlignment = 1024;

// The handle of argument `index`. The reader raises for a value of another
// kind and for an index outside the table.
inline int BufferHandleArgument(RValue* arguments, int index) {
  return QJGetRef(arguments, index, REFTYPE_BUFFER, BufferManager_GetBufferCount(), nullptr);
}

// The buffer of argument `index`; a free slot raises `freeMessage` (which
// formats the handle with %d) and answers null.
inline IBuffer* BufferArgument(RValue* arguments, int index,
                               const char* freeMessage = "Illegal Buffer Index %d") {
  const int handle = BufferHandleArgument(arguments, index);
  IBuffer* buffer = GetIBuffer(handle);
  if (buffer == nullptr) QJError(freeMessage, handle);
  return buffer;
}

inline void SetBufferResult(RValue& result, int handle) {
  FREE_RValue(&result);
  RValue_SetRef(&result, REFTYPE_BUFFER, handle);
}
