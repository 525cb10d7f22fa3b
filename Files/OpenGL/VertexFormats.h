// Vertex formats as the batch and the shader blocks see them: the three
// built-in layouts are named by their size in bytes (16 position + colour,
// 24 adds texture coordinates, 36 adds a normal); a script-defined format
// has an id with bit 24 set and is found through the lookup the vertex-format
// module installs.
#pragma once

enum : int {
  kLayoutColour = 16,    // 0 position xyz, 12 colour RGBA bytes
  kLayoutTextured = 24,  // 16 texture uv
  kLayoutNormal = 36,    // 12 normal xyz, 24 colour, 28 texture uv
  kScriptFormatBit = 0x1000000,
};

// What OpenGL is told about one element (CreateNativeVertexFormat).
struct GLNativeElement {
  unsigned type;  // GL_FLOAT or GL_UNSIGNED_BYTE
  int components;
  bool normalised;
  int usageIndex;  // position among the elements of the same usage
};

struct GLVertexElement {
  int offset;  // bytes into the vertex
  int type;    // 1-4 floats, 5 colour, 6 four bytes
  int usage;   // 1 position, 2 colour, 3 normal, 4 texture coordinate
};

struct GLVertexFormat {
  int id = 0;
  int elementCount = 0;
  const GLVertexElement* elements = nullptr;
  GLNativeElement* native = nullptr;  // one per element once created
  int byteSize = 0;                   // the stride
};

// Finds a script format by id (null when there is none).
using GLVertexFormatLookup = GLVertexFormat* (*)(int id);
// Null: no script formats exist.
void VertexFormats_SetLookup(GLVertexFormatLookup lookup);
GLVertexFormat* VertexFormats_Find(int id);

// Bytes per vertex: the id of a built-in layout, a script format's size, or
// 1 (with "Invalid vertex format: 0x..." logged) for an unknown script id.
int VertexFormats_Size(int id);

void CreateNativeVertexFormat(GLVertexFormat* format);
void FreeVertexFormat(GLVertexFormat* format);
