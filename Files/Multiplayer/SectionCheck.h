// Checks a managed-instance section before anything is made from it: the
// whole structure lies within the bytes, every count fits the bytes left,
// object and function indices name this game's objects and functions, and
// every array or object header names something the reader can make. A
// section from another machine (or a damaged one) is refused here rather
// than half-restored.
#pragma once

#include <cstdint>
#include <string>

namespace Rollback {

// True when the section starting at `data` (at most `size` bytes) can be
// read; otherwise false with the reason in `why`. `length` receives the
// section's length in bytes when given.
bool CheckSection(const unsigned char* data, int64_t size, std::string* why, int64_t* length = nullptr);

// True when one value in the same form (kind word and payload) lies within
// the `size` bytes at `data` and can be read.
bool CheckValue(const unsigned char* data, int64_t size, std::string* why);

}  // namespace Rollback
