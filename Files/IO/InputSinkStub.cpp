/*
 * Appends one line of text per call to a shared list, the function's name first and then its
 * argument, and neither records nor plays back input.
 */
#include "Files/IO/InputSinkStub.h"

namespace {
std::vector<std::string> s_sinkCalls;
}  // namespace

namespace cInputSink {
void StartRecording(int flags) { s_sinkCalls.push_back("StartRecording " + std::to_string(flags)); }
void SaveRecording(const char* fileName) { s_sinkCalls.push_back(std::string("SaveRecording ") + fileName); }
void LoadPlaybackBuffer(const char* fileName) {
  s_sinkCalls.push_back(std::string("LoadPlaybackBuffer ") + fileName);
}
void StartPlayback() { s_sinkCalls.push_back("StartPlayback"); }
}  // namespace cInputSink

// The reference is to the live list: later calls appear in it and a reset empties it.
const std::vector<std::string>& InputSinkStub_Calls() { return s_sinkCalls; }

void InputSinkStub_Reset() { s_sinkCalls.clear(); }
