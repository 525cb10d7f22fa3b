// The sprite fuzz targets' reader of their input: one byte at a time, 0
// once the input runs out.
#pragma once

#include <cstddef>
#include <cstdint>

struct FuzzBytes {
  const uint8_t* data;
  size_t size;
  int Byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  int Signed() { return int(int8_t(Byte())); }
};
