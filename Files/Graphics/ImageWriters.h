// The runner's two image writers: a 24-bit BMP built in memory and a 32-bit
// RGBA PNG file written into the save area.
#pragma once

#include <cstdint>
#include <vector>

// A new QJ_MEM_ALLOC block holding a BMP file of the pixels; its length goes
// to *size. Source row n starts at pixels + width x stride x n and its pixels
// are `stride` bytes apart; bytes 0-2 of each pixel are written in that order
// (a blue, green, red, alpha source makes a correct BMP). Rows are stored
// bottom first, each padded to a multiple of 4 bytes. Null (size 0) for a
// negative size or a file past 2 GB.
uint8_t* CreateBMP(const void* pixels, int width, int height, int* size, int stride);

// Writes width x height pixels (rows top down, bytes red, green, blue, alpha)
// as a PNG file under the save area's name, creating missing folders. False
// when the name is refused, the encode fails (a line on the console names the
// stage, and a file already there is left as it was) or the file cannot be
// written.
bool WritePNG32(const char* name, const void* pixels, int width, int height);

// What an encode may be made to meet besides the pixels: tests use it to make
// each stage fail the way libpng fails.
struct PngEncodeFaults {
  const char* version = nullptr;      // the libpng version asked for; null: the installed one
  int allocationsBeforeFailure = -1;  // libpng allocations that succeed; -1: all do
  long bytesBeforeFailure = -1;       // output bytes accepted before writing fails; -1: all are
};

// The PNG file's bytes appended to `out`; false (and the stage's console line)
// when libpng fails.
bool PNG_Encode32(std::vector<uint8_t>& out, const void* pixels, int width, int height,
                  const PngEncodeFaults& faults = PngEncodeFaults());
