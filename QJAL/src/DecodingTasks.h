// What voices send to the decoding task that feeds a streamed or compressed
// voice's source.
#pragma once

class CNoise;
class cAudio_Sound;

// False when no task could start (the voice then does not play).
bool DecodingTask_Start(cAudio_Sound* asset, CNoise* voice);
void DecodingTask_Stop(const CNoise* voice);
void DecodingTask_Seek(const CNoise* voice, float seconds);
// Sends the voice's loop flag and loop points.
void DecodingTask_UpdateLoop(const CNoise* voice);
