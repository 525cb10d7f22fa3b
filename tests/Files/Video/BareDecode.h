// A clip decoded as a program using libavcodec and libswscale directly would:
// every picture, converted straight to RGBA. The reference the back end's
// pictures and speed are measured against.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace video_test {

// Writes each picture into `rgba` (rows packed) and calls `picture` with its
// size and time in seconds. False when the file cannot be opened.
bool BareDecode(const std::string& path, std::vector<uint8_t>& rgba,
                const std::function<void(int width, int height, double seconds)>& picture);

}  // namespace video_test
