// Enumerations and the plain value carrier shared by the byte buffer code.
#pragma once

#include <cstdint>

// Buffer types (script constants buffer_fixed .. buffer_vbuffer). The enums
// have a fixed underlying type because any number a script passes must be
// representable (and refused) rather than undefined.
enum eBuffer_Format : int {
  eBuffer_Format_Fixed = 0,
  eBuffer_Format_Grow = 1,
  eBuffer_Format_Wrap = 2,
  eBuffer_Format_Fast = 3,
  eBuffer_Format_VBuffer = 4,
};

// Data types of typed reads and writes.
enum eBuffer_Type : int {
  eBuffer_None = 0,
  eBuffer_U8 = 1,
  eBuffer_S8 = 2,
  eBuffer_U16 = 3,
  eBuffer_S16 = 4,
  eBuffer_U32 = 5,
  eBuffer_S32 = 6,
  eBuffer_F16 = 7,
  eBuffer_F32 = 8,
  eBuffer_F64 = 9,
  eBuffer_Bool = 10,
  eBuffer_String = 11,  // text followed by a zero byte
  eBuffer_U64 = 12,     // 64-bit integer
  eBuffer_Text = 13,    // text without terminator
};

// Seek origins.
enum eBuffer_Seek : int {
  eBuffer_Start = 0,
  eBuffer_Relative = 1,
  eBuffer_End = 2,
};

// Status numbers of typed operations.
enum : int {
  kBufferOk = 0,
  kBufferBadType = -1,  // unknown data type, no text, or a read outside the buffer
  kBufferNoRoom = -2,
  kBufferOutside = -3,   // the VALUE a read outside the buffer gives
  kBufferFastOnly = -4,  // a data type the fast buffer or WriteArray does not take
};

// A value on its way into or out of a typed buffer operation, already in the
// form the data type needs. The script-value layer fills it from an RValue with
// the argument readers the data type names, and turns read results back into
// RValues; engine code that never sees script values uses it directly.
//
// Writes take `integer` for types 1-6, 10 and 12, `real` for 7-9 and `text`
// (NUL-terminated; null means "no text") for 11 and 13. A value of the other
// numeric kind is converted, truncating reals toward zero.
// Reads set `kind` to the result kind: Int32 (types 1-4, 6, 10), Int64 (5, 12),
// Real (7-9, fast buffers, and the -3 of a read outside the buffer) or Text
// (11, 13), where `text`/`textLength` point INTO the buffer: copy before the
// buffer changes.
struct BufferScalar {
  enum class Kind : uint8_t { Real, Int32, Int64, Text };

  Kind kind = Kind::Real;
  double real = 0.0;
  int64_t integer = 0;
  const char* text = nullptr;
  int textLength = 0;

  static BufferScalar Real(double value) {
    BufferScalar s;
    s.kind = Kind::Real;
    s.real = value;
    return s;
  }
  static BufferScalar Integer(int64_t value) {
    BufferScalar s;
    s.kind = Kind::Int64;
    s.integer = value;
    return s;
  }
  static BufferScalar Text(const char* value) {
    BufferScalar s;
    s.kind = Kind::Text;
    s.text = value;
    return s;
  }
};

// The 20-byte record at the start of a buffer file.
struct BufferFileHeader {
  uint32_t magic;    // "BUFF" as a little-endian word: 0x46465542
  uint32_t version;  // must be 1
  uint32_t reserved[3];
};

constexpr uint32_t kBufferFileMagic = 0x46465542u;
