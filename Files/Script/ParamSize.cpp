#include "Files/Script/ParamSize.h"

int32_t ParamSize(int32_t type) {
  // Type 7 takes 4 bytes in the interpreter's table but none here: the
  // loader's own table stops at 6.
  static const int32_t sizes[7] = {8, 4, 4, 8, 4, 4, 4};
  const int32_t t = type & 0xF;
  return t < 7 ? sizes[t] : 0;
}
