// Turns a RIFF/WAVE image in memory (plain PCM, 8 or 16 bits, mono or
// stereo) into a core buffer. The buffer plays the samples in place: the
// image must outlive it.
#pragma once

#include <cstdint>

// The new buffer's id, or 0 when the image is refused or the core fails; a
// refused image leaves no buffer behind. Logs nothing (the caller does).
uint32_t alutCreateBufferFromFileImage(const void* image, int size);

// A core buffer over raw samples (channels 1 or 2, bits 8 or 16); its id or 0.
uint32_t OpenALBufferData(const void* samples, int size, int channels, int bits, float frequency);
