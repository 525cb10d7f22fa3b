// The step file of "-record" and "-playback": every step's input state as one
// raw frame of kInputFrameBytes, little-endian, no header. Recording appends
// a frame per step; playback replaces the live input by the next frame.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kInputFrameBytes = 5146;

extern bool g_IO_Record;
extern bool g_IO_Playback;

// The frame image of the step state as it stands, and back. Unpack refuses
// (false, nothing changed) fewer bytes than a frame.
void IO_Frame_Pack(uint8_t* out);
bool IO_Frame_Unpack(const uint8_t* in, size_t length);

// Opens the file for the options (null or empty name: nothing). Playback
// wins over recording; a file already open is closed first. A file that
// cannot be opened leaves the flags set and input runs without it.
void IO_StepFile_Open(const char* name, bool record, bool playback);
void IO_StepFile_Close();
bool IO_StepFile_IsOpen();
// One frame appended and flushed, when the file is open.
void IO_Record();
// The next whole frame into the step state, when the file is open; a short
// last frame ends playback like the file's end does.
void IO_Playback_Update();
