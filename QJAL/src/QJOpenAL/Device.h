// The output device base: format, speaker layout, channel matrix and the
// panning table that places a source by a single look-up.
#pragma once

#include <cstdint>

#include "QJAL/src/QJOpenAL/ALCodes.h"

constexpr int PANNING_POSITIONS = 512;

class ALCdevice_struct {
 public:
  ALCdevice_struct();
  virtual ~ALCdevice_struct() = default;
  ALCdevice_struct(const ALCdevice_struct&) = delete;
  ALCdevice_struct& operator=(const ALCdevice_struct&) = delete;

  // Rewrites the speaker map into the order the output interleaves channels.
  virtual void ReorderChannels();
  virtual void openPlayback(const char* name);
  virtual void closePlayback();
  virtual void resetPlayback();
  virtual void startPlayback();
  virtual void stopPlayback();
  virtual void pausePlayback();
  virtual void resumePlayback();
  virtual void openRecording(int frequency, int maxFrames);
  virtual void closeRecording();
  virtual void startRecording();
  virtual void stopRecording();
  virtual void getRecordingData(void* out, int samples);
  virtual int getRecordingDataLen();

  // Builds the channel matrix, speaker map, output channel count and panning
  // table for the device's format.
  void initPanning();
  // Skips sources forward by the frames that fell due while no device
  // rendered; runs once on the first render of a device made after a change.
  void Resync(int frames);

  int32_t m_error = 0;
  int32_t m_format = AL_FORMAT_STEREO16;
  int32_t m_frequency = 48000;
  int32_t m_updateSize = 1600;
  uint32_t m_listenerMask = 1;
  uint8_t m_stereoDup = 0;
  int32_t m_outputChannels = 2;
  float m_channelMatrix[MAXCHANNELS][MAXCHANNELS] = {};  // [from][to]
  int32_t m_speakerToChannel[MAXCHANNELS] = {};
  float m_panningTable[PANNING_POSITIONS][MAXCHANNELS] = {};
  uint8_t m_needsResync = 0;
};
