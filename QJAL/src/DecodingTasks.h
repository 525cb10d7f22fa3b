// What voices send to the decoding task that feeds a streamed or compressed
// voice's source, and the tick's collection of finished tasks. Buffer sounds,
// play queues and sync groups start their tasks through the same entry.
#pragma once

class CNoise;
class cAudio_Sound;

// False when no task could start (the voice then does not play).
bool DecodingTask_Start(cAudio_Sound* asset, CNoise* voice);
void DecodingTask_Stop(const CNoise* voice);
void DecodingTask_Seek(const CNoise* voice, float seconds);
// Sends the voice's loop flag and loop points.
void DecodingTask_UpdateLoop(const CNoise* voice);
// Game thread, once a tick: destroys the tasks the decoding threads have
// finished; a failed one logs its stream's error and stops its voice.
void DecodingTask_CollectCompleted();
