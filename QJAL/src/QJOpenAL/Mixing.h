// The render path a device drives: mix a block, then advance the sources.
#pragma once

class ALCdevice_struct;

// Renders `frames` frames into out in the device's format.
void aluMixData(ALCdevice_struct* device, void* out, int frames, bool spatialise);
// Moves every playing source on by the frames just rendered and ends those
// that are done.
void aluAdvanceSource(ALCdevice_struct* device, int frames);
