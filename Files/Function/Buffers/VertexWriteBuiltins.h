// The twelve vertex write names ("vertex_position" ... "vertex_ubyte4"),
// each with a checking and a fast handler.
#pragma once

#include <span>

#include "Files/Code/FunctionRegistry.h"

struct Buffer_Vertex;

struct VertexWriter {
  const char* name;
  int argumentCount;  // the buffer and the values
  TRoutine checking;
  TRoutine fast;
};

// In registration order.
std::span<const VertexWriter> VertexWriters();

// The common entry of the checking writers: result real 0, then the argument
// count, the buffer (live, unfrozen, open) checked with the "VERTEX BUILDER:"
// messages, and room made for a vertex being started. Null after raising.
Buffer_Vertex* Init_Vertex_Write(RValue& result, int argumentCount, RValue* arguments, int expected);
