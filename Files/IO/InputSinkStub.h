// Stands in for the input module's recorder, which replaces this file: the
// recorder only keeps the calls it was asked for, so tests can read them.
#pragma once

#include <string>
#include <vector>

// The input recorder the debug_input_* built-ins drive.
namespace cInputSink {
void StartRecording(int flags);
void SaveRecording(const char* fileName);
void LoadPlaybackBuffer(const char* fileName);
void StartPlayback();
}  // namespace cInputSink

// The recorder calls so far, one line each ("StartRecording 3"), and back to
// none (tests).
const std::vector<std::string>& InputSinkStub_Calls();
void InputSinkStub_Reset();
