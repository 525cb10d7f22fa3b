// Converts typed buffer values to and from their stored little-endian bytes.
// Inline: every typed read and write goes through here, once per value.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Files/Buffer/BufferTypes.h"
#include "Files/Buffer/Half.h"

struct EncodedScalar {
  unsigned char bytes[8];
  const unsigned char* data = nullptr;  // bytes, or the text
  int64_t length = 0;                   // bytes to store
};

// IsValidBufferType: 1 to 13.
// EncodeScalar: false for an unknown type, or a text type whose value has no text.
// DecodeScalar: decodes FixedScalarSize(type) bytes of a fixed-size type into its result kind.
// ScalarAsInteger truncates toward zero into the int64 range (NaN gives 0).

inline bool IsValidBufferType(int type) { return type >= eBuffer_U8 && type <= eBuffer_Text; }

// Bytes of a fixed-size data type; 0 for the text types and unknown numbers.
inline int FixedScalarSize(eBuffer_Type type) {
  switch (type) {
    case eBuffer_U8:
    case eBuffer_S8:
    case eBuffer_Bool:
      return 1;
    case eBuffer_U16:
    case eBuffer_S16:
    case eBuffer_F16:
      return 2;
    case eBuffer_U32:
    case eBuffer_S32:
    case eBuffer_F32:
      return 4;
    case eBuffer_F64:
    case eBuffer_U64:
      return 8;
    default:
      return 0;
  }
}

