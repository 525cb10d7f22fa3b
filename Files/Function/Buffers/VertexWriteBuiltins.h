// The twelve vertex write names ("vertex_position" ... "vertex_ubyte4"),
// each with a checking and a fast handler.
#pragma once

#include <span>

#include "Files/Code/FunctionRegistry.h"

struct VertexWriter {
  const char* name;
  int argumentCount;  // the buffer and the values
  TRoutine checking;
  TRoutine fast;
  TQuickRoutine quick;  // the fast one's quicker form
};

// In registration order.
std::span<const VertexWriter> VertexWriters();
