// Turning a back end's ARGB frame into the packed RGBA rows scripts get.
#pragma once

#include <cstdint>

#include "Files/Video/VideoBackEnd.h"

// Writes the top-left min(frame, destination) pixels of the frame into
// `destination`, whose rows are destWidth pixels long with no gap between
// them, each pixel A R G B turned into R G B A (R G B A frames are copied as
// they are). Returns the rows written.
int CopyFrameToRgba(const VideoFrameView& frame, uint8_t* destination, int destWidth, int destHeight);
