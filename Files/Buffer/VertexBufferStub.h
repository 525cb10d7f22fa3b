// Vertex buffers and vertex formats as the byte buffers see them. Replaced
// when the rendering core's vertex buffers land: until then no vertex buffer
// exists, so the built-ins that copy from one report that it doesn't.
#pragma once

struct VertexFormat {
  int m_ByteSize = 0;  // bytes of one vertex
};

struct Buffer_Vertex {
  unsigned char* m_pData = nullptr;
  int m_NumVerts = 0;
  int m_Format = -1;
  bool m_Frozen = false;
};

// The vertex buffer of an index, or null.
Buffer_Vertex* GetBufferVertex(int index);
// The vertex format of an index, or null.
VertexFormat* GetVertexFormat(int format);
