// A cursor over an SWF or vector block that refuses to step outside it.
// Every count is checked against the bytes left before anything is sized
// from it; the first failure is kept as the reason the block was refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class SWFBlockCursor {
 public:
  SWFBlockCursor(const uint8_t* data, size_t length) : m_at(data), m_end(data + length) {}

  size_t Left() const { return size_t(m_end - m_at); }
  const uint8_t* Here() const { return m_at; }
  const char* Problem() const { return m_problem; }
  bool Fail(const char* why) {
    if (m_problem == nullptr) m_problem = why;
    return false;
  }

  bool U32(uint32_t& out) {
    if (Left() < 4) return Fail("the block ends early");
    out = uint32_t(m_at[0]) | uint32_t(m_at[1]) << 8 | uint32_t(m_at[2]) << 16 | uint32_t(m_at[3]) << 24;
    m_at += 4;
    return true;
  }
  bool I32(int32_t& out) {
    uint32_t word = 0;
    if (!U32(word)) return false;
    out = int32_t(word);
    return true;
  }
  bool F32(float& out) {
    uint32_t word = 0;
    if (!U32(word)) return false;
    std::memcpy(&out, &word, 4);
    return true;
  }
  // A count of records of at least `each` bytes that must fit in what is left.
  bool Count(int32_t& out, size_t each, const char* what) {
    if (!I32(out)) return false;
    if (out < 0 || (each != 0 && uint64_t(out) * each > Left())) return Fail(what);
    return true;
  }
  bool Skip(uint64_t bytes) {
    if (bytes > Left()) return Fail("the block ends early");
    m_at += bytes;
    return true;
  }

 private:
  const uint8_t* m_at;
  const uint8_t* m_end;
  const char* m_problem = nullptr;
};
