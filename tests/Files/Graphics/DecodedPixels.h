// Owns a decoder's result for one test scope.
#pragma once

#include <memory>

#include "Files/Graphics/ImageMemory.h"

struct FreeImageBlock {
  void operator()(unsigned char* p) const { ImageMemory::Free(p); }
};
using Pixels = std::unique_ptr<unsigned char, FreeImageBlock>;
