// Code points and helpers the text files share.
#pragma once

#include <cmath>
#include <cstdint>

namespace text_codes {
constexpr uint32_t kCR = 0x0D;
constexpr uint32_t kLF = 0x0A;
constexpr uint32_t kSpace = 0x20;
constexpr float kPi = 3.14159265358979f;
inline bool IsNewline(uint32_t ch) { return ch == kCR || ch == kLF; }
inline uint32_t OtherNewline(uint32_t ch) { return ch == kCR ? kLF : kCR; }
// std::trunc without the library call: every float of magnitude 2^23 or
// more is whole already, and NaN passes through.
inline float TruncFloat(float v) { return std::fabs(v) < 8388608.0f ? float(int32_t(v)) : v; }
// A 26.6 fixed-point value rounded up to whole pixels.
inline int Ceil64(long value) { return int(std::ceil(double(value) / 64.0)); }
}  // namespace text_codes
