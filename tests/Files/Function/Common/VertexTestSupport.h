// The fixture of the vertex built-in tests: the format and buffer names
// registered (with the byte-buffer names, which make copy sources), empty
// format and buffer tables, and a console that records.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "Files/Buffer/BufferTable.h"
#include "Files/Code/HandleValidation.h"
#include "Files/Code/RefTypes.h"
#include "Files/Function/Buffers/BufferBuiltins.h"
#include "Files/Function/Buffers/VertexBufferBuiltins.h"
#include "Files/Function/Shaders/VertexFormatBuiltins.h"
#include "Files/Graphics/GraphicsFrame.h"
#include "Files/OpenGL/VertexFormats.h"
#include "Files/Vertex/BufferVertex.h"
#include "Files/Vertex/VertexFormat.h"
#include "common/graphics/CapturedConsole.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"

inline RValue Ref(uint32_t refType, int index) {
  RValue value;
  RValue_SetRef(&value, refType, index);
  return value;
}

class VertexBuiltinTest : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    ResetTables();
    InitBufferFunctions();
    InitVertexFormats();
    InitBufferVertexFunctions();
  }
  void TearDown() override {
    ResetTables();
    BuiltinTest::TearDown();
  }
  static void ResetTables() {
    VertexBuffers_Reset();
    VertexFormats_Reset();
    BufferTable_Reset();
    VertexFormats_SetLookup(nullptr);
    HandleValidation_SetVertexBufferCountSource(nullptr);
    HandleValidation_SetVertexFormatCountSource(nullptr);
    GraphicsFrame_SetHooks(GraphicsFrameHooks());
  }

  // A format of the typed adders named, e.g. {"position", "colour"}.
  RValue Format(std::initializer_list<const char*> adders) {
    Call("vertex_format_begin");
    for (const char* adder : adders) Call((std::string("vertex_format_add_") + adder).c_str());
    RValue format = Call("vertex_format_end");
    return format;
  }
  RValue NewBuffer(double size = 256) { return Call("vertex_create_buffer_ext", {Number(size)}); }
  std::string Error(const char* name, std::vector<RValue> args = {}) {
    return ErrorOf([&] { Call(name, args); });
  }
  static const Buffer_Vertex& Record(const RValue& buffer) {
    return *GetBufferVertex(RefIndexOf(buffer.v64));
  }
  static std::vector<uint8_t> Data(const RValue& buffer) {
    const Buffer_Vertex& record = Record(buffer);
    return std::vector<uint8_t>(record.m_pData, record.m_pData + record.m_WriteOffset);
  }
  // A byte buffer holding `bytes` written with buffer_write as u8 values.
  RValue ByteBuffer(const std::vector<uint8_t>& bytes, double type = 1) {
    RValue buffer =
        Call("buffer_create", {Number(std::max<size_t>(bytes.size(), 1)), Number(type), Number(1)});
    for (const uint8_t byte : bytes) Call("buffer_write", {buffer, Number(1), Number(byte)});
    return buffer;
  }

  CapturedConsole console;
};
