/*
 * Answers null for every index, so callers must handle a missing buffer or format.
 */
#include "Files/Buffer/VertexBufferStub.h"

Buffer_Vertex* GetBufferVertex(int) { return nullptr; }
VertexFormat* GetVertexFormat(int) { return nullptr; }
