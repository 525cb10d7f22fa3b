// The vertex-buffer built-ins ("vertex_create_buffer" ...
// "vertex_update_buffer_from_vertex") over Files/Vertex: create, open, write,
// close, freeze, submit, measure and copy vertex buffers.
#pragma once

struct RValue;
class CInstance;

// Registers the 26 names in their order with the checking variants and
// installs the vertex buffers' handle check and shutdown hook; run from the
// "Buffers.." group entry.
void InitBufferVertexFunctions();
// The checking variants (true) or the fast ones of the 12 write names,
// vertex_submit, vertex_submit_ext and vertex_freeze; SetDebugMode calls it.
void Setup_VertexBufferFunctions(bool checking);

// The copies (VertexCopyBuiltins.cpp).
void F_Vertex_Create_Buffer_From_Buffer(RValue& result, CInstance*, CInstance*, int argumentCount,
                                        RValue* arguments);
void F_Vertex_Create_Buffer_From_Buffer_Ext(RValue& result, CInstance*, CInstance*, int argumentCount,
                                            RValue* arguments);
void F_Vertex_Update_Buffer_From_Buffer(RValue& result, CInstance*, CInstance*, int argumentCount,
                                        RValue* arguments);
void F_Vertex_Update_Buffer_From_Vertex(RValue& result, CInstance*, CInstance*, int argumentCount,
                                        RValue* arguments);