inline int64_t ScalarAsInteger(const BufferScalar& value) {
  if (value.kind != BufferScalar::Kind::Real) return value.integer;
  const double real = value.real;
  if (std::isnan(real)) return 0;
  if (real >= 9223372036854775807.0) return INT64_MAX;
  if (real <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(real);
}

inline double ScalarAsReal(const BufferScalar& value) {
  if (value.kind == BufferScalar::Kind::Real) return value.real;
  return static_cast<double>(value.integer);
}

namespace buffer_codec_detail {

inline void StoreLittleEndian(unsigned char* out, uint64_t value, int count) {
  for (int i = 0; i < count; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
}

inline uint64_t LoadLittleEndian(const unsigned char* in, int count) {
  uint64_t value = 0;
  for (int i = 0; i < count; ++i) value |= static_cast<uint64_t>(in[i]) << (8 * i);
  return value;
}

}  // namespace buffer_codec_detail

// Fixed-size values go through constant-size copies, which compile to single
// moves instead of library calls.
inline void CopyScalarBytes(unsigned char* dst, const unsigned char* src, int count) {
  switch (count) {
    case 1:
      *dst = *src;
      return;
    case 2:
      std::memcpy(dst, src, 2);
      return;
    case 4:
      std::memcpy(dst, src, 4);
      return;
    case 8:
      std::memcpy(dst, src, 8);
      return;
    default:
      if (count > 0) std::memcpy(dst, src, static_cast<size_t>(count));
      return;
  }
}

// The stored bits of a fixed-size type's value, in the low FixedScalarSize(type)
// bytes (0 for the text types and unknown numbers).
inline uint64_t FixedScalarBits(eBuffer_Type type, const BufferScalar& value) {
  switch (type) {
    case eBuffer_U8:
    case eBuffer_S8:
    case eBuffer_U16:
    case eBuffer_S16:
    case eBuffer_U32:
    case eBuffer_S32:
    case eBuffer_U64:
      return static_cast<uint64_t>(ScalarAsInteger(value));
    case eBuffer_F16:
      return HalfFromFloatValue(static_cast<float>(ScalarAsReal(value)));
    case eBuffer_F32: {
      const float narrowed = static_cast<float>(ScalarAsReal(value));
      uint32_t bits;
      std::memcpy(&bits, &narrowed, sizeof bits);
      return bits;
    }
    case eBuffer_F64: {
      const double real = ScalarAsReal(value);
      uint64_t bits;
      std::memcpy(&bits, &real, sizeof bits);
      return bits;
    }
    case eBuffer_Bool: {
      const bool truth = value.kind == BufferScalar::Kind::Real ? value.real > 0.5 : value.integer != 0;
      return truth ? 1 : 0;
    }
    default:
      return 0;
  }
}

// Stores the low `count` (1, 2, 4 or 8) bytes of `bits` little-endian: one
// move of that size on a little-endian machine.
inline void StoreScalarBits(unsigned char* out, uint64_t bits, int count) {
  if constexpr (std::endian::native == std::endian::little) {
    switch (count) {
      case 1:
        *out = static_cast<unsigned char>(bits);
        return;
      case 2: {
        const uint16_t narrow = static_cast<uint16_t>(bits);
        std::memcpy(out, &narrow, 2);
        return;
      }
      case 4: {
        const uint32_t narrow = static_cast<uint32_t>(bits);
        std::memcpy(out, &narrow, 4);
        return;
      }
      default:
        std::memcpy(out, &bits, 8);
        return;
    }
  } else {
    buffer_codec_detail::StoreLittleEndian(out, bits, count);
  }
}

inline bool EncodeScalar(eBuffer_Type type, const BufferScalar& value, EncodedScalar& out) {
  out.data = out.bytes;
  switch (type) {
    case eBuffer_String:
    case eBuffer_Text:
      if (value.text == nullptr) return false;
      out.data = reinterpret_cast<const unsigned char*>(value.text);
      // The string type stores its terminator too.
      out.length = static_cast<int64_t>(std::strlen(value.text)) + (type == eBuffer_String ? 1 : 0);
      return true;
    default: {
      const int count = FixedScalarSize(type);
      if (count == 0) return false;
      StoreScalarBits(out.bytes, FixedScalarBits(type, value), count);
      out.length = count;
      return true;
    }
  }
}

inline void DecodeScalar(eBuffer_Type type, const unsigned char* bytes, BufferScalar& out) {
  out.text = nullptr;
  out.textLength = 0;
  switch (type) {
    case eBuffer_U8:
    case eBuffer_Bool:
      out.kind = BufferScalar::Kind::Int32;
      out.integer = bytes[0];
      return;
    case eBuffer_S8:
      out.kind = BufferScalar::Kind::Int32;
      out.integer = static_cast<int8_t>(bytes[0]);
      return;
    case eBuffer_U16:
      out.kind = BufferScalar::Kind::Int32;
      out.integer = static_cast<uint16_t>(buffer_codec_detail::LoadLittleEndian(bytes, 2));
      return;
    case eBuffer_S16:
      out.kind = BufferScalar::Kind::Int32;
      out.integer = static_cast<int16_t>(buffer_codec_detail::LoadLittleEndian(bytes, 2));
      return;
    case eBuffer_U32:
      out.kind = BufferScalar::Kind::Int64;
      out.integer = static_cast<uint32_t>(buffer_codec_detail::LoadLittleEndian(bytes, 4));
      return;
    case eBuffer_S32:
      out.kind = BufferScalar::Kind::Int32;
      out.integer = static_cast<int32_t>(buffer_codec_detail::LoadLittleEndian(bytes, 4));
      return;
    case eBuffer_U64:
      out.kind = BufferScalar::Kind::Int64;
      out.integer = static_cast<int64_t>(buffer_codec_detail::LoadLittleEndian(bytes, 8));
      return;
    case eBuffer_F16:
      out.kind = BufferScalar::Kind::Real;
      out.real = static_cast<double>(
          HalfToFloatValue(static_cast<uint16_t>(buffer_codec_detail::LoadLittleEndian(bytes, 2))));
      return;
    case eBuffer_F32: {
      const uint32_t bits = static_cast<uint32_t>(buffer_codec_detail::LoadLittleEndian(bytes, 4));
      float value;
      std::memcpy(&value, &bits, sizeof value);
      out.kind = BufferScalar::Kind::Real;
      out.real = static_cast<double>(value);
      return;
    }
    case eBuffer_F64: {
      const uint64_t bits = buffer_codec_detail::LoadLittleEndian(bytes, 8);
      double value;
      std::memcpy(&value, &bits, sizeof value);
      out.kind = BufferScalar::Kind::Real;
      out.real = value;
      return;
    }
    default:
      out.kind = BufferScalar::Kind::Real;
      out.real = 0.0;
      return;
  }
}
