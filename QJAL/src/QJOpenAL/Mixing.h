// The render path a device drives: mix a block, then advance the sources.
#pragma once

class ALCdevice_struct;

// Renders `frames` frames into out in the device's format.
void aluMixData(ALCdevice_struct* device, void* out, int frames, bool spatialise);
// Moves every playing source on by the frames just rendered and ends those
// that are done.
void aluAdvanceSource(ALCdevice_struct* device, int frames);

class ALbuffer;
class ALsource;

// The 14-bit fixed-point step one output frame advances a source by; shared
// by the resamplers and the advance so both move exactly alike. Absurd
// pitches saturate rather than overflow.
unsigned ResampleStep(const ALsource* source, const ALbuffer* buffer, const ALCdevice_struct* device);

// Resamplers: write up to `frames` interleaved float frames of the source's
// channel count from its play position (which they do not move) and return
// the frames counted as written.
typedef int (*ResampleFunc)(float* out, int frames, ALbuffer* buffer, ALsource* source,
                            ALCdevice_struct* device);
extern const ResampleFunc g_convertResampleFunct[3][5];

int ResampleMono8BitToFloat(float* out, int frames, ALbuffer* buffer, ALsource* source,
                            ALCdevice_struct* device);
int ResampleMono16BitToFloat(float* out, int frames, ALbuffer* buffer, ALsource* source,
                             ALCdevice_struct* device);
int ResampleMonoFloatToFloat(float* out, int frames, ALbuffer* buffer, ALsource* source,
                             ALCdevice_struct* device);
int ResampleStereo8BitToFloat(float* out, int frames, ALbuffer* buffer, ALsource* source,
                              ALCdevice_struct* device);
int ResampleStereo16BitToFloat(float* out, int frames, ALbuffer* buffer, ALsource* source,
                               ALCdevice_struct* device);
int ResampleStereoFloatToFloat(float* out, int frames, ALbuffer* buffer, ALsource* source,
                               ALCdevice_struct* device);

// Adds `in` into `out` with per-slot gains ramping linearly from the current
// to the target gains over rampFrames.
void Mix(ALCdevice_struct* device, int sourceChannels, const float* in, int outChannels, float* out,
         float* currentGains, const float* targetGains, int rampFrames, int firstOutFrame, int frames);
float get_mix_gain(ALCdevice_struct* device, int sourceChannels, int outChannels, int sourceChannel,
                   int slot);
float get_stereo_mix_gain(ALCdevice_struct* device, int outChannels, int sourceChannel, int slot);
