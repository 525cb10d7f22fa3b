// Hashing and comparison of the key types CHashMap accepts.
//
// Every hash ends in "+ 1" so that the common keys 0 / null do not hash to 0,
// which the map uses to mark an empty element; the map keeps the low 31 bits.
#pragma once

#include <cstdint>
#include <cstring>

#include "Files/Base/MurmurHash.h"

class QJObjectBase;

// Text keys: MurmurHash3 of the bytes up to the terminating zero, seed 0.
inline uint32_t CHashMapCalculateHash(const char* key) { return murmurhash(key); }
inline uint32_t CHashMapCalculateHash(char* key) { return murmurhash(key); }

// 32-bit integers: a Fibonacci multiply spreads consecutive ids over the table.
inline uint32_t CHashMapCalculateHash(int key) { return static_cast<uint32_t>(key) * 0x9E3779B1u + 1u; }
inline uint32_t CHashMapCalculateHash(unsigned int key) { return key * 0x9E3779B1u + 1u; }

// 64-bit integers: the high half of the 64-bit Fibonacci product.
inline uint32_t CHashMapCalculateHash(unsigned long long key) {
  return static_cast<uint32_t>((key * 0x9E3779B97F4A7C55ull) >> 32) + 1u;
}
inline uint32_t CHashMapCalculateHash(long long key) {
  return CHashMapCalculateHash(static_cast<unsigned long long>(key));
}
inline uint32_t CHashMapCalculateHash(unsigned long key) {
  return CHashMapCalculateHash(static_cast<unsigned long long>(key));
}
inline uint32_t CHashMapCalculateHash(long key) {
  return CHashMapCalculateHash(static_cast<unsigned long long>(key));
}

// Script objects are 64-byte aligned or more, so the low 6 bits carry nothing.
inline uint32_t CHashMapCalculateHash(QJObjectBase* key) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key) >> 6) * 7u + 1u;
}

inline uint32_t CHashMapCalculateHash(void* key) {
  return static_cast<uint32_t>((reinterpret_cast<uintptr_t>(key) >> 8) + 1u);
}

inline uint32_t CHashMapCalculateHash(unsigned char* key) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key) + 1u);
}

// Function pointers hash like untyped pointers.
template <typename R, typename... Args>
inline uint32_t CHashMapCalculateHash(R (*key)(Args...)) {
  return static_cast<uint32_t>((reinterpret_cast<uintptr_t>(key) >> 8) + 1u);
}

// Integer and pointer keys compare by value, text keys by their characters.
template <typename K>
inline bool CHashMapCompareKeys(K a, K b) {
  return a == b;
}
inline bool CHashMapCompareKeys(const char* a, const char* b) { return a == b || std::strcmp(a, b) == 0; }
inline bool CHashMapCompareKeys(char* a, char* b) { return a == b || std::strcmp(a, b) == 0; }
