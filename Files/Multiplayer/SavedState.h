// The saved state of one rollback frame, as the session keeps it: u64 frame,
// s32 room, the managed-instance section, every player's committed input
// record, then the 72-byte random generator state. Beside it travels the
// section's instance id list. Every buffer handed to the session is made with
// array new (the listener's free_buffer releases it). Main thread only.
#pragma once

class CInstance;

namespace Rollback {

constexpr int kRndStateBytes = 72;
constexpr int kStateHeadBytes = 12;  // frame and room

// The listener's state operations.
bool SaveGameState(unsigned char*& state, int& size, unsigned char*& extra, int& extra_size);
// extra null: a state from another machine, which is checked whole (room
// index, section, length) before anything changes; a bad one answers false
// with a console line and leaves the frame, the room and the instances.
bool LoadGameState(unsigned char* state, int size, unsigned char* extra, int extra_size);
bool CompressGameState(unsigned char* state, unsigned size, unsigned char*& out, unsigned& out_size);
bool DecompressGameState(unsigned char* data, unsigned size, unsigned char*& out, unsigned& out_size);
// The readable dump on the debug console; the file name is not used.
bool LogGameState(const char* filename, unsigned char* state, int size);
bool LogGameStateDiff(unsigned char* a, int a_size, unsigned char* b, int b_size);
void LogGameStateSummary(unsigned char* state, int size);
void LogInstanceInfo(CInstance* instance);

}  // namespace Rollback
