// A name with its length and hash worked out once, so a lookup that asks
// several name indices in turn hashes the text a single time. The hash is
// the one the text-keyed hash maps use (MurmurHash3, seed 0), so a CHashMap
// keyed by text can take it as well.
#pragma once

#include <cstdint>
#include <cstring>

#include "Files/Base/MurmurHash.h"

struct NameKey {
  explicit NameKey(const char* name)
      : text(name), length(static_cast<uint32_t>(std::strlen(name))), hash(murmurhash(name, length, 0)) {}

  bool Matches(const char* other, uint32_t otherLength) const {
    return otherLength == length && std::memcmp(other, text, length) == 0;
  }

  const char* text;  // zero-terminated
  uint32_t length;
  uint32_t hash;
};
